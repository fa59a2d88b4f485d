#pragma once

#include "app/core/di/di_delegate.h"

namespace lirva::app::core::now_playing {

// The now-playing page put together: its page on the route "currentPlay"
// (screen-base scope), bound at each build to the active bloc of the
// playback-device registry, else the primary bloc.
class NowPlayingDi final : public di::ScreenBaseDIDelegate {
public:
    // The product's web origin and brand label in share texts.
    static constexpr auto kWebOrigin = "https://lirva.app";
    static constexpr auto kBrandLabel = "lirva.app";

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("NowPlayingDi"); }
    void registerScreenBaseScope(di::ServiceContainer &container) override;
};

// Adds the page of the route "currentPlay" to the page registry.
void registerNowPlayingPage(di::ServiceContainer &container);
// The rating hint toast, over the window of the now-playing page or the
// mini player last built.
void registerRatingHints(di::ServiceContainer &container);
// The mini player of the navigation frame's play-bar slot.
void registerPlayControl(di::ServiceContainer &container);

} // namespace lirva::app::core::now_playing
