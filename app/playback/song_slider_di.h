#pragma once

#include "app/base/di/di_delegate.h"

#include <memory>

namespace lirva::app::playback {

class SongSliderBloc;

// Registers the one position slider of the process (a lazy singleton of the
// screen-user scope) and lets the playback services feed it: a re-read on
// every player event, a tick every second while playing.
class SongSliderDi final
    : public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("SongSliderDi"); }
    // Nothing before sign-in: the slider reads the signed-in user's player.
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    // Null until the screen-user scope registered it.
    [[nodiscard]] static std::shared_ptr<SongSliderBloc>
    bloc(base::di::ServiceContainer &container);
    // A re-read, when the slider exists; with `onlyWithData`, only once it
    // has shown a song (after a skip of the current-play bloc).
    static void change(base::di::ServiceContainer &container, bool onlyWithData);
};

} // namespace lirva::app::playback
