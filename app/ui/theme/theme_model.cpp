/*
 * Text forms of the theme's two enums and of the model, which is put together from both.
 */
#include "app/ui/theme/theme_model.h"

namespace lirva::app::ui::theme {

QString toString(Brightness brightness) {
    return brightness == Brightness::dark ? QStringLiteral("Brightness.dark")
                                          : QStringLiteral("Brightness.light");
}

QString toString(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::system:
        return QStringLiteral("ThemeMode.system");
    case ThemeMode::light:
        return QStringLiteral("ThemeMode.light");
    case ThemeMode::dark:
        return QStringLiteral("ThemeMode.dark");
    }
    // Reached only by a value outside the enumerators; the result is a null string.
    return {};
}

// The calls are qualified because this member hides the free functions of the same name.
QString ThemeModel::toString() const {
    return QStringLiteral("ThemeModel(brightness: ") + theme::toString(brightness) +
           QStringLiteral(", themeMode: ") + theme::toString(themeMode) + QLatin1Char(')');
}

} // namespace lirva::app::ui::theme
