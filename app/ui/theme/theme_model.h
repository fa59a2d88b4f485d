#pragma once

#include "app/services/settings/appearance.h"

#include <QtCore/QString>

namespace lirva::app::ui::theme {

using services::settings::Brightness;
using services::settings::ThemeMode;

[[nodiscard]] QString toString(Brightness brightness);
[[nodiscard]] QString toString(ThemeMode mode);

// The brightness the app shows and the mode that produced it.
struct ThemeModel {
    Brightness brightness = Brightness::light;
    ThemeMode themeMode = ThemeMode::system;

    [[nodiscard]] ThemeModel copyWith(Brightness newBrightness, ThemeMode newMode) const {
        return ThemeModel{newBrightness, newMode};
    }
    // "ThemeModel(brightness: Brightness.dark, themeMode: ThemeMode.system)".
    [[nodiscard]] QString toString() const;

    friend bool operator==(const ThemeModel &, const ThemeModel &) = default;
};

} // namespace lirva::app::ui::theme
