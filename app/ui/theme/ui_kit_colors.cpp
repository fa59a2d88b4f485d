#include "app/ui/theme/ui_kit_colors.h"

#include "app/ui/theme/color_scheme.h"
#include "app/ui/theme/contrast.h"

#include <algorithm>

namespace lirva::app::ui::theme {

namespace {

UiKitColors uiKitColorsFor(bool dark) {
    const ColorScheme scheme = dark ? ColorScheme::dark() : ColorScheme::light();
    UiKitColors c;
    c.brand = QColor(0xFF, 0x4D, 0x8D);
    c.accentBlue = QColor(0x5B, 0x7C, 0xFF);
    c.accentViolet = QColor(0xA5, 0x6B, 0xFF);
    // A raised container of the app's own tones: on the navy page of the
    // dark theme a neutral grey card would look foreign.
    c.groupedBackground = dark ? scheme.surfaceContainerHigh : scheme.surfaceContainerLowest;
    c.separator = dark ? QColor(0x54, 0x54, 0x58, 0x99) : QColor(0x3C, 0x3C, 0x43, 0x4A);
    // A chevron says the row opens something: a glyph that must read (3:1).
    c.tertiaryLabel =
        readableOn(dark ? QColor(0xEB, 0xEB, 0xF5, 0x4D) : QColor(0x3C, 0x3C, 0x43, 0x4D),
                   {c.groupedBackground}, kGraphicContrast);
    c.black = QColor(0, 0, 0);
    c.white = QColor(0xFF, 0xFF, 0xFF);
    // Ink is the near-black of content on the brand pink in both themes.
    c.ink = QColor(0x07, 0x09, 0x12);
    return c;
}

} // namespace

const UiKitColors &UiKitColors::of(services::settings::Brightness brightness) {
    static const UiKitColors light = uiKitColorsFor(false);
    static const UiKitColors dark = uiKitColorsFor(true);
    return brightness == services::settings::Brightness::dark ? dark : light;
}

QColor faded(const QColor &color, qreal opacity) {
    QColor c = color;
    c.setAlphaF(std::clamp(color.alphaF() * opacity, 0.0, 1.0));
    return c;
}

QColor blendOver(const QColor &top, const QColor &bottom) {
    const qreal a = top.alphaF();
    const auto mix = [a](qreal t, qreal b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(static_cast<float>(mix(top.redF(), bottom.redF())),
                            static_cast<float>(mix(top.greenF(), bottom.greenF())),
                            static_cast<float>(mix(top.blueF(), bottom.blueF())),
                            static_cast<float>(bottom.alphaF()));
}

} // namespace lirva::app::ui::theme
