#pragma once

#include "app/services/settings/appearance.h"

#include <QtGui/QColor>

namespace lirva::app::ui::theme {

// Colours of the UI kit that the tonal scheme has no role for: the fixed
// accents (the same in both themes) and the desktop's grouped-list colours.
struct UiKitColors {
    // Focus rings, focused fields, switch tracks, love and follow, the play glyph.
    QColor brand;
    // The default accent of the segmented controls.
    QColor accentBlue;
    // Gradients and tints of cards, badges and panels.
    QColor accentViolet;
    // The card of a grouped settings list.
    QColor groupedBackground;
    // Hairlines between grouped rows.
    QColor separator;
    // Chevrons and other quiet marks on grouped rows.
    QColor tertiaryLabel;
    // Shadow and on-picture tones.
    QColor black;
    QColor white;
    // Text and glyphs on the bright accent fills: the darkest tone of the
    // app, which reads on every accent.
    QColor ink;

    [[nodiscard]] static const UiKitColors &of(services::settings::Brightness brightness);
};

// `color` with its alpha multiplied by `opacity`.
[[nodiscard]] QColor faded(const QColor &color, qreal opacity);
// `top` painted over the opaque `bottom`: the colour a viewer sees.
[[nodiscard]] QColor blendOver(const QColor &top, const QColor &bottom);

} // namespace lirva::app::ui::theme
