#include "app/ui/theme/text_theme.h"

#include "app/l10n/message_catalogue.h"

#include <algorithm>

#include <QtCore/QStringList>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>

namespace lirva::app::ui::theme {

namespace {

// The CJK family for a catalogue name: its language, then its script or
// country ("zh_Hant", "zh_Hant_TW", "zh_HK"); empty for a language that is
// not written with Han characters.
QString cjkFamilyFor(QStringView localeName) {
    const QList<QStringView> parts = localeName.split(u'_');
    const QString language = parts.value(0).toString().toLower();
    const auto has = [&parts](QStringView part) {
        return std::any_of(parts.cbegin() + 1, parts.cend(), [part](QStringView p) {
            return p.compare(part, Qt::CaseInsensitive) == 0;
        });
    };
    if (language == u"ja") {
        return QStringLiteral("Noto Sans CJK JP");
    }
    if (language == u"ko") {
        return QStringLiteral("Noto Sans CJK KR");
    }
    if (language == u"zh") {
        if (has(u"HK") || has(u"MO")) {
            return QStringLiteral("Noto Sans CJK HK");
        }
        if (has(u"Hant") || has(u"TW")) {
            return QStringLiteral("Noto Sans CJK TC");
        }
        return QStringLiteral("Noto Sans CJK SC");
    }
    return {};
}

} // namespace

QStringList textFamilies(const QString &family, QStringView localeName) {
    QStringList families{family, QStringLiteral("Inter"), QStringLiteral("Noto Sans"),
                         QStringLiteral("Noto Sans Thai"), QStringLiteral("Noto Sans Devanagari")};
    // The text layout keeps one fallback chain per first family and script
    // for the life of the process, so a language's Han forms must come from
    // a first family of its own: behind a shared one they would stay those
    // of the first language drawn.
    const QString cjk = cjkFamilyFor(localeName);
    if (cjk.isEmpty()) {
        families << QStringLiteral("Noto Sans CJK JP");
    } else {
        families.prepend(cjk);
    }
    return families;
}

QString textLanguage() {
    return l10n::MessageCatalogue::shared().currentLocaleName();
}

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
    // Scripts the app's family lacks take named Noto families rather than
    // whatever the font configuration finds first, so Han characters keep
    // the forms of the interface language.
    font.setFamilies(textFamilies(family, textLanguage()));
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

} // namespace lirva::app::ui::theme
