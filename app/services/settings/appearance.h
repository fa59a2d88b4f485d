#pragma once

namespace lirva::app::services::settings {

// The brightness the app is shown in.
enum class Brightness {
    light,
    dark
};

// Where the brightness comes from: the desktop, or the user's choice.
enum class ThemeMode {
    system,
    light,
    dark
};

} // namespace lirva::app::services::settings
