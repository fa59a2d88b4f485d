#pragma once

namespace lirva::app::services::push {

// Metrics of the push banner, in device-independent pixels.
struct PushBannerStyle {
    int sideInset = 8; // the card is as wide as the window minus twice this
    int topInset = 8;
    int imageSize = 42;
    int imageMargin = 4;
    int textPadding = 8;
    int bodyMaxLines = 2;
};

inline constexpr PushBannerStyle kDefaultPushBannerStyle{};

} // namespace lirva::app::services::push
