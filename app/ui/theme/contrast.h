#pragma once

#include <QtGui/QColor>

#include <initializer_list>

namespace lirva::app::ui::theme {

// What text and marks must reach against what lies under them (WCAG 2):
// body text 4.5:1; text of 24 px, or of 18.66 px in bold, and the marks that
// carry meaning (glyphs, control boundaries, focus rings) 3:1.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;
inline constexpr double kGraphicContrast = 3.0;

// The relative luminance of an opaque sRGB colour, 0 (black) to 1 (white).
[[nodiscard]] double relativeLuminance(const QColor &color);

// The contrast ratio, 1 to 21, of `foreground` painted over the opaque
// `background`: a translucent foreground is composited first, so the ratio
// is that of the pixels a viewer sees.
[[nodiscard]] double contrastRatio(const QColor &foreground, const QColor &background);

// `color` changed as little as it takes to read at `minimum` over each of
// `backgrounds`: first a translucent colour grows more opaque; when that is
// not enough its lightness moves away from the backgrounds, keeping its hue
// and saturation. A colour that already reads is returned as it is.
[[nodiscard]] QColor readableOn(QColor color, std::initializer_list<QColor> backgrounds,
                                double minimum);

// The least opacity, from `floor` up in steps of a hundredth, of a `scrim`
// laid over `under` that lets every one of `texts` read at `minimum` on the
// result: how much a veil must hide of a picture for the text over it. 1
// when nothing less will do.
[[nodiscard]] double scrimOpacityFor(const QColor &scrim, const QColor &under,
                                     std::initializer_list<QColor> texts, double minimum,
                                     double floor = 0);

// Of `dark` and `light`, the one that reads better on `background`: the
// content colour of a fill the parts fix.
[[nodiscard]] QColor contentOn(const QColor &background, const QColor &dark, const QColor &light);

} // namespace lirva::app::ui::theme
