#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

namespace lirva::app::screens::now_playing {
struct CurrentPlaySource;
}

namespace lirva::app::core::now_playing {

// The now-playing page put together: its page on the route "currentPlay"
// (screen-base scope), bound at each build to the active bloc of the
// playback-device registry, else the primary bloc.
class NowPlayingDi final : public base::di::ScreenBaseDIDelegate {
public:
    // The product's web origin and brand label in share texts.
    static constexpr auto kWebOrigin = "https://lirva.app";
    static constexpr auto kBrandLabel = "lirva.app";

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("NowPlayingDi"); }
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
};

// Adds the page of the route "currentPlay" to the page registry.
void registerNowPlayingPage(base::di::ServiceContainer &container);
// The rating hint toast, over the window of the now-playing page or the
// mini player last built.
void registerRatingHints(base::di::ServiceContainer &container);
// The mini player of the navigation frame's play-bar slot.
void registerPlayControl(base::di::ServiceContainer &container);
// A tap on the now-playing title: the event "current_play_title" with the
// queue's source id, then the source opens (a search with its query handed
// to the search first).
void reportQueueSourceTap(base::di::ServiceContainer &container, const QString &sourceId);
void openQueueSource(base::di::ServiceContainer &container,
                     const screens::now_playing::CurrentPlaySource &source);

} // namespace lirva::app::core::now_playing
