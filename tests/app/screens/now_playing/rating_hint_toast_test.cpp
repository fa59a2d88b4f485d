// The rating hint: its colour per rating, its place over the window, and
// screenshots in both themes, both directions, narrow and wide.
#include "app/components/glyph.h"
#include "app/components/lirva_icon.h"
#include "app/screens/now_playing/rating_hint_toast.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace lirva::app::screens::now_playing {
namespace {

using components::Glyph;

// One row of the rating table. The two glyph fields hold the marks that must take the accent
// colour; the other two icons in the toast are checked for presence and order, not colour.
struct HintCase {
    const char *name;
    int rating;
    RatingHintToast::Accent accent;
    QColor color;
    Glyph rated;
    Glyph artist;
};

class RatingHintToastCases : public ::testing::TestWithParam<HintCase> {};

// Builds the toast for one row, then walks its child widgets to compare both the icon sequence and
// the accent colour.
TEST_P(RatingHintToastCases, TheAccentAndTheMarksFollowTheRating) {
    const HintCase &c = GetParam();
    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme;
    QWidget window;
    // The window owns the toast as its parent. It is declared after the theme and scheduler, so it
    // is destroyed first and the toast goes while both references are still alive.
    auto *toast = new RatingHintToast({theme, scheduler}, c.rating, c.accent, &window);
    EXPECT_EQ(toast->accent(), c.color);
    std::vector<Glyph> glyphs;
    for (const auto *child : toast->findChildren<QWidget *>()) {
        const auto *icon = dynamic_cast<const components::LirvaIcon *>(child);
        // The search returns every descendant widget, so labels or containers are skipped here and
        // only icons reach the list.
        if (icon == nullptr) {
            continue;
        }
        glyphs.push_back(icon->glyph());
        if (icon->glyph() == c.rated || icon->glyph() == c.artist) {
            EXPECT_EQ(icon->color(), c.color);
        }
    }
    // Comparing the whole list pins order and count, and also proves that both coloured marks were
    // found. Without it, the colour check above would pass silently if a mark were absent.
    EXPECT_EQ(glyphs, (std::vector<Glyph>{Glyph::touchApp, c.rated, Glyph::person, c.artist}));
}

// Like and cleared expect the same glyphs, so only the colour tells them apart. The dislike and
// cleared colours come from a default-built theme, matching the one in the test body, and so
// follow palette changes; the like colour is a fixed literal. Each name becomes a test suffix, so
// it must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Ratings, RatingHintToastCases,
    ::testing::Values(HintCase{"like", 1, RatingHintToast::Accent::like, QColor(0xFF, 0x4D, 0x8D),
                               Glyph::favorite, Glyph::followArtist},
                      HintCase{"dislike", -1, RatingHintToast::Accent::dislike,
                               ui::theme::CustomTheme().theme().colors.onSurface,
                               Glyph::thumbDownFill, Glyph::unfollowArtist},
                      HintCase{"cleared", 0, RatingHintToast::Accent::neutral,
                               ui::theme::CustomTheme().theme().hint, Glyph::favorite,
                               Glyph::followArtist}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RatingHintToastTest, SitsCentredOverTheBottomOfItsWindowAndFollowsItsWidth) {
    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme;
    QWidget window;
    window.resize(1000, 600);
    auto *toast =
        new RatingHintToast({theme, scheduler}, 1, RatingHintToast::Accent::like, &window);
    // The window is never shown here, so the position is requested directly. With a toast 300
    // wide, x must be 350, since 1000 - 350 - 300 = 350; an odd width could not satisfy this exact
    // equality.
    toast->place();
    // As far from the left edge as from the right.
    EXPECT_EQ(toast->x(), 1000 - toast->x() - toast->width());
    EXPECT_LT(toast->width(), 400);
    // Together with the next check this keeps the toast within the lowest strip of the 600-high
    // window, at most 100 pixels tall.
    EXPECT_GT(toast->geometry().top(), 500);
    EXPECT_LE(toast->geometry().bottom(), 600);
}

// Two themes, two directions, two widths and two ratings give 16 images. Every pass builds fresh
// objects, so no state carries over between them.
TEST(RatingHintToastTest, Screenshots) {
    for (const auto brightness :
         {services::settings::Brightness::light, services::settings::Brightness::dark}) {
        for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const int width : {420, 1280}) {
                for (const int rating : {1, -1}) {
                    utils::VirtualScheduler scheduler;
                    ui::theme::CustomTheme theme(brightness);
                    QWidget window;
                    window.setLayoutDirection(direction);
                    window.setAutoFillBackground(true);
                    // The window takes its palette from the theme under test, so the backdrop
                    // matches the toast's brightness.
                    window.setPalette(theme.theme().palette());
                    window.resize(width, 240);
                    auto *toast =
                        new RatingHintToast({theme, scheduler}, rating,
                                            rating == 1 ? RatingHintToast::Accent::like
                                                        : RatingHintToast::Accent::dislike,
                                            &window);
                    window.show();
                    toast->place();
                    toast->show();
                    // Pending layout and paint events are handled before the capture.
                    QApplication::processEvents();
                    // Every loop variable appears in the name, so no image overwrites another:
                    // rating 1 at width 420, light, left to right gives
                    // now_playing/rating_hint_like_narrow_light_ltr. The 600 limit only picks the
                    // label.
                    const QString name =
                        QStringLiteral("now_playing/rating_hint_%1_%2_%3_%4")
                            .arg(rating == 1 ? QStringLiteral("like") : QStringLiteral("dislike"),
                                 width < 600 ? QStringLiteral("narrow") : QStringLiteral("wide"),
                                 brightness == services::settings::Brightness::light
                                     ? QStringLiteral("light")
                                     : QStringLiteral("dark"),
                                 direction == Qt::LeftToRight ? QStringLiteral("ltr")
                                                              : QStringLiteral("rtl"));
                    // An empty result counts as a failed save. The name identifies the
                    // combination, and the remaining ones still run.
                    EXPECT_FALSE(test::saveScreenshot(window, name).isEmpty())
                        << name.toStdString();
                }
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::now_playing
