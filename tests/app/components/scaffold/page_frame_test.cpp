#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/base/navigation/page_registry.h"
#include "app/components/icon_buttons.h"
#include "app/components/scaffold/adaptive_scaffold.h"
#include "app/components/scaffold/custom_app_bar.h"
#include "app/components/scaffold/navigation_drawer.h"
#include "app/components/scaffold/navigation_entry.h"
#include "app/components/scaffold/router_scaffold_binding.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "router/router_view.h"
#include "tests/support/held_keys.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

namespace lirva::app::components::scaffold {
namespace {

using base::navigation::RouteId;

// A view of a fixed size, found by its key.
QWidget *pageFrameView(const QString &key, QWidget *parent, QSize size = {44, 44}) {
    auto *view = new QWidget(parent);
    view->setObjectName(key);
    view->setFixedSize(size);
    return view;
}

// A bar in place of the standard one that records how it was asked for.
struct CustomBarLog {
    QList<bool> showDrawer;
    std::function<void()> openDrawer;
};

// The frame with the router inside; pages of some routes carry frames.
struct PageFrameBed {
    explicit PageFrameBed(int width)
        : registry(std::make_shared<base::navigation::PageRegistry>())
        , home(base::navigation::NavlvRouterDelegate::home(registry)) {
        MenuEnvironment menu;
        menu.push = [this](const QUrl &uri) { home->push(uri); };
        view = new router::RouterView(*home);
        scaffold =
            new AdaptiveScaffold(ui::UiContext{theme, scheduler}, preferences, menu,
                                 AppBarEnvironment{}, view, AdaptiveScaffold::Options{}, &window);
        new RouterScaffoldBinding(*scaffold, *home, view);
        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("stub_play_control"));
        bar->setMinimumHeight(64);
        scaffold->playControlSlot()->setPlayControl(bar);
        resize(width);
        window.show();
    }

    void resize(int width) {
        window.resize(width, 700);
        scaffold->setGeometry(0, 0, width, 700);
        QApplication::processEvents();
    }

    // The route's page: a plain widget carrying `frame`.
    void framePage(RouteId route, ui::PageFrame frame) {
        registry->set(route, [frame](const router::RouteState &) {
            auto page = std::make_unique<QWidget>();
            ui::PageFrame::attach(*page, frame);
            return page;
        });
    }

    QStringList actionKeys() const {
        QStringList keys;
        for (const QWidget *action : scaffold->appBar()->actions()) {
            keys << action->objectName();
        }
        return keys;
    }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    MemoryNavigationPreferences preferences;
    std::shared_ptr<base::navigation::PageRegistry> registry;
    std::shared_ptr<base::navigation::NavlvRouterDelegate> home;
    QWidget window;
    router::RouterView *view = nullptr;
    AdaptiveScaffold *scaffold = nullptr;
};

TEST(PageFrameTest, APagesOwnActionsComeFirstWhileItIsOnTopAndReturnWithIt) {
    PageFrameBed bed(1200);
    ui::PageFrame frame;
    frame.appBarActions = [](QWidget *parent) {
        return std::vector<QWidget *>{pageFrameView(QStringLiteral("filter_action"), parent),
                                      pageFrameView(QStringLiteral("sort_action"), parent)};
    };
    bed.framePage(RouteId::feed, frame);
    base::navigation::FeedNavigate::open(*bed.home);
    EXPECT_EQ(
        bed.actionKeys(),
        (QStringList{QStringLiteral("filter_action"), QStringLiteral("sort_action"),
                     QStringLiteral("Notifications_button"), QStringLiteral("settings_button")}));
    base::navigation::SearchNavigate::open(*bed.home);
    EXPECT_EQ(bed.actionKeys(), (QStringList{QStringLiteral("Notifications_button"),
                                             QStringLiteral("settings_button")}));
    bed.home->pop();
    EXPECT_EQ(bed.actionKeys().first(), QStringLiteral("filter_action"));
    EXPECT_EQ(bed.actionKeys().size(), 4);
}

TEST(PageFrameTest, ACustomBarReplacesTheStandardOneAndHearsWhetherItOpensTheDrawer) {
    PageFrameBed bed(1200);
    auto log = std::make_shared<CustomBarLog>();
    ui::PageFrame frame;
    frame.customAppBarBuilder = [log](bool showDrawer, std::function<void()> openDrawer,
                                      QWidget *parent) -> QWidget * {
        log->showDrawer << showDrawer;
        log->openDrawer = std::move(openDrawer);
        return pageFrameView(QStringLiteral("own_bar"), parent, {200, 56});
    };
    bed.framePage(RouteId::feed, frame);
    base::navigation::FeedNavigate::open(*bed.home);
    auto *own = bed.scaffold->customAppBar();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->objectName(), QStringLiteral("own_bar"));
    EXPECT_TRUE(own->isVisible());
    EXPECT_FALSE(bed.scaffold->appBar()->isVisible());
    EXPECT_EQ(own->y(), 0);
    EXPECT_EQ(log->showDrawer.last(), false);
    // Narrow: the bar is built again, now as the way into the drawer, and
    // the page still marks its destination, so the drawer opens.
    bed.resize(599);
    EXPECT_EQ(log->showDrawer.last(), true);
    ASSERT_TRUE(log->openDrawer);
    log->openDrawer();
    EXPECT_NE(bed.scaffold->drawer(), nullptr);
}

TEST(PageFrameTest, ACustomBuilderThatGivesNothingKeepsTheStandardBar) {
    PageFrameBed bed(1200);
    ui::PageFrame frame;
    frame.customAppBarBuilder = [](bool, std::function<void()>, QWidget *) -> QWidget * {
        return nullptr;
    };
    bed.framePage(RouteId::feed, frame);
    base::navigation::FeedNavigate::open(*bed.home);
    EXPECT_EQ(bed.scaffold->customAppBar(), nullptr);
    EXPECT_TRUE(bed.scaffold->appBar()->isVisible());
}

TEST(PageFrameTest, ACustomBarWithoutADestinationMarksNothingAndHasNoDrawer) {
    PageFrameBed bed(599);
    ui::PageFrame frame;
    frame.customAppBarBuilder = [](bool, std::function<void()>, QWidget *parent) {
        return pageFrameView(QStringLiteral("own_bar"), parent, {200, 56});
    };
    // The update page has no entry in the menu.
    bed.framePage(RouteId::update, frame);
    base::navigation::UpdateNavigate::open(*bed.home, QStringLiteral("Please update"));
    EXPECT_EQ(bed.scaffold->selectedIndex(), -1);
    EXPECT_FALSE(bed.scaffold->drawerAvailable());
    bed.scaffold->openDrawer();
    EXPECT_EQ(bed.scaffold->drawer(), nullptr);
}

// A page's own bar is made when the page shows, after the content it heads:
// a screen reader still meets the bar (Back, the title) first.
TEST(PageFrameTest, AScreenReaderReadsAPagesOwnBarBeforeItsContent) {
    PageFrameBed bed(1200);
    ui::PageFrame frame;
    frame.customAppBarBuilder = [](bool, std::function<void()>, QWidget *parent) {
        return pageFrameView(QStringLiteral("own_bar"), parent, {200, 56});
    };
    bed.framePage(RouteId::feed, frame);
    base::navigation::FeedNavigate::open(*bed.home);
    ASSERT_NE(bed.scaffold->customAppBar(), nullptr);
    QAccessibleInterface *page =
        QAccessible::queryAccessibleInterface(bed.scaffold->pageScaffold());
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->childCount(), 2);
    EXPECT_EQ(page->child(0)->object(), bed.scaffold->customAppBar());
    EXPECT_EQ(page->indexOfChild(page->child(0)), 0);
    EXPECT_EQ(page->child(page->childCount() - 1)->object(), bed.scaffold->bodyTransition());
}

TEST(PageFrameTest, WithoutAnAppBarThereIsNoBarAndNoDrawer) {
    PageFrameBed bed(599);
    ui::PageFrame frame;
    frame.showAppBar = false;
    frame.customAppBarBuilder = [](bool, std::function<void()>, QWidget *parent) {
        return pageFrameView(QStringLiteral("own_bar"), parent);
    };
    bed.framePage(RouteId::feed, frame);
    base::navigation::FeedNavigate::open(*bed.home);
    QApplication::processEvents();
    EXPECT_FALSE(bed.scaffold->appBar()->isVisible());
    EXPECT_EQ(bed.scaffold->customAppBar(), nullptr);
    EXPECT_EQ(bed.scaffold->bodyTransition()->y(), 0);
    bed.scaffold->openDrawer();
    EXPECT_EQ(bed.scaffold->drawer(), nullptr);
    // The next page has its bar again.
    base::navigation::SearchNavigate::open(*bed.home);
    EXPECT_TRUE(bed.scaffold->appBar()->isVisible());
}

TEST(PageFrameTest, WithoutThePlayControlThereIsNoMiniPlayerInAnyMode) {
    PageFrameBed bed(1200);
    ui::PageFrame frame;
    frame.showPlayControl = false;
    bed.framePage(RouteId::currentPlay, frame);
    base::navigation::FeedNavigate::open(*bed.home);
    EXPECT_TRUE(bed.scaffold->playControlSlot()->isVisible());
    EXPECT_EQ(bed.scaffold->contentSlot()->height(), 700 - 64);
    base::navigation::CurrentPlayNavigate::open(*bed.home);
    for (const int width : {599, 800, 1200}) {
        bed.resize(width);
        EXPECT_FALSE(bed.scaffold->playControlSlot()->isVisible()) << width;
        EXPECT_EQ(bed.scaffold->contentSlot()->height(), 700) << width;
    }
    bed.home->pop();
    EXPECT_TRUE(bed.scaffold->playControlSlot()->isVisible());
}

TEST(PageFrameTest, WithoutTheInsetThePageTouchesTheSideBarAndTheTitleMovesIn) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        PageFrameBed bed(1200);
        bed.window.setLayoutDirection(direction);
        ui::PageFrame frame;
        frame.insetExpandedContent = false;
        bed.framePage(RouteId::feed, frame);
        base::navigation::SearchNavigate::open(*bed.home);
        QApplication::processEvents();
        QWidget *page = bed.scaffold->pageScaffold();
        const auto leadingGap = [&bed, direction](const QWidget *w) {
            const QRect box(w->mapTo(bed.scaffold, QPoint(0, 0)), w->size());
            return direction == Qt::LeftToRight ? box.left() - 240 : 1200 - 240 - 1 - box.right();
        };
        EXPECT_EQ(leadingGap(page), 16);
        const auto titleGap = [&bed, direction]() {
            CustomAppBar *bar = bed.scaffold->appBar();
            // The row's first view: Back on a pushed page, else the title.
            const QWidget *first = bar->findChild<QWidget *>(QStringLiteral("app_bar_back"));
            if (first == nullptr) {
                first = bar->findChild<QWidget *>(QStringLiteral("text_menu_") +
                                                  bed.scaffold->destination()->key);
            }
            const QRect box(first->mapTo(bar, QPoint(0, 0)), first->size());
            return direction == Qt::LeftToRight ? box.left() : bar->width() - 1 - box.right();
        };
        EXPECT_EQ(titleGap(), 8);
        base::navigation::FeedNavigate::open(*bed.home);
        QApplication::processEvents();
        EXPECT_EQ(leadingGap(page), 0);
        EXPECT_EQ(titleGap(), 24);
    }
}

TEST(PageFrameTest, APagePushedOverAnotherHasBackInItsBarThatLeadsToThePageBelow) {
    PageFrameBed bed(1200);
    const auto back = [&bed]() {
        return bed.scaffold->appBar()->findChild<components::BackIconButton *>(
            QStringLiteral("app_bar_back"));
    };
    EXPECT_EQ(bed.home->buildPage().size(), 1U);
    EXPECT_EQ(back(), nullptr);
    base::navigation::FeedNavigate::open(*bed.home);
    QApplication::processEvents();
    ASSERT_NE(back(), nullptr);
    EXPECT_TRUE(back()->isVisible());
    // The Back keys reach the same button.
    QKeyEvent altLeft(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
    QApplication::sendEvent(bed.scaffold, &altLeft);
    QApplication::processEvents();
    EXPECT_EQ(bed.home->buildPage().size(), 1U);
    EXPECT_EQ(back(), nullptr);
}

// A scroll area with the keyboard takes Left, whatever the modifiers, for a
// step sideways: Alt+Left goes back all the same (the walk through every
// page lost one Alt+Left in three runs at load to a page's scroll area).
TEST(PageFrameTest, AltLeftGoesBackWhileAScrollAreaHasTheKeyboard) {
    PageFrameBed bed(1200);
    base::navigation::FeedNavigate::open(*bed.home);
    QApplication::processEvents();
    ASSERT_EQ(bed.home->buildPage().size(), 2U);
    auto *scroll = new QScrollArea(bed.scaffold->bodyTransition());
    scroll->setWidget(pageFrameView(QStringLiteral("wide"), nullptr, {4000, 4000}));
    scroll->resize(300, 300);
    scroll->show();
    QApplication::setActiveWindow(&bed.window);
    scroll->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(scroll->hasFocus());
    QTest::keyClick(scroll, Qt::Key_Left, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(bed.home->buildPage().size(), 1U);
}

// A page that took its focused control with it can leave the keyboard on
// the window itself: Esc still goes back from there.
TEST(PageFrameTest, EscGoesBackWhileTheWindowItselfHasTheKeyboard) {
    PageFrameBed bed(1200);
    base::navigation::FeedNavigate::open(*bed.home);
    QApplication::processEvents();
    ASSERT_EQ(bed.home->buildPage().size(), 2U);
    QApplication::setActiveWindow(&bed.window);
    bed.window.setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &bed.window);
    QTest::keyClick(&bed.window, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(bed.home->buildPage().size(), 1U);
}

// The frame in a main window with an application menu, as the program has it.
struct MenuBarBed {
    MenuBarBed()
        : registry(std::make_shared<base::navigation::PageRegistry>())
        , home(base::navigation::NavlvRouterDelegate::home(registry)) {
        view = new router::RouterView(*home);
        scaffold =
            new AdaptiveScaffold(ui::UiContext{theme, scheduler}, preferences, MenuEnvironment{},
                                 AppBarEnvironment{}, view, AdaptiveScaffold::Options{});
        window.setCentralWidget(scaffold);
        window.menuBar()->addMenu(QStringLiteral("&Lirva"))->addAction(QStringLiteral("About"));
        new RouterScaffoldBinding(*scaffold, *home, view);
        window.resize(1200, 800);
        window.show();
        QApplication::processEvents();
    }

    // A key as the display gives it: the press or the release, with the
    // modifiers held at that moment.
    void key(bool press, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::simulateEvent(window.windowHandle(), press, key, modifiers, QString(), false);
    }

    [[nodiscard]] std::size_t pages() const { return home->buildPage().size(); }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    MemoryNavigationPreferences preferences;
    std::shared_ptr<base::navigation::PageRegistry> registry;
    std::shared_ptr<base::navigation::NavlvRouterDelegate> home;
    QMainWindow window;
    router::RouterView *view = nullptr;
    AdaptiveScaffold *scaffold = nullptr;
};

// With a screen reader the bridge holds each key back until its registry
// answers, and under load that answer came after the Alt+Left had gone back:
// the late Alt press and its release then read to the menu bar as Alt
// pressed on its own, the menu bar took the keyboard (unseen), and the next
// Esc only gave it back to the side bar's handle (the walk through every
// page, once in four whole runs of the suite).
TEST(PageFrameTest, AnAltLeftTheScreenReaderHeldBackLeavesTheKeyboardOffTheMenuBar) {
    MenuBarBed bed;
    base::navigation::FeedNavigate::open(*bed.home);
    base::navigation::SearchNavigate::open(*bed.home);
    QApplication::processEvents();
    ASSERT_EQ(bed.pages(), 3U);
    QApplication::setActiveWindow(&bed.window);
    QWidget *handle = bed.scaffold->resizeHandle();
    handle->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), handle);
    lirva::test::HeldKeys bridge;
    // Both presses, then both releases, Alt's first, before the registry
    // answers any of them.
    bed.key(true, Qt::Key_Alt);
    bed.key(true, Qt::Key_Left, Qt::AltModifier);
    bed.key(false, Qt::Key_Alt, Qt::AltModifier);
    bed.key(false, Qt::Key_Left);
    bridge.letGo();
    EXPECT_EQ(bed.pages(), 2U);
    EXPECT_EQ(QApplication::focusWidget(), handle)
        << (QApplication::focusWidget() != nullptr
                ? QApplication::focusWidget()->metaObject()->className()
                : "nothing");
    bed.key(true, Qt::Key_Escape);
    bed.key(false, Qt::Key_Escape);
    bridge.letGo();
    EXPECT_EQ(bed.pages(), 1U);
}

// The bar's Back pressed by a key gives the keyboard to what the uncovered
// page was left from (here the side bar's entry), as Esc does; it went to
// whatever followed the Back in the focus chain when the bar was made anew.
TEST(PageFrameTest, TheBarsBackByAKeyReturnsTheKeyboardToWhereThePageWasLeftFrom) {
    PageFrameBed bed(1200);
    QApplication::setActiveWindow(&bed.window);
    base::navigation::FeedNavigate::open(*bed.home);
    QApplication::processEvents();
    auto *entry = bed.scaffold->findChildren<NavigationEntry *>().value(0);
    ASSERT_NE(entry, nullptr);
    entry->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), entry);
    base::navigation::SearchNavigate::open(*bed.home);
    QApplication::processEvents();
    ASSERT_EQ(bed.home->buildPage().size(), 3U);
    auto *back =
        bed.scaffold->appBar()->findChild<BackIconButton *>(QStringLiteral("app_bar_back"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isVisible());
    back->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), back);
    QTest::keyClick(back, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(bed.home->buildPage().size(), 2U);
    EXPECT_EQ(QApplication::focusWidget(), entry)
        << (QApplication::focusWidget() != nullptr
                ? QApplication::focusWidget()->metaObject()->className()
                : "nothing");
}

TEST(PageFrameTest, TheTitleTrailingFollowsTheTitleAfterTwentyFourOrEightPixels) {
    struct Case {
        int width;
        int gap;
        int maxWidth;
    };
    for (const Case c : {Case{1200, 24, 560}, Case{599, 8, 599}}) {
        PageFrameBed bed(c.width);
        ui::PageFrame frame;
        frame.titleTrailing = [](QWidget *parent) {
            auto *trailing = new QLabel(QStringLiteral("12 songs"), parent);
            trailing->setObjectName(QStringLiteral("title_trailing"));
            return trailing;
        };
        bed.framePage(RouteId::feed, frame);
        base::navigation::FeedNavigate::open(*bed.home);
        QApplication::processEvents();
        CustomAppBar *bar = bed.scaffold->appBar();
        QWidget *trailing = bar->titleTrailing();
        ASSERT_NE(trailing, nullptr);
        EXPECT_TRUE(trailing->isVisible());
        const QWidget *title = c.width >= 600
                                   ? bar->findChild<QWidget *>(QStringLiteral("text_menu_/feed"))
                                   : static_cast<QWidget *>(bar->pillSurface());
        ASSERT_NE(title, nullptr);
        const int titleEnd = title->mapTo(bar, QPoint(title->width(), 0)).x();
        EXPECT_EQ(trailing->mapTo(bar, QPoint(0, 0)).x() - titleEnd, c.gap) << c.width;
        EXPECT_LE(trailing->width(), c.maxWidth);
        base::navigation::SearchNavigate::open(*bed.home);
        EXPECT_EQ(bar->titleTrailing(), nullptr);
    }
}

TEST(PageFrameTest, TheScaffoldKeyNamesThePagesScaffoldAndTheMarkedRouteCanBeAnother) {
    PageFrameBed bed(1200);
    ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("feed_scaffold");
    frame.navigationRouteName = QStringLiteral("/recent");
    bed.framePage(RouteId::feed, frame);
    EXPECT_EQ(bed.scaffold->pageScaffold()->objectName(),
              QStringLiteral("adaptive_navigation_page"));
    base::navigation::FeedNavigate::open(*bed.home);
    EXPECT_EQ(bed.scaffold->pageScaffold()->objectName(), QStringLiteral("feed_scaffold"));
    EXPECT_EQ(bed.scaffold->destination()->key, QStringLiteral("/feed"));
    ASSERT_GE(bed.scaffold->selectedIndex(), 0);
    EXPECT_EQ(bed.scaffold->items()[static_cast<std::size_t>(bed.scaffold->selectedIndex())].route,
              QStringLiteral("/recent"));
    bed.home->pop();
    EXPECT_EQ(bed.scaffold->pageScaffold()->objectName(),
              QStringLiteral("adaptive_navigation_page"));
}

} // namespace
} // namespace lirva::app::components::scaffold

namespace lirva::app::components::scaffold {
namespace {

// Narrow, the mini player belongs to the page: the drawer covers it with the
// content. Wider, it spans the rail or side bar and the content.
TEST(PageFrameTest, TheMiniPlayerIsPartOfThePageUnderTheDrawerAndSpansTheFrameBeside) {
    PageFrameBed bed(599);
    base::navigation::FeedNavigate::open(*bed.home);
    PlayControlWrapper *bar = bed.scaffold->playControlSlot();
    EXPECT_EQ(bar->parentWidget(), bed.scaffold->contentSlot());
    const QRect shown(bar->mapTo(bed.scaffold, QPoint(0, 0)), bar->size());
    EXPECT_EQ(shown, QRect(0, 700 - 64, 599, 64));
    // The page's content ends where the mini player begins.
    const QWidget *area = bed.scaffold->contentArea();
    EXPECT_EQ(area->mapTo(bed.scaffold, QPoint(0, area->height())).y(), 700 - 64);
    bed.scaffold->openDrawer();
    ASSERT_NE(bed.scaffold->drawer(), nullptr);
    EXPECT_TRUE(bed.scaffold->drawer()->geometry().contains(shown));
    bed.resize(800);
    EXPECT_EQ(bar->parentWidget(), bed.scaffold);
    EXPECT_EQ(bar->geometry(), QRect(0, 700 - 64, 800, 64));
}

} // namespace
} // namespace lirva::app::components::scaffold
