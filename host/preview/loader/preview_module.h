#pragma once

#include "host/platform/music_player.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host::preview {

// Loads the preview player's module (Qt Multimedia, GStreamer through GLib,
// the sound server's client) and makes its player on `scheduler`. The module
// is found as the program finds the application library: the path in
// LIRVA_PREVIEW_MODULE when that is set; else by name on the program's run
// path (the build's library folder, or the package's private one); else
// beside the program or in ../lib from it. It stays loaded once loaded.
// Null, with the loader's reason in `error`, when it cannot be loaded or has
// no entry.
[[nodiscard]] std::unique_ptr<platform::MusicPlayer>
loadPreviewModulePlayer(utils::Scheduler &scheduler, QString *error);

} // namespace lirva::host::preview
