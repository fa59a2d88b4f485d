#include "app/ui/theme/app_theme.h"

#include "app/ui/theme/contrast.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtGui/QFontDatabase>

namespace lirva::app::ui::theme {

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
    const ColorScheme &c = theme.colors;
    const bool dark = brightness == Brightness::dark;
    const UiKitColors &kitColors = UiKitColors::of(brightness);
    // The tones the kit's parts ask for, raised where they would not read:
    // each list holds the surfaces the tone is drawn on.
    theme.disabled =
        readableOn(withAlpha(c.onSurface, 0.38), {c.surface, c.surfaceContainerLow}, kTextContrast);
    theme.placeholder = readableOn(withAlpha(c.onSurface, kit::input.hintOpacity),
                                   {c.surfaceContainer}, kTextContrast);
    theme.sectionLabel =
        readableOn(withAlpha(c.onSurfaceVariant, kit::settings.labelOpacity),
                   {c.surface, c.surfaceContainerLow, kitColors.groupedBackground}, kTextContrast);
    const QColor track = blendOver(
        withAlpha(c.onSurface, dark ? kit::segmented.trackFillDark : kit::segmented.trackFillLight),
        c.surfaceContainerHigh);
    // An idle segment is read on the track and under the pointer's, the
    // focus's and the press's tints of either accent over it.
    const auto tinted = [&track](const QColor &accent, double tint) {
        return blendOver(withAlpha(accent, tint), track);
    };
    const QColor blue = kitColors.accentBlue;
    const QColor pink = kitColors.brand;
    theme.idleLabel = readableOn(
        withAlpha(c.onSurfaceVariant, kit::segmented.idleForeground),
        {track, tinted(blue, kit::segmented.hoverTint), tinted(blue, kit::segmented.focusTint),
         tinted(blue, kit::segmented.splashTint), tinted(pink, kit::segmented.hoverTint),
         tinted(pink, kit::segmented.focusTint), tinted(pink, kit::segmented.splashTint)},
        kTextContrast);
    theme.disabledLabel = withAlpha(c.onSurface, kit::segmented.disabledForeground);
    theme.groupedCard =
        blendOver(withAlpha(kitColors.accentViolet,
                            dark ? kit::settings.cardTintDark : kit::settings.cardTintLight),
                  kitColors.groupedBackground);
    const QColor tint = withAlpha(c.primary, 0.12);
    theme.primaryText =
        readableOn(c.primary,
                   {blendOver(tint, c.surface), blendOver(tint, c.surfaceContainerLow), c.surface,
                    kitColors.groupedBackground, theme.groupedCard},
                   kTextContrast);
    theme.focusRing = readableOn(kitColors.brand,
                                 {c.surface, c.surfaceContainerLow, c.surfaceContainer,
                                  c.surfaceContainerHighest, track, kitColors.groupedBackground},
                                 kGraphicContrast);
    // The off track must stand out from its card (its white knob then
    // stands out from the track as well): the scheme's outline, a neutral
    // grey that no one takes for the on state's colour.
    theme.switchTrack = readableOn(c.outline, {kitColors.groupedBackground}, kGraphicContrast);
    theme.scrollThumb =
        readableOn(withAlpha(c.onSurface, kit::scrollBar.thumbOpacity),
                   {c.surface, c.surfaceContainerLow, c.surfaceContainer}, kGraphicContrast);
    // The bar floats over the page: a raised container, never the page's
    // own colour. The pane of the undoing swipe actions is dark in both
    // themes: ink in the light one, the highest container in the dark one
    // (ink there would be near-white and shout).
    theme.snackBar = c.surfaceContainerHighest;
    theme.destructivePane = dark ? c.surfaceContainerHighest : c.onSurface;
    // Artwork is the same picture in either theme, so what is drawn on it
    // is too. The veil is the album tile's date badge: black at 70 %.
    theme.onArtwork = kitColors.white;
    theme.onArtworkMuted = withAlpha(kitColors.white, 0.78);
    theme.artworkScrim = withAlpha(c.scrim, 0.7);
    theme.fontFamily = appFontFamily();
    return theme;
}

} // namespace

QString appFontFamily() {
    static const QString family = []() {
        const QStringList installed = QFontDatabase::families();
        for (const QString &candidate : {QStringLiteral("Inter"), QStringLiteral("Noto Sans")}) {
            if (installed.contains(candidate)) {
                return candidate;
            }
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

bool appFontInstalled() {
    return QFontDatabase::families().contains(QStringLiteral("Inter"));
}

QColor AppTheme::accentOn(const QColor &color, const QColor &background, bool text) {
    return readableOn(color, {background}, text ? kTextContrast : kGraphicContrast);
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
    // Links are text: the brand colour in its tone that reads as text.
    p.setColor(QPalette::Link, primaryText);
    p.setColor(QPalette::LinkVisited, c.secondary);
    p.setColor(QPalette::ToolTipBase, c.inverseSurface);
    p.setColor(QPalette::ToolTipText, c.onInverseSurface);
    p.setColor(QPalette::Light, c.surfaceContainerLowest);
    p.setColor(QPalette::Midlight, c.surfaceContainerLow);
    p.setColor(QPalette::Mid, c.outlineVariant);
    p.setColor(QPalette::Dark, c.outline);
    p.setColor(QPalette::Shadow, c.shadow);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

} // namespace lirva::app::ui::theme
