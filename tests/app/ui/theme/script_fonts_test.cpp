// Texts in scripts the app's own typeface lacks: each interface language's
// families, Chinese, Japanese, Korean, Thai and Hindi texts drawn in the
// theme's font with no missing-glyph box (Traditional and then Simplified
// Chinese in one process, each in its own Han forms), and Thai titles broken
// into lines only between words.
#include "app/l10n/message_catalogue.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_theme.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QFontDatabase>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>

#include <gtest/gtest.h>

#include <string>

namespace lirva::app::ui::theme {
namespace {

// What loading a language's texts does to the catalogue the fonts follow.
void setScriptTestLanguage(const QString &localeName) {
    l10n::MessageCatalogue::shared().setCurrentLocaleName(localeName);
}

// Restores the interface language the other tests of this binary expect.
class ScriptFontsTest : public ::testing::Test {
protected:
    void TearDown() override { setScriptTestLanguage(QStringLiteral("en_US")); }
};

struct FamiliesCase {
    const char *localeName;
    QStringList families;
};

TEST_F(ScriptFontsTest, EachLanguageHasItsHanForms) {
    const QStringList behind{"Inter", "Noto Sans", "Noto Sans Thai", "Noto Sans Devanagari"};
    const FamiliesCase cases[] = {
        {"ja", QStringList{"Noto Sans CJK JP", "App"} + behind},
        {"ko", QStringList{"Noto Sans CJK KR", "App"} + behind},
        {"zh_Hans", QStringList{"Noto Sans CJK SC", "App"} + behind},
        {"zh", QStringList{"Noto Sans CJK SC", "App"} + behind},
        {"zh_Hant", QStringList{"Noto Sans CJK TC", "App"} + behind},
        {"zh_TW", QStringList{"Noto Sans CJK TC", "App"} + behind},
        {"zh_Hant_HK", QStringList{"Noto Sans CJK HK", "App"} + behind},
        {"zh_HK", QStringList{"Noto Sans CJK HK", "App"} + behind},
        // Every other language: the app's family first, Japanese forms last.
        {"en", QStringList{"App"} + behind + QStringList{"Noto Sans CJK JP"}},
        {"th", QStringList{"App"} + behind + QStringList{"Noto Sans CJK JP"}},
        {"hi", QStringList{"App"} + behind + QStringList{"Noto Sans CJK JP"}},
        {"jv", QStringList{"App"} + behind + QStringList{"Noto Sans CJK JP"}},
    };
    for (const FamiliesCase &c : cases) {
        EXPECT_EQ(textFamilies(QStringLiteral("App"), QString::fromLatin1(c.localeName)),
                  c.families)
            << c.localeName;
    }
}

TEST_F(ScriptFontsTest, ThemeFontsFollowTheInterfaceLanguage) {
    setScriptTestLanguage(QStringLiteral("zh_Hant"));
    const QStringList families = TextTheme::standard().bodyMedium.font(appFontFamily()).families();
    ASSERT_GE(families.size(), 2);
    EXPECT_EQ(families.at(0), u"Noto Sans CJK TC");
    EXPECT_EQ(families.at(1), appFontFamily());
    setScriptTestLanguage(QStringLiteral("th"));
    EXPECT_EQ(TextTheme::standard().bodyMedium.font(appFontFamily()).families().first(),
              appFontFamily());
}

// ---- drawing: no missing-glyph boxes ----

struct ScriptTextCase {
    const char *name;
    const char *localeName;
    QString text;
    // The family that must draw the script's letters.
    const char *family;
};

void PrintTo(const ScriptTextCase &c, std::ostream *os) {
    *os << c.name;
}

class ScriptTextDrawTest : public ::testing::TestWithParam<ScriptTextCase> {
protected:
    void TearDown() override { setScriptTestLanguage(QStringLiteral("en_US")); }
};

QImage scriptGlyphImage(const QRawFont &font, quint32 glyph) {
    return font.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
}

TEST_P(ScriptTextDrawTest, EveryLetterHasAGlyphOfItsScriptsFamily) {
    const ScriptTextCase &c = GetParam();
    ASSERT_TRUE(QFontDatabase::families().contains(QString::fromLatin1(c.family)))
        << c.family << " is not installed (scripts/bootstrap installs it)";
    setScriptTestLanguage(QString::fromLatin1(c.localeName));
    const QFont font = TextTheme::standard().titleMedium.font(appFontFamily());

    QTextLayout layout(c.text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    ASSERT_TRUE(line.isValid());
    line.setLineWidth(4000);
    layout.endLayout();

    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    QStringList families;
    int glyphs = 0;
    for (const QGlyphRun &run : runs) {
        const QRawFont raw = run.rawFont();
        families << raw.familyName();
        // Glyph 0 is the font's missing-glyph box: a letter that found no
        // family with its glyph is drawn with it. Its picture must not show
        // either, which catches a family whose box sits elsewhere.
        const QImage box = scriptGlyphImage(raw, 0);
        for (const quint32 glyph : run.glyphIndexes()) {
            ++glyphs;
            EXPECT_NE(glyph, 0u) << raw.familyName().toStdString();
            const QImage image = scriptGlyphImage(raw, glyph);
            if (!box.isNull() && !image.isNull()) {
                EXPECT_NE(image, box) << raw.familyName().toStdString() << " glyph " << glyph;
            }
        }
    }
    EXPECT_GT(glyphs, 3);
    EXPECT_TRUE(families.contains(QString::fromLatin1(c.family)))
        << families.join(u", ").toStdString();

    // And on screen: ink where the text stands.
    QImage canvas(qCeil(line.naturalTextWidth()) + 8, qCeil(line.height()) + 8,
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setPen(Qt::black);
        layout.draw(&painter, QPointF(4, 4));
    }
    int inked = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            inked += qGray(canvas.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptTextDrawTest,
    ::testing::Values(
        // "最近聽過" and "重新連線中…" from the Traditional Chinese table.
        ScriptTextCase{"traditional_chinese", "zh_Hant", QStringLiteral("最近聽過 · 重新連線中…"),
                       "Noto Sans CJK TC"},
        ScriptTextCase{"simplified_chinese", "zh_Hans", QStringLiteral("热门歌单"),
                       "Noto Sans CJK SC"},
        // Kanji, hiragana and katakana.
        ScriptTextCase{"japanese", "ja", QStringLiteral("最近聴いた曲とプレイリストを読み込み中"),
                       "Noto Sans CJK JP"},
        ScriptTextCase{"korean", "ko", QStringLiteral("최근 들은 음악"), "Noto Sans CJK KR"},
        // Tone marks and vowels above and below their consonant.
        ScriptTextCase{"thai", "th", QStringLiteral("เพลย์ลิสต์ยอดนิยม กำลังเชื่อมต่อ..."),
                       "Noto Sans Thai"},
        // Conjuncts, matras and the combining nukta after its letter.
        ScriptTextCase{"hindi", "hi", QStringLiteral("उफ\u093C! छोड\u093Cे गए परिचित गाने: 12"),
                       "Noto Sans Devanagari"}),
    [](const ::testing::TestParamInfo<ScriptTextCase> &info) {
        return std::string(info.param.name);
    });

// ---- Thai line breaks ----

// Thai writes no spaces between words: a title too wide for its line breaks
// where the text layout's dictionary finds a word boundary, never inside a
// cluster of a consonant and its marks.
TEST_F(ScriptFontsTest, ThaiTitlesBreakBetweenWordsOnly) {
    setScriptTestLanguage(QStringLiteral("th"));
    // "Radio and similar songs aren't available while listening together":
    // long runs with no space at all.
    const QString title = QStringLiteral("ระหว่างฟังด้วยกันจะใช้วิทยุและเพลงที่คล้ายกันไม่ได้ "
                                         "ออกจากเซสชันเพื่อใช้งาน");
    const QFont font = TextTheme::standard().titleLarge.font(appFontFamily());
    QTextLayout layout(title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<int> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(120);
        starts << line.textStart();
    }
    layout.endLayout();

    ASSERT_GE(starts.size(), 4);
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, title);
    QTextBoundaryFinder words(QTextBoundaryFinder::Line, title);
    int insideRuns = 0;
    for (const int start : starts.mid(1)) {
        SCOPED_TRACE(start);
        clusters.setPosition(start);
        words.setPosition(start);
        EXPECT_TRUE(clusters.isAtBoundary());
        EXPECT_TRUE(words.isAtBoundary());
        insideRuns += title.at(start - 1).isSpace() ? 0 : 1;
    }
    // Most breaks fall inside a space-free run, so they come from the
    // word dictionary, not from the one space.
    EXPECT_GE(insideRuns, 3);
}

} // namespace
} // namespace lirva::app::ui::theme
