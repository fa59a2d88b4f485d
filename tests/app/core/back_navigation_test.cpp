// Back on the pages a user drills into, in the app's own frame: pages pushed
// on the real router, the page's Back pressed the ways a user presses it, and
// the page below shown again; and the ways home from anywhere.
#include "app/base/di/main_di_configurator.h"
#include "app/base/navigation/navigation_di.h"
#include "app/components/icon_buttons.h"
#include "app/components/scaffold/adaptive_scaffold.h"
#include "app/components/scaffold/adaptive_side_navigation.h"
#include "app/components/scaffold/navigation_entry.h"
#include "app/core/main.h"
#include "app/services/url_opener.h"
#include "app/ui/theme/custom_theme.h"
#include "router/router_view.h"
#include "toolkit/view_controller.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::core {
namespace {

using base::navigation::RouteId;
namespace scaffold = components::scaffold;

// A page that shows its name. A drilled-in page carries the kit's Back as
// the album, artist and playlist pages do (no action of its own: the app
// closes the route), a song list and a text field.
std::unique_ptr<QWidget> backTestPage(const QString &name, bool drilledIn, ui::UiContext ui) {
    // The name becomes the page's objectName, which is what shown() reads back to tell which page
    // is on top, so each route needs a name of its own.
    auto page = std::make_unique<QWidget>();
    page->setObjectName(name);
    auto *column = new QVBoxLayout(page.get());
    if (drilledIn) {
        auto *back = new components::BackIconButton(ui, {}, true);
        back->setObjectName(QStringLiteral("page_back"));
        column->addWidget(back);
        // The text matters: the Backspace test deletes its last letter and expects "Low Su".
        auto *field = new QLineEdit(QStringLiteral("Low Sun"));
        field->setObjectName(QStringLiteral("page_field"));
        column->addWidget(field);
        auto *list = new QListView;
        list->setObjectName(QStringLiteral("page_list"));
        column->addWidget(list);
    }
    column->addWidget(new QLabel(name));
    return page;
}

// Stands in for the app's own dependency setup. It registers the navigation scope and gives four
// routes a plain page builder, then finishes with a null configurator, so nothing beyond
// navigation is set up here.
QCoro::Task<std::shared_ptr<base::di::MainDIConfiguratorX>>
backTestDependencies(base::di::ServiceContainer *container, ui::UiContext ui) {
    base::navigation::NavigationDi().registerScreenBaseScope(*container);
    const auto pages = base::navigation::NavigationDi::pages(*container);
    const struct {
        RouteId route;
        const char *name;
        bool drilledIn;
    } routes[] = {
        {RouteId::home, "home_test_page", false},
        {RouteId::search, "search_test_page", false},
        {RouteId::album, "album_test_page", true},
        {RouteId::artist, "artist_test_page", true},
    };
    for (const auto &route : routes) {
        // The builder runs later, when a route is shown, by which time the local table is gone. It
        // therefore captures the name as its own QString and the flag by value. The route state is
        // ignored, so an album page looks the same whatever id the URL carries.
        pages->set(route.route,
                   [ui, name = QString::fromLatin1(route.name), drilledIn = route.drilledIn](
                       const router::RouteState &) { return backTestPage(name, drilledIn, ui); });
    }
    co_return std::shared_ptr<base::di::MainDIConfiguratorX>{};
}

// Starts the whole app on a virtual clock for each test and leaves it on the home page. Tests
// navigate through router(), call settle() so that transitions finish, then read the result with
// shown(). Reading before settle() may catch a transition halfway.
class BackNavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Main::resetForTests();
        // Wide enough for the side bar.
        controller.resize(1280, 800);
        MainOptions options;
        // The options take plain pointers to the fixture's scheduler and container, so both must
        // outlive the running app; TearDown resets the app before the members are destroyed.
        options.scheduler = &scheduler;
        options.container = &container;
        options.singleInstance = false;
        options.initDependencies = [this]() {
            return backTestDependencies(&container, ui::UiContext{theme, scheduler});
        };
        Main::start(controller.appMessenger(), controller, std::move(options));
        // Startup work waits on the virtual scheduler, so time is moved forward by hand here; no
        // real time passes.
        scheduler.advance(1400);
        controller.show();
        // Qt reports a focus widget only inside the active window. Without this,
        // QApplication::focusWidget() could stay null and the key presses that depend on focus
        // would go to the wrong target.
        QApplication::setActiveWindow(&controller);
        router().replace(QUrl(QStringLiteral("home")));
        settle();
    }
    void TearDown() override { Main::resetForTests(); }

    router::BaseRouterDelegate &router() {
        return *base::navigation::NavigationDi::homeI(container);
    }
    // Looked up afresh on each call and null if the tree holds no such view. shown() and
    // shownChild() use the result unchecked, so call them only after SetUp has started the app.
    router::RouterView *view() const {
        return controller.rootView()->findChild<router::RouterView *>();
    }
    scaffold::AdaptiveScaffold *frame() const {
        return controller.rootView()->findChild<scaffold::AdaptiveScaffold *>();
    }
    // The page on screen, by its name.
    QString shown() const { return view()->topPage()->objectName(); }
    // Searches the top page only. Drilled-in pages share child names such as "page_field", so a
    // search from the window could return the child of a covered page.
    QWidget *shownChild(const char *name) const {
        return view()->topPage()->findChild<QWidget *>(QString::fromLatin1(name));
    }
    // Lets the transitions run out and the pages that left go.
    void settle() {
        // Time goes first: ending a transition is what lets a page go, and only then is there a
        // deferred delete to deliver. The explicit call is needed because no event loop runs here
        // to carry those deletes out.
        scheduler.advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Home, then search, then an album: the road of the bug's report.
    void drillIn() {
        // Expects home alone on the stack, giving home, search, album: three entries. Both pushes
        // are made before anything settles. The ASSERT at the end leaves only this helper; the
        // calling test goes on after a failure.
        router().push(QUrl(QStringLiteral("search")));
        router().push(QUrl(QStringLiteral("album?id=1440857781")));
        settle();
        ASSERT_EQ(shown(), QStringLiteral("album_test_page"));
    }

    // Members are destroyed in reverse order, so the controller and its widgets go before the
    // container, scheduler and theme they were built with. Keep the controller last.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    base::di::ServiceContainer container;
    toolkit::ViewController controller;
};

// Each value pairs a way of pressing with the place the keyboard is in at that moment, since a key
// reaches different handlers depending on which widget has focus.
enum class BackPress {
    click,
    accessibility,
    escape,
    altLeft,
    backspace,
    backKey,
    escapeWithoutFocus,
    altLeftWithoutFocus,
    backspaceInTheList,
    escapeOnTheResizeHandle,
    altLeftOnTheResizeHandle,
};

struct BackCase {
    const char *name;
    BackPress press;
};

// Works in two steps. The first switch either presses the button directly and returns, or puts the
// focus where the case wants it; the second sends the key. The page must be a drilled-in one,
// because the button is required even for the keyboard cases.
void pressBack(QWidget *window, QWidget *page, BackPress press) {
    auto *back = page->findChild<components::BackIconButton *>(QStringLiteral("page_back"));
    ASSERT_NE(back, nullptr);
    auto *list = page->findChild<QWidget *>(QStringLiteral("page_list"));
    switch (press) {
    case BackPress::click:
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        return;
    case BackPress::accessibility: {
        // Goes through the accessibility interface as a screen reader would, with no mouse or key
        // event, so it covers the button's press action on its own.
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(back);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->actionInterface(), nullptr);
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return;
    }
    case BackPress::escape:
    case BackPress::altLeft:
    case BackPress::backspace:
    case BackPress::backKey:
        // The keyboard in the page, on a control that ignores these keys.
        back->setFocus();
        break;
    case BackPress::backspaceInTheList:
        list->setFocus();
        break;
    case BackPress::escapeOnTheResizeHandle:
    case BackPress::altLeftOnTheResizeHandle: {
        // Where the keyboard lands once the page that had it is covered.
        auto *handle =
            window->findChild<QWidget *>(QStringLiteral("adaptive_navigation_resize_handle"));
        ASSERT_NE(handle, nullptr);
        handle->setFocus();
        break;
    }
    case BackPress::escapeWithoutFocus:
    case BackPress::altLeftWithoutFocus:
        // Clearing is checked afterwards, since a widget still holding focus would receive the key
        // and turn this into one of the focused cases.
        if (QWidget *focus = QApplication::focusWidget()) {
            focus->clearFocus();
        }
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        break;
    }
    // QTest delivers the key straight to the widget it is given, so the focused one is chosen as
    // the system would. With Esc and no focus the window itself gets it; with the list focused the
    // list gets Backspace first and must let it through.
    QWidget *target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
    switch (press) {
    case BackPress::escape:
    case BackPress::escapeWithoutFocus:
    case BackPress::escapeOnTheResizeHandle:
        QTest::keyClick(target, Qt::Key_Escape);
        break;
    case BackPress::altLeft:
    case BackPress::altLeftWithoutFocus:
    case BackPress::altLeftOnTheResizeHandle:
        QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
        break;
    case BackPress::backspace:
    case BackPress::backspaceInTheList:
        QTest::keyClick(target, Qt::Key_Backspace);
        break;
    case BackPress::backKey:
        QTest::keyClick(target, Qt::Key_Back);
        break;
    // Click and accessibility have already returned from the first switch, so no key is left to
    // send for them.
    default:
        break;
    }
}

TEST_F(BackNavigationTest, EveryWayOfPressingBackShowsThePageBelow) {
    const BackCase cases[] = {
        {"a click", BackPress::click},
        {"the accessibility Press", BackPress::accessibility},
        {"Esc", BackPress::escape},
        {"Alt+Left", BackPress::altLeft},
        {"Backspace", BackPress::backspace},
        {"the Back key", BackPress::backKey},
        {"Esc with no control focused", BackPress::escapeWithoutFocus},
        {"Alt+Left with no control focused", BackPress::altLeftWithoutFocus},
        {"Backspace in a song list", BackPress::backspaceInTheList},
        {"Esc on the side bar's resize handle", BackPress::escapeOnTheResizeHandle},
        {"Alt+Left on the side bar's resize handle", BackPress::altLeftOnTheResizeHandle},
    };
    for (const BackCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the stack between cases. The count below relies on replace leaving home as the
        // sole entry: were search from the previous case still there, the size would grow with
        // each round.
        router().replace(QUrl(QStringLiteral("home")));
        drillIn();
        pressBack(&controller, view()->topPage(), c.press);
        settle();
        EXPECT_EQ(shown(), QStringLiteral("search_test_page"));
        // Three entries minus the one closed leaves home and search. A Back that pushed search
        // again would show the right page but give 4.
        EXPECT_EQ(router().buildPage().size(), 2U);
    }
}

TEST_F(BackNavigationTest, BackFromTwoPagesDeepStepsOneAtATime) {
    drillIn();
    router().push(QUrl(QStringLiteral("artist?id=178834")));
    settle();
    ASSERT_EQ(shown(), QStringLiteral("artist_test_page"));
    // The page is fetched anew for each press, as the former top page is gone after settle(). The
    // stack shrinks from 4 to 3 here and to 2 after the next press.
    pressBack(&controller, view()->topPage(), BackPress::escape);
    settle();
    EXPECT_EQ(shown(), QStringLiteral("album_test_page"));
    pressBack(&controller, view()->topPage(), BackPress::altLeft);
    settle();
    EXPECT_EQ(shown(), QStringLiteral("search_test_page"));
    // The search page stands on home: its app bar's Back leads there, and
    // home, the bottom of the stack, has no Back, so Esc leaves it be.
    QTest::keyClick(&controller, Qt::Key_Escape);
    settle();
    EXPECT_EQ(shown(), QStringLiteral("home_test_page"));
    QTest::keyClick(&controller, Qt::Key_Escape);
    settle();
    EXPECT_EQ(shown(), QStringLiteral("home_test_page"));
    // Still one entry, so the second Esc neither emptied the stack nor added another home.
    EXPECT_EQ(router().buildPage().size(), 1U);
}

TEST_F(BackNavigationTest, BackspaceInATextFieldEditsTheTextAndStays) {
    drillIn();
    auto *field = qobject_cast<QLineEdit *>(shownChild("page_field"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Puts the cursor after the last letter without selecting, so Backspace removes exactly one
    // character: "Low Sun" becomes "Low Su". This is the counterpart of the list case, where the
    // same key goes back.
    field->end(false);
    QTest::keyClick(field, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(shown(), QStringLiteral("album_test_page"));
    EXPECT_EQ(field->text(), QStringLiteral("Low Su"));
}

TEST_F(BackNavigationTest, BackOnAPageOpenedAloneFromALinkGoesHome) {
    // The album is now the only entry, so there is nothing below to uncover. Home has to be opened
    // by the Back handling itself.
    router().replace(QUrl(QStringLiteral("album?id=1440857781")));
    settle();
    ASSERT_EQ(shown(), QStringLiteral("album_test_page"));
    pressBack(&controller, view()->topPage(), BackPress::accessibility);
    settle();
    EXPECT_EQ(shown(), QStringLiteral("home_test_page"));
}

TEST_F(BackNavigationTest, TheOpenDrawerTakesTheBackKeysFirst) {
    // Narrow enough for the scaffold to offer its drawer instead of the side bar used at the
    // fixture's width.
    controller.resize(500, 800);
    drillIn();
    frame()->openDrawer();
    settle();
    // A QPointer turns null when the drawer is deleted, which a raw pointer would not show.
    const QPointer<scaffold::NavigationDrawer> drawer = frame()->drawer();
    ASSERT_NE(drawer, nullptr);
    QTest::keyClick(&controller, Qt::Key_Left, Qt::AltModifier);
    // Checked before settle(), while the drawer is still closing; afterwards it may no longer
    // exist. The album still being shown then proves the key was used up by the drawer and did not
    // also go back.
    EXPECT_TRUE(drawer->isClosing());
    settle();
    EXPECT_EQ(shown(), QStringLiteral("album_test_page"));
}

enum class HomeWay {
    entry,
    logo,
    homeButton,
};

TEST_F(BackNavigationTest, HomeEntryLogoAndHomeButtonCloseEverythingOpenedSince) {
    const struct {
        const char *name;
        HomeWay way;
    } cases[] = {
        {"the Home entry", HomeWay::entry},
        {"the logo", HomeWay::logo},
        {"the kit's Home button", HomeWay::homeButton},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        router().replace(QUrl(QStringLiteral("home")));
        drillIn();
        auto *side = frame()->sideNavigation();
        ASSERT_NE(side, nullptr);
        switch (c.way) {
        case HomeWay::entry: {
            auto *entry = side->findChild<scaffold::NavigationEntry *>(
                QStringLiteral("adaptive_navigation_item_/home"));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->accessibleName(), QStringLiteral("Home"));
            QAccessible::queryAccessibleInterface(entry)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            break;
        }
        case HomeWay::logo:
            ASSERT_NE(side->homeLink(), nullptr);
            QTest::mouseClick(side->homeLink(), Qt::LeftButton, {},
                              side->homeLink()->rect().center());
            break;
        case HomeWay::homeButton: {
            // The button has no parent and is never shown, so its press cannot find the router
            // through the frame's widgets. It is also destroyed before settle(), so the navigation
            // must not depend on it staying alive.
            components::HomeIconButton button(ui::UiContext{theme, scheduler});
            button.accessiblePress();
            break;
        }
        }
        settle();
        EXPECT_EQ(shown(), QStringLiteral("home_test_page"));
        // One entry means search and album were closed. Pushing home on top of them would show the
        // same page with a count of 4.
        EXPECT_EQ(router().buildPage().size(), 1U);
        // Home's entry is marked while home is shown.
        auto *entry = frame()->sideNavigation()->findChild<scaffold::NavigationEntry *>(
            QStringLiteral("adaptive_navigation_item_/home"));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isSelected());
    }
}

// The kit's Info button of an artist opens its web search through the app's
// opener of outside links (it did nothing: no one handed the kit the way).
class InfoTestOpener final : public services::UrlOpener {
public:
    [[nodiscard]] bool canOpen(const QUrl &) const override { return true; }
    // Records the URL and reports success, so the test can inspect it without a browser being
    // opened.
    bool open(const QUrl &url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

TEST_F(BackNavigationTest, TheArtistsInfoButtonOpensItsWebSearch) {
    auto opener = std::make_shared<InfoTestOpener>();
    // Registered after the app has started but before the button exists, so the opener has to be
    // found later than startup for this test to pass.
    container.registerSingleton<services::UrlOpener>(opener);
    components::InfoIconButton info(ui::UiContext{theme, scheduler}, QStringLiteral("Mira Solenne"),
                                    QUrl(QStringLiteral("https://search.invalid")), std::nullopt);
    // The button stands alone with no layout to size it, so it gets a size of its own for the
    // click at its centre to land on.
    info.resize(44, 44);
    info.show();
    QTest::mouseClick(&info, Qt::LeftButton, {}, info.rect().center());
    scheduler.advance(100);
    // An ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(opener->opened.size(), 1U);
    // Compared fully encoded, so the escaping is tested too: "artist: Mira Solenne" must arrive
    // with the colon as %3A and each space as %20.
    EXPECT_EQ(opener->opened.front().toString(QUrl::FullyEncoded),
              QStringLiteral(
                  "https://search.invalid/search?source=lirvaapp&q=artist%3A%20Mira%20Solenne"));
}

} // namespace
} // namespace lirva::app::core
