#include "app/core/theme/text_theme.h"

#include <QtCore/QStringList>

namespace lirva::app::core::theme {

QFont TextStyle::font(const QString &family) const {
    QFont font;
    font.setFamilies({family, QStringLiteral("Inter"), QStringLiteral("Noto Sans")});
    font.setPixelSize(qRound(size));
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
