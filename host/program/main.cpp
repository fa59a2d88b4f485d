#include "host/host_launcher.h"

#include <QtWidgets/QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lirva"));
    QApplication::setOrganizationName(QStringLiteral("Lirva"));
    QApplication::setApplicationVersion(QStringLiteral(LIRVA_VERSION));
    // Closing the last window ends the program.
    QApplication::setQuitOnLastWindowClosed(true);

    lirva::host::HostLauncher launcher;
    launcher.launch();
    return QApplication::exec();
}
