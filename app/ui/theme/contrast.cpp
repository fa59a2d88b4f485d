/*
 * Measures how well colours read on each other and adjusts them until they do. Luminance feeds the
 * contrast ratio, and the ratio is the test behind the three searches: a readable tone for given
 * backgrounds, a veil opacity for given texts, and the better of two content colours. Nothing is
 * kept between calls, so results depend on the arguments alone.
 */
#include "app/ui/theme/contrast.h"

#include "app/ui/theme/ui_kit_colors.h"

#include <algorithm>
#include <cmath>

namespace lirva::app::ui::theme {

namespace {

// Undoes the sRGB transfer curve, since luminance weights apply to linear light: 0.5 becomes about
// 0.21.
double contrastChannel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

bool contrastReads(const QColor &color, std::initializer_list<QColor> backgrounds, double minimum) {
    return std::all_of(backgrounds.begin(), backgrounds.end(), [&](const QColor &background) {
        return contrastRatio(color, background) >= minimum;
    });
}

// Every one of `texts` reads on the opaque `ground`.
bool textsReadOn(const QColor &ground, std::initializer_list<QColor> texts, double minimum) {
    return std::all_of(texts.begin(), texts.end(),
                       [&](const QColor &text) { return contrastRatio(text, ground) >= minimum; });
}

} // namespace

double relativeLuminance(const QColor &color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * contrastChannel(rgb.redF()) + 0.7152 * contrastChannel(rgb.greenF()) +
           0.0722 * contrastChannel(rgb.blueF());
}

// A translucent foreground is blended first, so the ratio is that of the colour as seen. The
// background's own alpha is not weighed, so pass an opaque one. White on black gives 1.05 / 0.05 =
// 21; equal colours give 1.
double contrastRatio(const QColor &foreground, const QColor &background) {
    const QColor seen = blendOver(foreground, background);
    const double a = relativeLuminance(seen);
    const double b = relativeLuminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableOn(QColor color, std::initializer_list<QColor> backgrounds, double minimum) {
    // Leaving early on an empty list also keeps the mean below from dividing by zero.
    if (backgrounds.size() == 0 || contrastReads(color, backgrounds, minimum)) {
        return color;
    }
    // Opacity first, in steps of one per cent: the colour keeps its tone.
    while (color.alphaF() < 1.0) {
        // The cap at 1.0 ends the loop: 0.38 tries 0.39, 0.40 and so on up to opaque.
        color.setAlphaF(std::min(1.0f, color.alphaF() + 0.01f));
        if (contrastReads(color, backgrounds, minimum)) {
            return color;
        }
    }
    // Then lightness, away from the backgrounds: darker on light ones.
    double mean = 0;
    for (const QColor &background : backgrounds) {
        mean += relativeLuminance(background);
    }
    mean /= static_cast<double>(backgrounds.size());
    const bool darken = mean > relativeLuminance(color);
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    color.getHslF(&hue, &saturation, &lightness);
    // Reaching black or white also ends the search, so backgrounds of very different lightness can
    // leave the result under the minimum.
    while (!contrastReads(color, backgrounds, minimum) && lightness > 0 && lightness < 1) {
        lightness = std::clamp(lightness + (darken ? -0.0025f : 0.0025f), 0.0f, 1.0f);
        color = QColor::fromHslF(hue, saturation, lightness);
    }
    // An RGB colour, as every other role is.
    return color.toRgb();
}

double scrimOpacityFor(const QColor &scrim, const QColor &under,
                       std::initializer_list<QColor> texts, double minimum, double floor) {
    QColor veil = scrim;
    // The floor rounds up to a whole per cent: 0.255 starts at 0.26.
    for (int step = std::clamp(static_cast<int>(std::ceil(floor * 100)), 0, 100); step < 100;
         ++step) {
        veil.setAlphaF(static_cast<float>(step / 100.0));
        const QColor seen = blendOver(veil, under);
        if (textsReadOn(seen, texts, minimum)) {
            return step / 100.0;
        }
    }
    // Full opacity is the fallback and is returned untested.
    return 1.0;
}

// A tie goes to the dark colour.
QColor contentOn(const QColor &background, const QColor &dark, const QColor &light) {
    return contrastRatio(dark, background) >= contrastRatio(light, background) ? dark : light;
}

} // namespace lirva::app::ui::theme
