#include "app/core/theme/text_theme.h"

#include <QtCore/QStringList>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>

namespace lirva::app::core::theme {

qreal desktopTextScale() {
    if (QGuiApplication::instance() == nullptr) {
        return 1.0;
    }
    // The desktop's body font in pixels against the 14 pixels of body text.
    const qreal pixels = QFontInfo(QGuiApplication::font()).pixelSize();
    if (pixels <= 0) {
        return 1.0;
    }
    return qBound(1.0, pixels / 14.0, 2.0);
}

QFont TextStyle::font(const QString &family) const {
    QFont font;
    font.setFamilies({family, QStringLiteral("Inter"), QStringLiteral("Noto Sans")});
    // Text grows with the desktop's font size; the type scale is its floor.
    font.setPixelSize(qRound(size * desktopTextScale()));
    font.setWeight(weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    // Pixel sizes stay crisp at every device pixel ratio.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

TextTheme TextTheme::standard() {
    TextTheme t;
    t.displayLarge = {57, QFont::Normal, 64, -0.25};
    t.displayMedium = {45, QFont::Normal, 52, 0};
    t.displaySmall = {36, QFont::Normal, 44, 0};
    t.headlineLarge = {32, QFont::Normal, 40, 0};
    t.headlineMedium = {28, QFont::Normal, 36, 0};
    t.headlineSmall = {24, QFont::Normal, 32, 0};
    t.titleLarge = {22, QFont::Normal, 28, 0};
    t.titleMedium = {16, QFont::Medium, 24, 0.15};
    t.titleSmall = {14, QFont::Medium, 20, 0.1};
    t.bodyLarge = {16, QFont::Normal, 24, 0.5};
    t.bodyMedium = {14, QFont::Normal, 20, 0.25};
    t.bodySmall = {12, QFont::Normal, 16, 0.4};
    t.labelLarge = {14, QFont::Medium, 20, 0.1};
    t.labelMedium = {12, QFont::Medium, 16, 0.5};
    t.labelSmall = {11, QFont::Medium, 16, 0.5};
    return t;
}

} // namespace lirva::app::core::theme
