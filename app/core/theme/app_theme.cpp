/*
 * Builds the light and dark themes on first use and then hands out references to the same two
 * constant objects. `build` combines a colour scheme, the type scale and the font family, and
 * `palette` maps the result onto Qt's roles. The family comes from QFontDatabase, so the
 * QGuiApplication must exist before a theme is first requested.
 */
#include "app/core/theme/app_theme.h"

#include <QtGui/QFontDatabase>

namespace lirva::app::core::theme {

namespace {

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

AppTheme build(Brightness brightness) {
    AppTheme theme;
    theme.brightness = brightness;
    theme.colors = brightness == Brightness::dark ? ColorScheme::dark() : ColorScheme::light();
    theme.text = TextTheme::standard();
    theme.scaffoldBackground = theme.colors.surface;
    theme.divider = theme.colors.outlineVariant;
    theme.hint = theme.colors.onSurfaceVariant;
    // Disabled content keeps the hue of normal text at 38 % opacity, so it blends with the
    // background behind it.
    theme.disabled = withAlpha(theme.colors.onSurface, 0.38);
    theme.fontFamily = appFontFamily();
    return theme;
}

} // namespace

QString appFontFamily() {
    // The lookup runs once per process, so a font installed later is not picked up until a
    // restart.
    static const QString family = []() {
        const QStringList installed = QFontDatabase::families();
        // List order is the preference: with both families installed, Inter wins.
        for (const QString &candidate : {QStringLiteral("Inter"), QStringLiteral("Noto Sans")}) {
            if (installed.contains(candidate)) {
                return candidate;
            }
        }
        // With neither family installed, the desktop's general font is used.
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

const AppTheme &AppTheme::light() {
    static const AppTheme theme = build(Brightness::light);
    return theme;
}

const AppTheme &AppTheme::dark() {
    static const AppTheme theme = build(Brightness::dark);
    return theme;
}

const AppTheme &AppTheme::of(Brightness brightness) {
    return brightness == Brightness::dark ? dark() : light();
}

QPalette AppTheme::palette() const {
    const ColorScheme &c = colors;
    QPalette p;
    p.setColor(QPalette::Window, scaffoldBackground);
    p.setColor(QPalette::WindowText, c.onSurface);
    p.setColor(QPalette::Base, c.surfaceContainerLowest);
    p.setColor(QPalette::AlternateBase, c.surfaceContainerLow);
    p.setColor(QPalette::Text, c.onSurface);
    p.setColor(QPalette::PlaceholderText, hint);
    p.setColor(QPalette::Button, c.surfaceContainerHigh);
    p.setColor(QPalette::ButtonText, c.onSurface);
    p.setColor(QPalette::BrightText, c.onPrimary);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::LinkVisited, c.secondary);
    p.setColor(QPalette::ToolTipBase, c.inverseSurface);
    p.setColor(QPalette::ToolTipText, c.onInverseSurface);
    p.setColor(QPalette::Light, c.surfaceContainerLowest);
    p.setColor(QPalette::Midlight, c.surfaceContainerLow);
    p.setColor(QPalette::Mid, c.outlineVariant);
    p.setColor(QPalette::Dark, c.outline);
    p.setColor(QPalette::Shadow, c.shadow);
    // `setColor` without a group writes all colour groups, so these disabled overrides must follow
    // the general assignments above, which would otherwise replace them. Placeholder text is not
    // in the list and keeps the hint colour when disabled.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

} // namespace lirva::app::core::theme
