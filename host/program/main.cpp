#include "host/host_launcher.h"
#include "utils/app_folders.h"

#include <QtCore/QStandardPaths>
#include <QtWidgets/QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // No organisation name: the platform's per-application folders would
    // carry both names (~/.local/share/Lirva/Lirva). The settings file names
    // its organisation itself (host/platform/user_settings.h).
    QApplication::setApplicationName(QStringLiteral("Lirva"));
    QApplication::setApplicationVersion(QStringLiteral(LIRVA_VERSION));
    // Closing the last window ends the program.
    QApplication::setQuitOnLastWindowClosed(true);

    // Before anything opens a file in them.
    for (const auto location : {QStandardPaths::AppDataLocation, QStandardPaths::CacheLocation}) {
        (void)lirva::utils::AppFolders::liftDoubledFolder(
            QStandardPaths::writableLocation(location));
    }

    lirva::host::HostLauncher launcher;
    launcher.launch({},
                    QApplication::arguments().contains(QStringLiteral("--quit-when-input-ends")));
    return QApplication::exec();
}
