#pragma once

#include <QtCore/QString>

#include <exception>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host::platform {
class MusicPlayer;
}

namespace lirva::host::preview {

// What the host and the preview player's module (libPreviewPlayer.so, built
// from host/preview/module/) agree on. The module carries its own copy of the
// code it is linked with and exports nothing but its entry, as the
// application library does; both are built from the same tree and shipped
// together, so the types they pass keep one layout. Its copies of the
// process-wide singletons are not the program's: the player gets the
// program's scheduler and error guard through the context below, and code
// built into the module must not reach for utils::QtScheduler::instance(),
// utils::LoggerDi or another such instance of its own (it would get a second
// one, unconfigured); a log line goes through Qt's logging categories.

// The module's file name, looked up on the program's run path.
inline constexpr auto kPreviewModuleFile = "libPreviewPlayer.so";
// Its one exported function, a PreviewModuleEntry.
inline constexpr auto kPreviewModuleEntrySymbol = "lirva_preview_player_create";

struct PreviewModuleContext {
    // The host's scheduler, which the player times its work on.
    utils::Scheduler *scheduler = nullptr;
    // The host's own guard for errors nobody awaits: the module's copy of
    // utils::spawn would otherwise have none and only print them.
    void (*reportUncaughtError)(std::exception_ptr error, const QString &trace) = nullptr;
};

// Makes the preview player; the caller owns it, and the module stays loaded
// for the rest of the process.
using PreviewModuleEntry = platform::MusicPlayer *(*)(const PreviewModuleContext *context);

} // namespace lirva::host::preview
