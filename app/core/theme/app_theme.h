#pragma once

#include "app/core/theme/color_scheme.h"
#include "app/core/theme/text_theme.h"
#include "app/services/settings/appearance.h"

#include <QtCore/QString>
#include <QtGui/QPalette>

namespace lirva::app::core::theme {

using services::settings::Brightness;
using services::settings::ThemeMode;

// One of the app's two themes: the colour roles, the type scale and the few
// derived colours views need. Built once per brightness.
struct AppTheme {
    Brightness brightness = Brightness::light;
    ColorScheme colors;
    TextTheme text;
    // The window, page and app-bar background.
    QColor scaffoldBackground;
    QColor divider;
    // Placeholder and other de-emphasised text.
    QColor hint;
    QColor disabled;
    // The first family of every text style; the fallbacks follow it.
    QString fontFamily;

    [[nodiscard]] static const AppTheme &light();
    [[nodiscard]] static const AppTheme &dark();
    [[nodiscard]] static const AppTheme &of(Brightness brightness);

    // The same colours as a Qt palette, for the stock widgets inside views.
    [[nodiscard]] QPalette palette() const;
    [[nodiscard]] QFont font(const TextStyle &style) const { return style.font(fontFamily); }
    [[nodiscard]] bool isDark() const { return brightness == Brightness::dark; }
};

// The family the app draws its text in: Inter when installed, else Noto Sans.
[[nodiscard]] QString appFontFamily();

} // namespace lirva::app::core::theme
