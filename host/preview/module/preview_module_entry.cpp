// The entry of the preview player's module (libPreviewPlayer.so): the one
// name it exports (preview_module_exports.map). The host loads the module the
// first time something is to be played (host/preview/loader/), so that Qt
// Multimedia, GStreamer and the sound server's client stay out of the
// program's start.
#include "host/preview/loader/preview_module_entry.h"
#include "host/preview/preview_music_player.h"
#include "utils/spawn.h"

#include <type_traits>

extern "C" lirva::host::platform::MusicPlayer *
lirva_preview_player_create(const lirva::host::preview::PreviewModuleContext *context) {
    using namespace lirva;
    if (context == nullptr || context->scheduler == nullptr) {
        return nullptr;
    }
    if (const auto report = context->reportUncaughtError) {
        // This copy of utils::spawn reports to the host's guard.
        utils::setUncaughtErrorHandler(
            [report](std::exception_ptr error, const QString &trace) { report(error, trace); });
    }
    return new host::preview::PreviewMusicPlayer(*context->scheduler);
}

// Checked where it is made: the host resolves it by this type.
static_assert(std::is_same_v<decltype(&lirva_preview_player_create),
                             lirva::host::preview::PreviewModuleEntry>);
