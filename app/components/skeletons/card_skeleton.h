#pragma once

#include <QtWidgets/QWidget>

namespace lirva::app::ui::theme {
class CustomTheme;
}
namespace lirva::app::ui {
class AnimationClock;
}

namespace lirva::app::components::skeletons {

// Which lines a song-row skeleton has: primary and secondary have an
// artist line; secondary has no album bar.
enum class WidgetMode {
    primary,
    secondary,
    tertiary
};

// The text column of a song row while it loads.
[[nodiscard]] QWidget *makeSongDescriptionSkeleton(const ui::theme::CustomTheme &theme,
                                                   WidgetMode mode, QWidget *parent = nullptr,
                                                   ui::AnimationClock *clock = nullptr);

// A whole song row while it loads: square artwork, text column, divider.
[[nodiscard]] QWidget *makeCardSkeleton(const ui::theme::CustomTheme &theme, WidgetMode mode,
                                        QWidget *parent = nullptr,
                                        ui::AnimationClock *clock = nullptr);

} // namespace lirva::app::components::skeletons
