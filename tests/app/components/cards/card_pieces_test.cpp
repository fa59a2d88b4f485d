/*
 * Builds the small widgets behind song rows, curator lines, search states and station cards, then
 * checks what each shows and when it is absent. Widgets are made straight from model values and
 * read back by type and object name, so those names are part of what is held fixed. Anything that
 * moves with time runs on a virtual scheduler that the test advances by hand. Station playback
 * goes through a fake that records requests, while refusals are read from a snack bar messenger
 * that has to be installed before the call and removed afterwards.
 */
#include "app/apple/song/song.h"
#include "app/apple/song/song_attributes.h"
#include "app/apple/station/station.h"
#include "app/components/cards/empty_views.h"
#include "app/components/cards/marquee.h"
#include "app/components/cards/resource_lines.h"
#include "app/components/cards/song_lines.h"
#include "app/components/cards/station_card.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/state_panels.h"
#include "app/ui/animation_clock.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::components::cards {
namespace {

using ui::theme::Brightness;
using ui::theme::CustomTheme;

// Attributes and play parameters are both present, which gives the tests a song that is not
// greyed. The release date is left to the caller because its presence decides whether a row gets a
// date widget, and an empty optional stays empty instead of turning into an empty string.
apple::Song cardPiecesPlayableSong(std::optional<QString> release) {
    apple::Song song;
    song.id = QStringLiteral("s1");
    song.userStoreFront = QStringLiteral("us");
    song.currentStoreFront = QStringLiteral("us");
    song.attributes.emplace();
    song.attributes->name = QStringLiteral("Northern Lights");
    song.attributes->artistName = QStringLiteral("Aurora Band");
    song.attributes->albumName = QStringLiteral("Skies");
    song.attributes->durationInMillis = 201000;
    song.attributes->playParams.emplace();
    song.attributes->releaseDate = std::move(release);
    return song;
}

TEST(SongNameRules, APlaceholderShowsItsIsrcTrimmedAndUpperCasedGreyed) {
    CustomTheme theme;
    const std::shared_ptr<apple::Song> song =
        apple::Song::placeholder(QStringLiteral(" usabc2400001 "));
    std::unique_ptr<SongName> name(SongName::fromSong(theme, *song));
    EXPECT_EQ(name->fullText(), QStringLiteral("USABC2400001"));
    EXPECT_TRUE(name->greyed());
    EXPECT_EQ(name->palette().color(QPalette::WindowText), theme.theme().disabled);
    EXPECT_EQ(name->font().weight(), QFont::Bold);
}

TEST(SongNameRules, APlayableSongIsNotGreyedAndElidesWhenNarrow) {
    CustomTheme theme;
    std::unique_ptr<SongName> name(SongName::fromSong(theme, cardPiecesPlayableSong({})));
    EXPECT_FALSE(name->greyed());
    // Qt delivers a resize event at once to a visible widget but holds it back for a hidden one,
    // so the label is shown before its width changes.
    name->show();
    name->resize(30, name->sizeHint().height());
    EXPECT_TRUE(name->isElided());
    EXPECT_EQ(name->accessibleName(), QStringLiteral("Northern Lights"));
    name->resize(name->sizeHint());
    EXPECT_FALSE(name->isElided());
}

TEST(SongNameRules, StartsAtTheLeadingEdgeInEitherDirection) {
    CustomTheme theme;
    SongName name(theme, QStringLiteral("Northern Lights"));
    EXPECT_TRUE(name.alignment() & Qt::AlignLeft);
    name.setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(name.alignment() & Qt::AlignRight);
    // Qt mirrors left and right alignment in a right-to-left widget unless AlignAbsolute is set.
    // Without the flag, the AlignRight checked above would be drawn at the left edge.
    EXPECT_TRUE(name.alignment() & Qt::AlignAbsolute);
}

struct DuplicateCase {
    int count;
    const char *badge; // nullptr: no badge
};

// The counts sit on both sides of the rule: 1 must create no badge widget at all, not a blank one,
// while 2 gives the multiplication sign followed by 2.
TEST(SongDescriptionRules, ShowsTheDuplicateBadgeOnlyAboveOne) {
    CustomTheme theme;
    const DuplicateCase cases[] = {{1, nullptr},
                                   {2, "\u00D7"
                                       "2"},
                                   {3, "\u00D7"
                                       "3"}};
    for (const DuplicateCase &c : cases) {
        SongDescription row(theme, cardPiecesPlayableSong({}), 62, c.count);
        auto *badge = row.findChild<DuplicateCountBadge *>(QStringLiteral("song_duplicate_count"));
        if (c.badge == nullptr) {
            EXPECT_EQ(badge, nullptr) << c.count;
        } else {
            ASSERT_NE(badge, nullptr) << c.count;
            EXPECT_EQ(badge->text(), QString::fromUtf8(c.badge));
        }
    }
}

TEST(SongDescriptionRules, AReleaseDateOnlyWhenTheSongHasOne) {
    CustomTheme theme;
    SongDescription without(theme, cardPiecesPlayableSong({}), 62);
    EXPECT_EQ(without.findChild<ReleaseDate *>(), nullptr);
    SongDescription with(theme, cardPiecesPlayableSong(QStringLiteral("2021-03-04")), 62);
    auto *date = with.findChild<ReleaseDate *>(QStringLiteral("release_date"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->palette().color(QPalette::WindowText), theme.theme().hint);
    EXPECT_EQ(with.findChild<AlbumName *>(QStringLiteral("album_name"))->fullText(),
              QStringLiteral("Skies"));
}

// An empty base means that haloBase returns no colour, which is not the same as returning a dark
// one. It is expected just where both flags are false.
struct ExplicitHaloCase {
    bool dark;
    bool onImage;
    std::optional<QColor> base;
};

TEST(ExplicitContentRules, HaloIsWhiteOnDarkThemesAndImagesElseDark) {
    const ExplicitHaloCase cases[] = {{false, false, std::nullopt},
                                      {true, false, QColor(Qt::white)},
                                      {false, true, QColor(Qt::white)},
                                      {true, true, QColor(Qt::white)}};
    for (const ExplicitHaloCase &c : cases) {
        EXPECT_EQ(ExplicitContent::haloBase(c.dark, c.onImage), c.base) << c.dark << c.onImage;
    }
}

TEST(ExplicitContentRules, NothingWithoutTheFlagElseAnImageNamedExplicitLyrics) {
    CustomTheme theme;
    EXPECT_EQ(ExplicitContent::make(theme, false, false), nullptr);
    std::unique_ptr<ExplicitContent> mark(ExplicitContent::make(theme, true, false));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->objectName(), QStringLiteral("explicit_content_icon"));
    EXPECT_EQ(mark->sizeHint(), QSize(24, 24));
    EXPECT_EQ(mark->toolTip(), QStringLiteral("Explicit lyrics"));
    // Qt keeps the interface in its own cache and owns it, so the test must not delete it. It is
    // valid only while the widget lives.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(mark.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Graphic);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Explicit lyrics"));
}

TEST(ResourceLineRules, CuratorNameIsWhiteOnTwoLinesAtMostOnTheShadowBox) {
    CustomTheme theme;
    EXPECT_EQ(CuratorName::make(theme, std::nullopt, nullptr), nullptr);
    // The name is long enough to overflow two lines at a width of 80, so the count of 2 below
    // shows the cap at work and not the natural length of the text.
    std::unique_ptr<ShadowedText> curator(CuratorName::make(
        theme, QStringLiteral("A curator whose name is long enough to need many lines of text"),
        nullptr));
    EXPECT_EQ(curator->color(), QColor(Qt::white));
    EXPECT_TRUE(curator->hasShadowBox());
    EXPECT_EQ(curator->lineCount(80), 2);
    std::unique_ptr<ShadowedText> plain(
        Description::make(theme, QStringLiteral("Line"), nullptr, QColor(Qt::red), false));
    EXPECT_FALSE(plain->hasShadowBox());
    EXPECT_EQ(plain->color(), QColor(Qt::red));
}

TEST(MarqueeRules, ScrollsLeftAt30PixelsASecondOnlyWhenTheTextDoesNotFit) {
    CustomTheme theme;
    // Virtual time makes the offsets predictable: at 30 pixels a second, 1000 ms give 30 and
    // another 500 ms give 45. The clock is declared after its scheduler and before the marquee
    // that listens to it, so destruction in reverse order removes the listener first.
    utils::VirtualScheduler scheduler;
    ui::AnimationClock clock(scheduler);
    const QFont font = theme.theme().font(theme.text().bodyMedium);
    MarqueeTestable marquee(QStringLiteral("A title far too long for the space it gets here"), font,
                            theme.colors().onSurface, nullptr, &clock);
    // At its size hint the text fits, so showing the marquee must neither start the scroll nor
    // register a listener with the clock.
    marquee.resize(marquee.sizeHint());
    marquee.show();
    EXPECT_FALSE(marquee.isScrolling());
    EXPECT_EQ(clock.listeners(), 0);
    marquee.resize(60, marquee.height());
    EXPECT_TRUE(marquee.isScrolling());
    EXPECT_EQ(clock.listeners(), 1);
    scheduler.advance(1000);
    EXPECT_NEAR(marquee.offset(), 30, 1e-9);
    scheduler.advance(500);
    EXPECT_NEAR(marquee.offset(), 45, 1e-9);
    EXPECT_EQ(marquee.layoutDirection(), Qt::LeftToRight);
    // Hiding has to unregister although the text still does not fit; otherwise the clock would go
    // on driving a widget that is not on screen.
    marquee.hide();
    EXPECT_EQ(clock.listeners(), 0);
}

TEST(EmptySearchResultsRules, IdleWithoutAQueryElseNoResultsQuotingIt) {
    CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    EmptySearchResults idle(ui, QString());
    EXPECT_NE(idle.findChild<QWidget *>(QStringLiteral("search_idle_state")), nullptr);
    EXPECT_EQ(idle.findChild<QWidget *>(QStringLiteral("search_no_results_state")), nullptr);
    EmptySearchResults none(ui, QStringLiteral("abba"));
    auto *panel = none.findChild<ModernStatePanel *>(QStringLiteral("search_no_results_state"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(
        panel->messageLabel()->text(),
        QStringLiteral("Nothing found for \u2018abba\u2019.\nTry a different song, artist, or "
                       "keyword."));
}

// Every line of an empty list's text is inside its panel, whatever the
// width: a long text wraps onto as many lines as the panel's width needs,
// and the panel is as tall as they are.
class EmptyPanelWidth : public ::testing::TestWithParam<int> {};

TEST_P(EmptyPanelWidth, EveryWrappedLineOfTheTextIsInsideThePanel) {
    CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    Empty empty(ui,
                QStringLiteral("No updates yet. Add songs and artists to your favorites to get "
                               "recommendations here."),
                Glyph::queueMusic);
    empty.resize(GetParam(), 640);
    empty.show();
    // Layout requests are posted events, so the loop has to run before the geometry read below is
    // the final one.
    QCoreApplication::processEvents();
    auto *panel = empty.findChild<ModernStatePanel *>();
    ASSERT_NE(panel, nullptr);
    auto *title = panel->findChild<QLabel *>();
    ASSERT_NE(title, nullptr);
    // More than one line at these widths, so a panel cut at one line shows.
    EXPECT_GT(title->heightForWidth(title->width()), QFontMetrics(title->font()).height() * 3 / 2);
    EXPECT_GE(title->height(), title->heightForWidth(title->width()));
    EXPECT_LE(title->geometry().bottom(), panel->rect().bottom());
    // The panel stops growing at 560 pixels. A view 1280 wide therefore keeps at least 720 pixels
    // beside it, while at 320 the view itself is the limit and the next two checks catch a panel
    // that sticks out.
    EXPECT_LE(panel->width(), 560);
    EXPECT_LE(panel->geometry().right(), empty.width());
    EXPECT_GE(panel->geometry().left(), 0);
}

INSTANTIATE_TEST_SUITE_P(Widths, EmptyPanelWidth, ::testing::Values(320, 599, 1024, 1280));

TEST(ErrorControlRules, ReportsTheFailureEachTimeAndShowsTheFixedText) {
    CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    int reports = 0;
    const auto report = [&reports](std::exception_ptr failure) {
        ++reports;
        EXPECT_NE(failure, nullptr);
    };
    const std::exception_ptr failure = std::make_exception_ptr(std::runtime_error("build"));
    ErrorControl first(ui, failure, report);
    ErrorControl second(ui, failure, report, QStringLiteral("album_page_error"));
    // Nothing has been shown and no event loop has run, so the reports come from the constructors.
    // Both views got the same failure, and a count of 2 shows that repeats are not merged.
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(second.objectName(), QStringLiteral("album_page_error"));
    EXPECT_EQ(first.findChild<QLabel *>()->text(),
              QStringLiteral("Something went wrong. Please try again."));
    // A report that fails itself leaves the error view standing.
    ErrorControl sturdy(ui, failure, [](std::exception_ptr) { throw std::runtime_error("x"); });
    // Getting here already shows that the exception did not leave the constructor; the label shows
    // that the view was still built.
    EXPECT_NE(sturdy.findChild<QLabel *>(), nullptr);
}

// Plays the part of the playback side: a test sets restriction to choose the answer, then reads
// played and opened to see what was asked for. Requests are copied into played, so they can be
// inspected after playStation has returned.
class CardPiecesFakeStationPlayback final : public StationPlayback {
public:
    StationRestriction restriction = StationRestriction::none;
    std::vector<StationPlayRequest> played;
    int opened = 0;

    StationRestriction stationRestriction() override { return restriction; }
    QString selectedStorefront() override { return QStringLiteral("us"); }
    QString musicWebHost() override { return QStringLiteral("music.example.com"); }
    void playStation(const StationPlayRequest &request) override { played.push_back(request); }
    void openNowPlaying() override { ++opened; }
};

apple::Station cardPiecesStation(std::optional<QString> id, std::optional<QString> href) {
    apple::Station station;
    station.id = std::move(id);
    station.href = std::move(href);
    station.attributes.emplace();
    station.attributes->name = QStringLiteral("Chill Radio");
    return station;
}

struct StationPlayCase {
    const char *name;
    std::optional<QString> href;
    const char *storefront;
    const char *url;
};

TEST(StationPlayRules, PlaysInTheStationsOwnStorefrontElseTheSelectedOne) {
    // The first row takes de from the segment after catalog in the href. The second has no href,
    // so the storefront selected in the fake, us, is used. In both rows the chosen storefront is
    // also the first path segment of the link.
    const StationPlayCase cases[] = {
        {"catalogue href", QStringLiteral("/v1/catalog/de/stations/ra.1"), "de",
         "https://music.example.com/de/station/ra.1"},
        {"no href", std::nullopt, "us", "https://music.example.com/us/station/ra.1"},
    };
    for (const StationPlayCase &c : cases) {
        CardPiecesFakeStationPlayback playback;
        EXPECT_EQ(playStation(cardPiecesStation(QStringLiteral("ra.1"), c.href), playback),
                  StationRestriction::none);
        ASSERT_EQ(playback.played.size(), 1u) << c.name;
        EXPECT_EQ(playback.played[0].storefront, QString::fromLatin1(c.storefront)) << c.name;
        EXPECT_EQ(playback.played[0].url, QUrl(QString::fromLatin1(c.url))) << c.name;
        EXPECT_EQ(playback.played[0].title, QStringLiteral("Chill Radio"));
        EXPECT_TRUE(playback.played[0].play);
        EXPECT_EQ(playback.opened, 1);
    }
}

struct StationRestrictedCase {
    StationRestriction restriction;
    const char *message;
};

TEST(StationPlayRules, ARestrictedStationShowsWhyAndSendsNothing) {
    CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    QWidget window;
    window.resize(600, 400);
    SnackBarMessenger messenger(ui, &window);
    // playStation is given no messenger, so its message travels through the one installed here,
    // which has to be in place before the first call.
    CustomSnackBar::install(&messenger);
    const StationRestrictedCase cases[] = {
        {StationRestriction::sharedSession,
         "Radio and similar songs aren\u2019t available while listening together. Leave shared "
         "listening to use them."},
        {StationRestriction::remoteControl,
         "To listen to radio or similar songs, switch playback to this device."},
    };
    for (const StationRestrictedCase &c : cases) {
        CardPiecesFakeStationPlayback playback;
        playback.restriction = c.restriction;
        EXPECT_EQ(playStation(cardPiecesStation(QStringLiteral("ra.1"), {}), playback),
                  c.restriction);
        EXPECT_TRUE(playback.played.empty());
        EXPECT_EQ(playback.opened, 0);
        // No time passes on the scheduler between the cases, so the second message has to become
        // the current one without waiting for the first bar to run out.
        ASSERT_NE(messenger.current(), nullptr);
        QStringList texts;
        for (const QLabel *label : messenger.current()->findChildren<QLabel *>()) {
            texts << label->text();
        }
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.message))) << texts.join(u'|').toStdString();
    }
    // The installed pointer refers to a local object. It is cleared before messenger goes out of
    // scope, or later code could reach a destroyed messenger through it.
    CustomSnackBar::install(nullptr);
}

TEST(StationCardRules, ATapPlaysAndATileWithoutIdIsNotTappable) {
    CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    CardPiecesFakeStationPlayback playback;
    StationCard card(ui, cardPiecesStation(QStringLiteral("ra.7"), {}), 120, &playback);
    EXPECT_EQ(card.objectName(), QStringLiteral("station_card_ra.7"));
    EXPECT_TRUE(card.isTappable());
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&card);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Play: Chill Radio"));
    EXPECT_EQ(node->role(), QAccessible::Button);
    card.resize(card.sizeHint());
    card.show();
    // QTest sends the press and the release straight to the widget, so the request is already
    // recorded when the next line looks.
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.rect().center());
    ASSERT_EQ(playback.played.size(), 1u);
    EXPECT_EQ(playback.played[0].id, QStringLiteral("ra.7"));

    // This id is present but empty, and it has to count as no id. The playback object is passed as
    // before, so it is not what makes the tile inert.
    StationCard idless(ui, cardPiecesStation(QString(), {}), 120, &playback);
    EXPECT_FALSE(idless.isTappable());
    EXPECT_EQ(StationCard::titleOf(cardPiecesStation(QStringLiteral("ra.9"), {})),
              QStringLiteral("Chill Radio"));
}

} // namespace
} // namespace lirva::app::components::cards
