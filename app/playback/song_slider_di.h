#pragma once

#include "app/core/di/di_delegate.h"

#include <memory>

namespace lirva::app::playback {

class SongSliderBloc;

// Registers the one position slider of the process (a lazy singleton of the
// screen-user scope) and lets the playback services feed it: a re-read on
// every player event, a tick every second while playing.
class SongSliderDi final
    : public core::di::ScreenBaseDIDelegate
    , public core::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("SongSliderDi"); }
    // Nothing before sign-in: the slider reads the signed-in user's player.
    void registerScreenBaseScope(core::di::ServiceContainer &container) override;
    void registerScreenUserScope(core::di::ServiceContainer &container,
                                 core::di::Environment environment) override;

    // Null until the screen-user scope registered it.
    [[nodiscard]] static std::shared_ptr<SongSliderBloc>
    bloc(core::di::ServiceContainer &container);
    // A re-read, when the slider exists; with `onlyWithData`, only once it
    // has shown a song (after a skip of the current-play bloc).
    static void change(core::di::ServiceContainer &container, bool onlyWithData);
};

} // namespace lirva::app::playback
