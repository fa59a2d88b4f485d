// Right to left, on pixels: glyphs that point along the reading direction
// (back, forward, the filter's skip mark) are drawn as their mirror image,
// media glyphs (play, next) are not, and a glyph never turns round twice;
// a Latin title inside an Arabic sentence keeps its left-to-right order.
#include "app/components/icon_buttons.h"
#include "app/components/lirva_icon.h"
#include "app/components/play_buttons/forward_button.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace lirva::app::components {
namespace {

constexpr int kRtlGlyphEdge = 48;

// The glyph's ink as drawn by `view`, on a transparent square.
QImage rtlGlyphInk(QWidget &view) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage rtlReferenceInk(Glyph glyph, int edge = kRtlGlyphEdge) {
    LirvaIcon reference(glyph, edge, Qt::black);
    reference.setLayoutDirection(Qt::LeftToRight);
    return rtlGlyphInk(reference);
}

// Share of pixels whose coverage differs by more than a quarter.
double rtlInkDifference(const QImage &a, const QImage &b) {
    EXPECT_EQ(a.size(), b.size());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 64 ? 1 : 0;
        }
    }
    return static_cast<double>(differing) / (a.width() * a.height());
}

struct RtlGlyphCase {
    const char *name;
    Glyph glyph;
    Qt::LayoutDirection direction;
    // Told to follow the reading direction where it would not by itself.
    bool follows;
    bool expectMirrored;
};

void PrintTo(const RtlGlyphCase &c, std::ostream *os) {
    *os << c.name;
}

class RtlGlyphTest : public ::testing::TestWithParam<RtlGlyphCase> {};

TEST_P(RtlGlyphTest, TurnsRoundOnlyWhenItPointsAlongTheReading) {
    const RtlGlyphCase &c = GetParam();
    QWidget frame;
    frame.setLayoutDirection(c.direction);
    auto *icon = new LirvaIcon(c.glyph, kRtlGlyphEdge, Qt::black, &frame);
    if (c.follows) {
        icon->setFollowsReadingDirection(true);
    }
    const QImage reference = rtlReferenceInk(c.glyph);
    // The glyph is not its own mirror image, or the check would be empty.
    ASSERT_GT(rtlInkDifference(reference, reference.mirrored(true, false)), 0.02);
    const QImage drawn = rtlGlyphInk(*icon);
    EXPECT_EQ(icon->drawsMirrored(), c.expectMirrored);
    EXPECT_LT(
        rtlInkDifference(drawn, c.expectMirrored ? reference.mirrored(true, false) : reference),
        0.005);
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, RtlGlyphTest,
    ::testing::Values(
        RtlGlyphCase{"back_ltr", Glyph::back, Qt::LeftToRight, false, false},
        RtlGlyphCase{"back_rtl", Glyph::back, Qt::RightToLeft, false, true},
        RtlGlyphCase{"forward_rtl", Glyph::forward, Qt::RightToLeft, false, true},
        RtlGlyphCase{"play_rtl", Glyph::play, Qt::RightToLeft, false, false},
        RtlGlyphCase{"next_rtl", Glyph::skipNext, Qt::RightToLeft, false, false},
        RtlGlyphCase{"previous_rtl", Glyph::skipPrevious, Qt::RightToLeft, false, false},
        RtlGlyphCase{"filter_skip_ltr", Glyph::skipNext, Qt::LeftToRight, true, false},
        RtlGlyphCase{"filter_skip_rtl", Glyph::skipNext, Qt::RightToLeft, true, true}),
    [](const ::testing::TestParamInfo<RtlGlyphCase> &info) {
        return std::string(info.param.name);
    });

// The back button's arrow points to the leading edge: right in a
// right-to-left layout, turned round once (not swapped for the forward
// arrow and turned round again).
TEST(RtlGlyphTest, BackButtonPointsToTheLeadingEdge) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "rtl" : "ltr");
        QWidget frame;
        frame.setLayoutDirection(direction);
        auto *back = new BackIconButton(
            ui, [] {}, false, false, &frame);
        LirvaIcon *view = back->glyphView();
        view->setColor(Qt::black);
        view->setShadows({});
        const QImage reference = rtlReferenceInk(Glyph::back, view->width());
        const QImage drawn = rtlGlyphInk(*view);
        const QImage expected =
            direction == Qt::RightToLeft ? reference.mirrored(true, false) : reference;
        EXPECT_LT(rtlInkDifference(drawn, expected), 0.005);
    }
}

// The next-song button of a right-to-left language shows the skip-back
// glyph turned round: it points the way time runs, like skip-next.
TEST(RtlGlyphTest, NextSongButtonPointsTheWayTimeRuns) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic, QLocale::Hebrew}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        QWidget frame;
        frame.setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
        auto *forward = new play_buttons::ForwardButton(
            ui, [] {}, QLocale(language), kRtlGlyphEdge, std::nullopt, &frame);
        LirvaIcon *view = forward->button()->glyphView();
        view->setColor(Qt::black);
        view->setShadows({});
        const QImage next = rtlReferenceInk(Glyph::skipNext, view->width());
        const QImage drawn = rtlGlyphInk(*view);
        EXPECT_LT(rtlInkDifference(drawn, next), 0.02);
        EXPECT_GT(rtlInkDifference(drawn, next.mirrored(true, false)), 0.02);
    }
}

// Painted glyphs (the song row's filter mark) turn round the same way.
TEST(RtlGlyphTest, PaintedGlyphTurnsRoundInItsBox) {
    const QRectF box(8, 4, kRtlGlyphEdge, kRtlGlyphEdge);
    const auto paint = [&box](Qt::LayoutDirection direction) {
        QImage image(QSize(64, 56), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintGlyphInDirection(painter, box, Glyph::skipNext, Qt::black, direction);
        painter.end();
        return image.copy(box.toRect());
    };
    const QImage ltr = paint(Qt::LeftToRight);
    const QImage rtl = paint(Qt::RightToLeft);
    EXPECT_LT(rtlInkDifference(rtl, ltr.mirrored(true, false)), 0.005);
    EXPECT_GT(rtlInkDifference(rtl, ltr), 0.02);
}

// ---- a Latin title inside an Arabic sentence ----

// Grey levels of `text` drawn black on white by a label.
QImage rtlRenderedText(const QString &text, const QFont &font, Qt::LayoutDirection direction,
                       int width) {
    QLabel label(text);
    label.setFont(font);
    label.setLayoutDirection(direction);
    label.setAlignment(Qt::AlignVCenter |
                       (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Window, Qt::white);
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    label.resize(width > 0 ? width : label.sizeHint().width() + 8, 48);
    QImage image(label.size(), QImage::Format_RGB32);
    label.render(&image);
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The box of the dark pixels.
QRect rtlInkBox(const QImage &image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 160) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

struct RtlMatch {
    QPoint at;
    double meanDifference = std::numeric_limits<double>::max();
};

// Where `part` fits `whole` best, and how well (mean grey difference).
RtlMatch rtlBestMatch(const QImage &whole, const QImage &part) {
    RtlMatch best;
    for (int y = 0; y + part.height() <= whole.height(); ++y) {
        for (int x = 0; x + part.width() <= whole.width(); ++x) {
            long long sum = 0;
            for (int py = 0; py < part.height(); ++py) {
                const uchar *w = whole.constScanLine(y + py) + x;
                const uchar *p = part.constScanLine(py);
                for (int px = 0; px < part.width(); ++px) {
                    sum += std::abs(int(w[px]) - int(p[px]));
                }
            }
            const double mean = static_cast<double>(sum) / (part.width() * part.height());
            if (mean < best.meanDifference) {
                best = {QPoint(x, y), mean};
            }
        }
    }
    return best;
}

int rtlDarkPixels(const QImage &image, const QRect &area) {
    int dark = 0;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
        }
    }
    return dark;
}

TEST(RtlMixedTextTest, LatinTitleKeepsItsOrderInsideArabic) {
    l10n::MessageCatalogue catalogue;
    const l10n::CustomLocalization arabic =
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("ar")), catalogue);
    const QString title = QStringLiteral("Let It Be");
    // Stored with no direction mark around the title.
    const QString sentence = arabic.searchDidNotFind(title);
    ASSERT_TRUE(sentence.contains(QStringLiteral("\u2018Let It Be\u2019")));
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(20);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QImage whole = rtlRenderedText(sentence, font, Qt::RightToLeft, 640);
    const QImage alone = rtlRenderedText(title, font, Qt::LeftToRight, 0);
    const QImage part = alone.copy(rtlInkBox(alone));
    ASSERT_FALSE(part.isNull());
    const RtlMatch forwards = rtlBestMatch(whole, part);
    // The run read backwards ("eB tI teL" glyph by glyph) does not fit.
    const RtlMatch backwards = rtlBestMatch(whole, part.mirrored(true, false));
    EXPECT_LT(forwards.meanDifference, 12.0);
    EXPECT_GT(backwards.meanDifference, forwards.meanDifference * 3);
    // The sentence starts on the right: its opening Arabic words stand right
    // of the title, the closing quote and full stop left of it.
    const QRect found(forwards.at, part.size());
    const int right = rtlDarkPixels(
        whole, QRect(found.right() + 1, found.top() - 8, whole.width(), found.height() + 16));
    const int left =
        rtlDarkPixels(whole, QRect(0, found.top() - 8, found.left(), found.height() + 16));
    EXPECT_GT(right, 8 * left) << "right " << right << ", left " << left;
    EXPECT_GT(left, 0);
    EXPECT_GT(found.left(), 0);
}

} // namespace
} // namespace lirva::app::components
