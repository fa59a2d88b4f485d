/*
 * Runs the home page inside a real router and scaffold and checks its first-run tour, shortcuts,
 * song shelf and keyboard order, then saves pictures of it. HomeBed wires the parts together: the
 * registered route builds the page, whose callbacks read the bed's preferences, start the tour on
 * its scaffold and raise its counters. Timed work waits on a virtual scheduler, so a test can look
 * at the page before the tour starts and then move the clock by exact steps. Events of Qt itself
 * are handled separately, through processEvents.
 */
#include "app/screens/home/home_page.h"

#include "app/apple/common/resource_json.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/base/navigation/page_registry.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/gallery_pages/gallery_artwork.h"
#include "app/components/scaffold/adaptive_scaffold.h"
#include "app/components/scaffold/adaptive_side_navigation.h"
#include "app/components/scaffold/navigation_entry.h"
#include "app/components/scaffold/router_scaffold_binding.h"
#include "app/ui/theme/custom_theme.h"
#include "router/router_view.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

namespace lirva::app::screens::home {
namespace {

namespace nav = components::scaffold;

// The songs of the fake services' catalogue, their covers drawn in their
// own background colour without a network.
std::vector<apple::SongPtr> homePageCatalogueSongs() {
    const test::FakeServices resources;
    QFile file(QStringLiteral(":/fake_services/music_catalog.json"));
    // A resource that cannot be opened gives no songs; the width test asserts nine, so the loss
    // shows there.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const utils::Json catalogue = utils::Json::parse(file.readAll().toStdString());
    std::vector<apple::SongPtr> songs;
    // Each song is taken by value, so its cover can be rewritten without touching the parsed
    // catalogue. A missing "songs" key gives an empty array and so no songs.
    for (utils::Json map : catalogue.value("songs", utils::Json::array())) {
        utils::Json &artwork = map["attributes"]["artwork"];
        // Each album's cover in a hue of its own, as the fake services draw
        // it from the album's key.
        const QString url = QString::fromStdString(artwork.value("url", std::string()));
        // The second part between slashes: "a/b/c" gives "b". Songs that share this part share a
        // colour, as its hash picks the hue; the remainder by 360 keeps that within 0 to 359, so a
        // hash of 725 gives hue 5.
        const QString album = url.section(QLatin1Char('/'), 1, 1);
        const QColor colour = QColor::fromHsv(static_cast<int>(qHash(album) % 360), 150, 200);
        // Drawn for the tiles of wide and of narrow windows.
        (void)components::gallery_pages::galleryArtwork(colour, 128);
        artwork["url"] = components::gallery_pages::galleryArtwork(colour, 148).toStdString();
        songs.push_back(apple::Song::fromMap(map, {}));
    }
    return songs;
}

// Home in the app's frame as the app shows it: the real router, the
// scaffold, the first-run tour with "homeSc" unset.
struct HomeBed {
    // The order matters: the home route is registered first, then the view, the scaffold and their
    // binding are made, and only then does the router go to home. So the scaffold is already set
    // when the page asks for its tour. The callbacks hold a pointer to this bed, which therefore
    // must stay where it was built.
    HomeBed(ui::theme::Brightness brightness, int width, Qt::LayoutDirection direction,
            std::vector<apple::SongPtr> songs, std::function<QWidget *(QWidget *parent)> body = {})
        : theme(brightness)
        , registry(std::make_shared<base::navigation::PageRegistry>())
        , router(base::navigation::NavlvRouterDelegate::home(registry)) {
        // Leaves the stored value unset, so the page takes this for a first run.
        preferences.clearHomeSc();
        // Runs again for a further home page; the new page shares the bed's preferences and
        // counters with the one before it.
        registry->set(
            base::navigation::RouteId::home,
            [this, songs, body](const router::RouteState &) -> std::unique_ptr<QWidget> {
                HomePageDeps deps;
                deps.body = body;
                nav::MenuEnvironment env;
                env.push = [this](const QUrl &uri) { router->push(uri); };
                const nav::MenuTable table = nav::NavigationMenu::menus(env);
                // These are keys of the menu table, and the order here is the order of the
                // shortcuts. Each must be in the table, as the found entry is dereferenced at
                // once.
                for (const char *key :
                     {"love", "/recent", "/library", "/top_playlist", "/shareLinks", "/search"}) {
                    deps.shortcuts.push_back(
                        *nav::NavigationMenu::find(table, QString::fromLatin1(key)));
                }
                deps.recentSongs = [songs]() { return songs; };
                deps.tourShown = [this]() { return preferences.homeSc(); };
                deps.startTour = [this]() {
                    // The counter rises only when there is a scaffold to start the tour on, so it
                    // counts starts that really reached it.
                    if (scaffold != nullptr) {
                        scaffold->startNavigationTour();
                        ++tourStarts;
                    }
                };
                deps.setTourShown = [this]() { preferences.setHomeSc(true); };
                deps.firstShown = [this]() { ++firstShown; };
                deps.started = [this]() { ++started; };
                return std::make_unique<HomePage>(ui::UiContext{theme, scheduler}, std::move(deps));
            });
        window.setLayoutDirection(direction);
        window.setPalette(theme.theme().palette());
        window.setFont(theme.theme().font(theme.theme().text.bodyMedium));
        nav::MenuEnvironment menu;
        menu.push = [this](const QUrl &uri) { router->push(uri); };
        view = new router::RouterView(*router);
        scaffold = new nav::AdaptiveScaffold(ui::UiContext{theme, scheduler}, preferences, menu,
                                             nav::AppBarEnvironment{}, view,
                                             nav::AdaptiveScaffold::Options{}, &window);
        new nav::RouterScaffoldBinding(*scaffold, *router, view);
        router->replace(base::navigation::HomeNavigate::getUri());
        window.resize(width, 760);
        // The window has no layout here, so the scaffold is given the window's size by hand.
        scaffold->setGeometry(0, 0, width, 760);
        window.show();
        // Handles Qt's pending events, but not the virtual scheduler's work; the tour has not
        // started when the constructor returns.
        QApplication::processEvents();
    }

    [[nodiscard]] HomePage *page() const { return window.findChild<HomePage *>(); }

    // Members are destroyed in reverse order, so the window and its widgets go before the router,
    // the preferences, the scheduler and the theme they use. The view and scaffold pointers below
    // own nothing.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    nav::MemoryNavigationPreferences preferences;
    std::shared_ptr<base::navigation::PageRegistry> registry;
    std::shared_ptr<base::navigation::NavlvRouterDelegate> router;
    QWidget window;
    router::RouterView *view = nullptr;
    nav::AdaptiveScaffold *scaffold = nullptr;
    int tourStarts = 0;
    int firstShown = 0;
    int started = 0;
};

// The dark theme, width 599 and "_tour" give "home/home_dark_599_tour"; an empty suffix leaves the
// name ending in the width.
QString homeShotName(ui::theme::Brightness brightness, int width, const char *suffix) {
    return QStringLiteral("home/home_%1_%2%3")
        .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                       : QStringLiteral("light"))
        .arg(width)
        .arg(QString::fromLatin1(suffix));
}

TEST(HomePageTest, TheTourStartsAfterTheFirstFrameAndAgainASecondLaterThenIsStored) {
    // The tour points at the page pill of a narrow window.
    HomeBed bed(ui::theme::Brightness::light, 599, Qt::LeftToRight, {});
    ASSERT_NE(bed.page(), nullptr);
    EXPECT_EQ(bed.firstShown, 1);
    EXPECT_EQ(bed.started, 1);
    EXPECT_EQ(bed.tourStarts, 0);
    // Runs what is due now without moving the clock on, which gives the first start.
    bed.scheduler.runPending();
    EXPECT_EQ(bed.tourStarts, 1);
    EXPECT_NE(bed.scaffold->navigationTour(), nullptr);
    // The first start does not store the tour as shown; that comes with the second one.
    EXPECT_EQ(bed.preferences.homeSc(), std::nullopt);
    // 999 ms and then 1 ms pin the second start to exactly 1000 ms: one tick earlier the count is
    // still 1.
    bed.scheduler.advance(999);
    EXPECT_EQ(bed.tourStarts, 1);
    bed.scheduler.advance(1);
    EXPECT_EQ(bed.tourStarts, 2);
    EXPECT_EQ(bed.preferences.homeSc(), true);
}

TEST(HomePageTest, NoTourOnceItWasShownAndShortcutsOpenTheirRoutes) {
    HomeBed bed(ui::theme::Brightness::light, 599, Qt::LeftToRight, {});
    bed.scheduler.advance(1000);
    // Both starts belong to the first page: one at once and one after a second.
    EXPECT_EQ(bed.tourStarts, 2);
    bed.scaffold->navigationTour()->close();
    // A second home page (pushed again) starts no tour: it was shown.
    base::navigation::HomeNavigate::open(*bed.router);
    QApplication::processEvents();
    // Longer than the second the repeated start takes, so a tour of the new page would be counted
    // by now. The started counter reaching 2 proves that a second page was really made.
    bed.scheduler.advance(2000);
    EXPECT_EQ(bed.tourStarts, 2);
    EXPECT_EQ(bed.started, 2);
    // A shortcut's object name is "home_shortcut_" followed by its menu key.
    auto *love = bed.window.findChild<QWidget *>(QStringLiteral("home_shortcut_love"));
    ASSERT_NE(love, nullptr);
    auto *surface = qobject_cast<components::AppleInteractiveSurface *>(love);
    ASSERT_NE(surface, nullptr);
    surface->accessiblePress();
    // The last entry is the page on top of the router's stack, here the one the shortcut opened.
    EXPECT_EQ(bed.router->buildPage().back().name, QStringLiteral("RatingPage"));
}

TEST(HomePageTest, ShortcutColumnsAndTheShelfFollowTheWidth) {
    const std::vector<apple::SongPtr> songs = homePageCatalogueSongs();
    // Makes sure the catalogue was read; without songs the shelf checks below would fail for the
    // wrong reason.
    ASSERT_EQ(songs.size(), 9u);
    struct Case {
        int width;
        int columns;
    };
    // The widths are those of the whole window, side navigation included, not of the page alone.
    // The failing width is printed with the check.
    for (const Case c : {Case{420, 1}, Case{800, 2}, Case{1400, 3}}) {
        HomeBed bed(ui::theme::Brightness::light, c.width, Qt::LeftToRight, songs);
        EXPECT_EQ(bed.page()->shortcutColumns(), c.columns) << c.width;
        EXPECT_GT(bed.page()->shelfCount(), 0);
        // The shelf may show fewer songs than it was given, but not more than the nine of the
        // catalogue.
        EXPECT_LE(bed.page()->shelfCount(), 9);
    }
    HomeBed empty(ui::theme::Brightness::light, 1024, Qt::LeftToRight, {});
    EXPECT_EQ(empty.page()->shelfCount(), 0);
    EXPECT_TRUE(
        empty.window.findChild<QWidget *>(QStringLiteral("home_recent_empty"))->isVisible());
}

TEST(HomePageTest, TabReadsTheShortcutsThenTheShelvesLeftToRight) {
    // The recommendations below the shortcuts: their tiles made in another
    // order than they show, and one more once its shelf loaded.
    QWidget *shelf = nullptr;
    const auto body = [&shelf](QWidget *parent) {
        shelf = new QWidget(parent);
        auto *row = new QHBoxLayout(shelf);
        for (const char *name : {"shelf_c", "shelf_b", "shelf_a"}) {
            auto *tile = new QPushButton(QString::fromLatin1(name), shelf);
            tile->setObjectName(QString::fromLatin1(name));
            // Each tile goes in front of the earlier ones, so tiles made as c, b, a show as a, b,
            // c. Qt's default Tab order follows creation, so the test can tell it from the order
            // on screen.
            row->insertWidget(0, tile);
        }
        return shelf;
    };
    HomeBed bed(ui::theme::Brightness::light, 1200, Qt::LeftToRight, {}, body);
    // Widgets get the keyboard focus only in the active window, and the walk below reads the focus
    // widget after each key.
    QApplication::setActiveWindow(&bed.window);
    ASSERT_NE(shelf, nullptr);
    auto *later = new QPushButton(QStringLiteral("shelf_d"), shelf);
    later->setObjectName(QStringLiteral("shelf_d"));
    shelf->layout()->addWidget(later);
    // A child added to a parent that is already visible stays hidden until it is shown, and a
    // hidden widget takes no focus.
    later->show();
    // The page's own scroll area is no stop: a screen reader heard a
    // nameless frame there.
    EXPECT_EQ(bed.page()->findChild<QScrollArea *>()->focusPolicy(), Qt::NoFocus);

    QWidget *side = bed.scaffold->sideNavigation();
    ASSERT_NE(side, nullptr);
    // Starts at the last entry of the side navigation, so that the next Tab leaves it.
    bed.scaffold->sideNavigation()->entries().back()->setFocus(Qt::TabFocusReason);
    QStringList heard;
    // The walk ends when the focus comes back round to the side navigation; the limit of 40 stops
    // it if that never happens.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (side->isAncestorOf(focus)) {
            break;
        }
        heard << focus->objectName();
    }
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.front().toStdString(), "adaptive_navigation_resize_handle");
    QStringList page;
    // Keeps the shortcuts and tiles in the order they were reached; other stops, such as the
    // resize handle, are dropped from the comparison.
    for (const QString &name : heard) {
        if (name.startsWith(QStringLiteral("home_")) || name.startsWith(QStringLiteral("shelf_"))) {
            page << name;
        }
    }
    EXPECT_EQ(page.join(u' ').toStdString(),
              "home_shortcut_love home_shortcut_/recent home_shortcut_/library "
              "home_shortcut_/top_playlist home_shortcut_/shareLinks home_shortcut_/search "
              "shelf_a shelf_b shelf_c shelf_d");
}

TEST(HomePageScreenshotTest, HomeWithTheTourBothThemesNarrowWideAndRightToLeft) {
    const std::vector<apple::SongPtr> songs = homePageCatalogueSongs();
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        for (const int width : {599, 1024}) {
            {
                // Each bed lives in a block of its own, so its window is gone before the next is
                // built. A full second runs both starts of the tour, which is then open in the
                // picture.
                HomeBed bed(brightness, width, Qt::LeftToRight, songs);
                bed.scheduler.advance(1000);
                EXPECT_FALSE(
                    test::saveScreenshot(bed.window, homeShotName(brightness, width, "_tour"))
                        .isEmpty());
            }
            {
                HomeBed bed(brightness, width, Qt::LeftToRight, songs);
                // Set after the page was built but still in time, since the tour is not started
                // until the scheduler runs. The same second then passes without a tour.
                bed.preferences.setHomeSc(true);
                bed.scheduler.advance(1000);
                EXPECT_FALSE(test::saveScreenshot(bed.window, homeShotName(brightness, width, ""))
                                 .isEmpty());
            }
            {
                HomeBed bed(brightness, width, Qt::RightToLeft, songs);
                bed.preferences.setHomeSc(true);
                bed.scheduler.advance(1000);
                EXPECT_FALSE(
                    test::saveScreenshot(bed.window, homeShotName(brightness, width, "_rtl"))
                        .isEmpty());
            }
        }
        // One more picture for each theme, of the page without recent songs: 2 widths × 3 kinds +
        // 1 = 7 a theme, 14 in all.
        HomeBed empty(brightness, 1024, Qt::LeftToRight, {});
        empty.preferences.setHomeSc(true);
        empty.scheduler.advance(1000);
        EXPECT_FALSE(
            test::saveScreenshot(empty.window, homeShotName(brightness, 1024, "_empty")).isEmpty());
    }
}

} // namespace
} // namespace lirva::app::screens::home
