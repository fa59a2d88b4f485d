#pragma once

#include <QtGui/QColor>

namespace lirva::app::ui::theme {
struct ColorScheme;
}

namespace lirva::app::ui {

// The icon-button look both app themes install.
class LirvaIconButtonStyle {
public:
    struct States {
        bool disabled = false;
        bool hovered = false;
        bool focused = false;
        bool pressed = false;
    };

    [[nodiscard]] static QColor hover(const theme::ColorScheme &scheme);
    // First match wins: disabled, hovered, focused, pressed, idle.
    [[nodiscard]] static QColor background(const theme::ColorScheme &scheme, States states);
    [[nodiscard]] static QColor overlay(const theme::ColorScheme &scheme, States states);
};

} // namespace lirva::app::ui
