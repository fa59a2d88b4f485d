#include "app/ui/theme/color_scheme.h"

namespace lirva::app::ui::theme {

namespace {

QColor hex(const char *text) {
    return QColor(QLatin1String(text));
}

} // namespace

// The brand pink leads both schemes; violet and blue are the secondary and
// tertiary accents. The error roles are the standard tonal ones, which do
// not follow the brand colour. The primary is the one accent of texts and
// actions, so it must read as text on every light ground: the brand
// #FF4D8D reads at 2.4 to 3.1:1 there, the deeper pink of its hue at 4.9:1
// on the darkest of them and more on the rest, under white text at 6.6:1.
// On the dark grounds the brand pink itself reads, with ink on it.
ColorScheme ColorScheme::light() {
    ColorScheme s;
    s.primary = hex("#B51356");
    s.onPrimary = hex("#FFFFFF");
    s.primaryContainer = hex("#FFD9E7");
    s.onPrimaryContainer = hex("#3C071C");
    s.secondary = hex("#7852D9");
    s.onSecondary = hex("#FFFFFF");
    s.secondaryContainer = hex("#EBDDFF");
    s.onSecondaryContainer = hex("#28134F");
    s.tertiary = hex("#4265DA");
    s.onTertiary = hex("#FFFFFF");
    s.tertiaryContainer = hex("#DCE2FF");
    s.onTertiaryContainer = hex("#10235B");
    s.error = hex("#BA1A1A");
    s.onError = hex("#FFFFFF");
    s.errorContainer = hex("#FFDAD6");
    s.onErrorContainer = hex("#410002");
    s.surface = hex("#FFFFFF");
    s.onSurface = hex("#171A25");
    s.surfaceContainerLowest = hex("#FFFFFF");
    s.surfaceContainerLow = hex("#F1F3F8");
    s.surfaceContainer = hex("#EAEDF4");
    s.surfaceContainerHigh = hex("#E3E7F0");
    s.surfaceContainerHighest = hex("#D9DEE9");
    s.onSurfaceVariant = hex("#5D6475");
    s.outline = hex("#858DA0");
    s.outlineVariant = hex("#D3D8E3");
    s.inverseSurface = hex("#2C303B");
    s.onInverseSurface = hex("#EFF0F7");
    s.inversePrimary = hex("#FFB1C8");
    s.shadow = hex("#000000");
    s.scrim = hex("#000000");
    return s;
}

ColorScheme ColorScheme::dark() {
    ColorScheme s;
    s.primary = hex("#FF4D8D");
    s.onPrimary = hex("#070912");
    s.primaryContainer = hex("#54172F");
    s.onPrimaryContainer = hex("#FFD9E7");
    s.secondary = hex("#A56BFF");
    s.onSecondary = hex("#FFFFFF");
    s.secondaryContainer = hex("#34205D");
    s.onSecondaryContainer = hex("#EBDDFF");
    s.tertiary = hex("#5B7CFF");
    s.onTertiary = hex("#FFFFFF");
    s.tertiaryContainer = hex("#1D2E68");
    s.onTertiaryContainer = hex("#DCE2FF");
    s.error = hex("#FFB4AB");
    s.onError = hex("#690005");
    s.errorContainer = hex("#93000A");
    s.onErrorContainer = hex("#FFDAD6");
    s.surface = hex("#070912");
    s.onSurface = hex("#F4F5FB");
    s.surfaceContainerLowest = hex("#03040A");
    s.surfaceContainerLow = hex("#0C0F19");
    s.surfaceContainer = hex("#111522");
    s.surfaceContainerHigh = hex("#171C2B");
    s.surfaceContainerHighest = hex("#20263A");
    s.onSurfaceVariant = hex("#ADB4C6");
    s.outline = hex("#7C8498");
    s.outlineVariant = hex("#2B3245");
    s.inverseSurface = hex("#E2E4EE");
    s.onInverseSurface = hex("#2C303B");
    s.inversePrimary = hex("#B0245F");
    s.shadow = hex("#000000");
    s.scrim = hex("#000000");
    return s;
}

} // namespace lirva::app::ui::theme
