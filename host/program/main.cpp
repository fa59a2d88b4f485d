#include "host/accessibility_bus_guard.h"
#include "host/after_first_frame.h"
#include "host/host_launcher.h"
#include "host/main_window.h"
#include "utils/app_folders.h"
#include "utils/qt_message_bridge.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThreadPool>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The application library lives in the program's private library folder,
// which the program's run path names: $ORIGIN/../lib/lirva once installed,
// the build's library folder in a build. The dynamic loader searches the run
// path of the object that calls dlopen, so the name is looked up here, in the
// program itself, and Qt's loader is then given the path that was found.
// The library stays loaded for the life of the program either way.
QString applicationLibraryOnRunPath() {
    if (qEnvironmentVariableIsSet("LIRVA_APP_LIBRARY")) {
        return {};
    }
    void *handle = dlopen("libApp.so", RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        return {};
    }
    link_map *map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
        return {};
    }
    return QFile::decodeName(map->l_name);
}

} // namespace

int main(int argc, char **argv) {
#if defined(__GLIBC__)
    // The C library gives every thread that allocates an arena of its own,
    // up to eight per core: the start's burst of pool jobs left fifteen, each
    // holding freed pages that the next allocation does not reuse (0.6 MB at
    // home). Two keep the pool's threads from queueing on one lock.
    (void)mallopt(M_ARENA_MAX, 2);
#endif
    // Before the application object: the platform plugin's warnings come
    // while it is made, and are written as the logger writes too.
    lirva::utils::QtMessageBridge::install();
    QApplication app(argc, argv);
    // The shared pool decodes artwork and reads files: as many threads as
    // the machine has cores (fifteen here), each with its stack and
    // allocations resident after home's burst of artwork, for work that
    // four keep up with.
    QThreadPool::globalInstance()->setMaxThreadCount(
        std::min(QThreadPool::globalInstance()->maxThreadCount(), 4));
    // Before the bridge reaches the accessibility bus, which it does once
    // the event loop runs.
    lirva::host::guardAccessibilityBus();
    // No organisation name: the platform's per-application folders would
    // carry both names (~/.local/share/Lirva/Lirva). The settings file names
    // its organisation itself (host/platform/user_settings.h).
    QApplication::setApplicationName(QStringLiteral("Lirva"));
    QApplication::setApplicationVersion(QStringLiteral(LIRVA_VERSION));
    // The desktop entry's name, by which Wayland compositors find its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.lirva.Lirva"));
    // Closing the last window ends the program.
    QApplication::setQuitOnLastWindowClosed(true);

    // Before anything opens a file in them.
    for (const auto location : {QStandardPaths::AppDataLocation, QStandardPaths::CacheLocation}) {
        (void)lirva::utils::AppFolders::liftDoubledFolder(
            QStandardPaths::writableLocation(location));
    }

    lirva::host::HostLauncher launcher;
    launcher.launch(applicationLibraryOnRunPath(),
                    QApplication::arguments().contains(QStringLiteral("--quit-when-input-ends")));
    // The installed icon, from the icon theme (none in a build tree), for
    // window managers that show the window's own icon. Looked up once the
    // first frame is on screen: the theme's look-up reads the folders of the
    // icon theme and of every theme it inherits (8 ms of the start here, in
    // a build tree where it finds none), and the window manager shows the
    // icon as well a moment later.
    lirva::host::runAfterFirstFrame(launcher.window(), []() {
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("app.lirva.Lirva")));
    });
    return QApplication::exec();
}
