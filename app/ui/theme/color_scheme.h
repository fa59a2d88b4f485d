#pragma once

#include <QtGui/QColor>

namespace lirva::app::ui::theme {

// The colour roles of one theme. Views take every colour from here; roles
// that Qt's palette lacks (the surface containers, the outline variant) are
// only here.
struct ColorScheme {
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor shadow;
    QColor scrim;

    [[nodiscard]] static ColorScheme light();
    [[nodiscard]] static ColorScheme dark();

    friend bool operator==(const ColorScheme &, const ColorScheme &) = default;
};

} // namespace lirva::app::ui::theme
