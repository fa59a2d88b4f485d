/*
 * Drives an AdaptiveScaffold in a real window and checks which navigation a window width picks,
 * where it sits, how its width is dragged and stored, and how the drawer, the tour, the page
 * transition and the keyboard behave. The tests build a ScaffoldTestBed, send Qt events to its
 * widgets or call the scaffold directly, then read geometry, stored preferences or the list of
 * pushed routes. Animated results are read after the test advances the virtual scheduler, and a
 * closed drawer or tour is gone only once posted DeferredDelete events are flushed, so those steps
 * have to come before the checks that rely on them. The navigation's scroll offsets are shared by
 * the whole process and outlive a bed.
 */
#include "app/components/apple_interactive_surface.h"
#include "app/components/scaffold/adaptive_navigation_body_transition.h"
#include "app/components/scaffold/adaptive_scaffold.h"
#include "app/components/scaffold/adaptive_side_navigation.h"
#include "app/components/scaffold/custom_app_bar.h"
#include "app/components/scaffold/navigation_entry.h"
#include "app/components/scaffold/navigation_resize_handle.h"
#include "app/components/scaffold/navigation_tour.h"
#include "app/components/scaffold/remembered_navigation_list.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace lirva::app::components::scaffold {
namespace {

// A scaffold in a window of its own, on the virtual clock.
struct ScaffoldTestBed {
    // Without `prefs` the bed uses its own `memory`; with it, the bed keeps a reference to the
    // caller's object, which therefore has to be declared before the bed and outlive it. The
    // callbacks below capture `this`, so a bed must stay where it was built.
    explicit ScaffoldTestBed(int width, Qt::LayoutDirection direction = Qt::LeftToRight,
                             NavigationPreferences *prefs = nullptr, QWidget *content = nullptr)
        : preferences(prefs != nullptr ? *prefs : memory) {
        // Set on the window rather than on the scaffold, which inherits the direction as its
        // child, as it would in a running application.
        window.setLayoutDirection(direction);
        MenuEnvironment menu;
        // Opening a page goes no further than this list. The tests expect "feed" after the /feed
        // entry is used, so the text recorded here is not the entry's key.
        menu.push = [this](const QUrl &uri) { pushed << uri.toString(); };
        AppBarEnvironment bar;
        bar.openSettings = [this] { pushed << QStringLiteral("settings"); };
        bar.openNotifications = [this] { pushed << QStringLiteral("notifications"); };
        // The window is the parent and so deletes the scaffold; the raw pointer is good for as
        // long as the bed lives.
        scaffold = new AdaptiveScaffold(ui::UiContext{theme, scheduler}, preferences, menu, bar,
                                        content != nullptr ? content : new QWidget,
                                        AdaptiveScaffold::Options{}, &window);
        // Sized before the window is shown, so the first mode the scaffold shows is already the
        // one for the width under test.
        resize(width);
        window.show();
    }

    // The window has no layout, so resizing it does not resize the scaffold; both are set by hand.
    // The height goes back to 700 on each call, which is why tests that need a low window set the
    // scaffold's geometry again afterwards.
    void resize(int width) {
        window.resize(width, 700);
        scaffold->setGeometry(0, 0, width, 700);
    }

    // Looks the entry up by object name, with the key kept as it is, slash included: "/feed" gives
    // "adaptive_navigation_item_/feed", while "love" has no slash. The result is null when there
    // is no such entry, as in drawer mode, and it belongs to the present navigation: after a
    // change of mode the entry has to be looked up again.
    NavigationEntry *sideEntry(const QString &key) const {
        return scaffold->findChild<NavigationEntry *>(QStringLiteral("adaptive_navigation_item_") +
                                                      key);
    }

    // Members are destroyed from the last to the first. The window, and with it the scaffold, goes
    // before the preferences, the scheduler and the theme that were handed to the scaffold, so
    // these have to stay declared above it.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    MemoryNavigationPreferences memory;
    NavigationPreferences &preferences;
    QWidget window;
    AdaptiveScaffold *scaffold = nullptr;
    QStringList pushed;
};

// One row of the breakpoint table. In drawer mode there is no navigation beside the content, so a
// width of 0 and a null surface name go together.
struct BreakpointCase {
    int width;
    Qt::LayoutDirection direction;
    AdaptiveNavigationMode mode;
    int navigationWidth;
    // Object name expected on the side navigation; null means that there must be no side
    // navigation at all.
    const char *surface;
};

// Takes the widths one pixel either side of the two breakpoints, 599/600 and 1023/1024, so that a
// comparison off by one in the scaffold fails. Each row runs in both directions because the modes
// must not depend on the direction, while the positions must.
TEST(AdaptiveScaffoldTest, BreakpointsChooseTheNavigationAndItsSide) {
    const BreakpointCase cases[] = {
        {599, Qt::LeftToRight, AdaptiveNavigationMode::drawer, 0, nullptr},
        {600, Qt::LeftToRight, AdaptiveNavigationMode::compact, 80, "adaptive_navigation_compact"},
        {1023, Qt::LeftToRight, AdaptiveNavigationMode::compact, 80, "adaptive_navigation_compact"},
        {1024, Qt::LeftToRight, AdaptiveNavigationMode::expanded, 240,
         "adaptive_navigation_expanded"},
        {599, Qt::RightToLeft, AdaptiveNavigationMode::drawer, 0, nullptr},
        {600, Qt::RightToLeft, AdaptiveNavigationMode::compact, 80, "adaptive_navigation_compact"},
        {1023, Qt::RightToLeft, AdaptiveNavigationMode::compact, 80, "adaptive_navigation_compact"},
        {1024, Qt::RightToLeft, AdaptiveNavigationMode::expanded, 240,
         "adaptive_navigation_expanded"},
    };
    for (const BreakpointCase &c : cases) {
        ScaffoldTestBed bed(c.width, c.direction);
        const bool rtl = c.direction == Qt::RightToLeft;
        SCOPED_TRACE(testing::Message() << c.width << (rtl ? " rtl" : " ltr"));
        EXPECT_EQ(bed.scaffold->mode(), c.mode);
        EXPECT_EQ(bed.scaffold->navigationWidth(), c.navigationWidth);
        if (c.surface == nullptr) {
            EXPECT_EQ(bed.scaffold->sideNavigation(), nullptr);
        } else {
            ASSERT_NE(bed.scaffold->sideNavigation(), nullptr);
            EXPECT_EQ(bed.scaffold->sideNavigation()->objectName(), QString::fromLatin1(c.surface));
            EXPECT_EQ(bed.scaffold->sideNavigation()->width(), c.navigationWidth);
            // At 1024 in right-to-left the bar starts at 1024 - 240 = 784 and the content fills 0
            // to 784; in left-to-right the bar starts at 0 and the content at 240.
            EXPECT_EQ(bed.scaffold->sideNavigation()->x(), rtl ? c.width - c.navigationWidth : 0);
        }
        // The content takes the rest, beside the navigation.
        EXPECT_EQ(bed.scaffold->contentSlot()->width(), c.width - c.navigationWidth);
        EXPECT_EQ(bed.scaffold->contentSlot()->x(), rtl ? 0 : c.navigationWidth);
        const bool expanded = c.mode == AdaptiveNavigationMode::expanded;
        // isVisible() is true only if the ancestors are shown too, so this check depends on the
        // bed having shown its window.
        EXPECT_EQ(bed.scaffold->resizeHandle()->isVisible(), expanded);
        if (expanded) {
            // The strip straddles the side bar's trailing border.
            EXPECT_EQ(bed.scaffold->resizeHandle()->width(), 10);
            // The strip is 10 wide and begins 5 before the border. Left-to-right the border is at
            // 240 and the strip at 235; right-to-left at width 1024 the border is at 784 and the
            // strip at 779.
            EXPECT_EQ(bed.scaffold->resizeHandle()->x(), rtl ? c.width - 240 - 5 : 235);
        }
        // The app bar follows the window: the tall bar with its hairline from 600.
        EXPECT_EQ(bed.scaffold->appBar()->height(), c.width >= 600 ? 72 : 56);
        EXPECT_EQ(bed.scaffold->appBar()->hairlineVisible(), c.width >= 600);
        EXPECT_EQ(bed.scaffold->appBar()->showsDrawer(), c.mode == AdaptiveNavigationMode::drawer);
    }
}

// No scheduler advance and no event processing stands between a resize and its check: the scaffold
// has to change its mode within the resize itself.
TEST(AdaptiveScaffoldTest, ResizingTheWindowMovesBetweenTheModesAtOnce) {
    ScaffoldTestBed bed(1200);
    EXPECT_EQ(bed.scaffold->mode(), AdaptiveNavigationMode::expanded);
    bed.resize(800);
    EXPECT_EQ(bed.scaffold->mode(), AdaptiveNavigationMode::compact);
    bed.resize(500);
    EXPECT_EQ(bed.scaffold->mode(), AdaptiveNavigationMode::drawer);
    EXPECT_EQ(toString(bed.scaffold->mode()), QStringLiteral("AdaptiveNavigationMode.drawer"));
}

// The width is read back straight after construction, so the limits must be applied when the
// preference is loaded and not first by a drag. Nothing stored gives 240, 500 comes down to 360,
// 100 goes up to 208, and the two limits themselves pass unchanged.
TEST(AdaptiveScaffoldTest, TheStoredWidthIsClampedBeforeAnyDrag) {
    const struct {
        std::optional<double> stored;
        double expected;
    } cases[] = {{std::nullopt, 240}, {500, 360}, {100, 208}, {300, 300}, {208, 208}, {360, 360}};
    for (const auto &c : cases) {
        MemoryNavigationPreferences prefs;
        // An empty row leaves the preference unwritten, which is a different case from a stored
        // 240 even though both give the same width.
        if (c.stored) {
            prefs.setNavigationWidth(*c.stored);
        }
        ScaffoldTestBed bed(1200, Qt::LeftToRight, &prefs);
        EXPECT_EQ(bed.scaffold->expandedWidth(), c.expected);
        EXPECT_EQ(bed.scaffold->sideNavigation()->width(), static_cast<int>(c.expected));
    }
}

// Starts from the default 240 in each row. Travel of 300 would give 540 and is held at 360; -300
// would give -60 and is held at 208; 40 gives 280. In right-to-left the sign turns: -40 gives 280,
// and 40 would give 200, held at 208.
TEST(AdaptiveScaffoldTest, DraggingTheHandleClampsAndStoresOnceAtTheEnd) {
    struct Case {
        Qt::LayoutDirection direction;
        int travel;
        double expected;
    };
    const Case cases[] = {
        {Qt::LeftToRight, 300, 360},
        {Qt::LeftToRight, -300, 208},
        {Qt::LeftToRight, 40, 280},
        // At the right in right-to-left: a drag to the left widens it.
        {Qt::RightToLeft, -40, 280},
        {Qt::RightToLeft, 40, 208},
    };
    for (const Case &c : cases) {
        MemoryNavigationPreferences prefs;
        ScaffoldTestBed bed(1200, c.direction, &prefs);
        // Taken after the bed is built, so a write made during construction would not be counted
        // as one made by the drag.
        const int writesBefore = prefs.writes();
        NavigationResizeHandle *handle = bed.scaffold->resizeHandle();
        const QPoint start(5, 300);
        // The pointer travels on the screen; the handle follows the width.
        const QPointF globalStart = handle->mapToGlobal(QPointF(start));
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        EXPECT_TRUE(handle->isDragging());
        // Four moves instead of one jump, so the width changes while the drag goes on. Travel of
        // 300 passes 75, 150, 225 and 300.
        for (int step = 1; step <= 4; ++step) {
            const QPointF global = globalStart + QPointF(c.travel * step / 4.0, 0);
            // The local position is worked out anew for each move, because the handle shifts with
            // the width it sets. A local position fixed at the start would drift away from the
            // pointer's place on the screen.
            QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global,
                             Qt::LeftButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(handle, &move);
        }
        // Nothing is stored while dragging.
        EXPECT_EQ(prefs.writes(), writesBefore);
        // The release point is local to a handle that has already moved: after a travel of 40 it
        // lies some 80 pixels from the start on the screen. The width must still be 280, so the
        // last move decides it and the release only ends the drag and stores.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(c.travel, 0));
        EXPECT_EQ(bed.scaffold->expandedWidth(), c.expected) << c.travel;
        EXPECT_EQ(prefs.writes(), writesBefore + 1);
        EXPECT_EQ(prefs.navigationWidth(), c.expected);
        EXPECT_EQ(bed.scaffold->sideNavigation()->width(), static_cast<int>(c.expected));
    }
}

// Press and release with no move between them. The preference was never written, yet one write
// with the default 240 is expected, so a stored width does not prove that the user changed it.
TEST(AdaptiveScaffoldTest, ADragThatChangesNothingIsStillStored) {
    MemoryNavigationPreferences prefs;
    ScaffoldTestBed bed(1200, Qt::LeftToRight, &prefs);
    QTest::mousePress(bed.scaffold->resizeHandle(), Qt::LeftButton, {}, QPoint(5, 300));
    QTest::mouseRelease(bed.scaffold->resizeHandle(), Qt::LeftButton, {}, QPoint(5, 300));
    EXPECT_EQ(prefs.writes(), 1);
    EXPECT_EQ(prefs.navigationWidth(), 240.0);
}

TEST(AdaptiveScaffoldTest, KeyboardAndAssistiveStepsMoveSixteenPixelsAndStoreEachStep) {
    MemoryNavigationPreferences prefs;
    // Stored before the bed is built, so this write is not among those counted from `writes`
    // below.
    prefs.setNavigationWidth(240);
    ScaffoldTestBed bed(1200, Qt::LeftToRight, &prefs);
    NavigationResizeHandle *handle = bed.scaffold->resizeHandle();
    EXPECT_EQ(handle->valueText(), QStringLiteral("240 pixels"));
    EXPECT_EQ(handle->increasedValueText(), QStringLiteral("256 pixels"));
    EXPECT_EQ(handle->decreasedValueText(), QStringLiteral("224 pixels"));
    EXPECT_EQ(handle->accessibleName(), QStringLiteral("Resize navigation sidebar"));

    const int writes = prefs.writes();
    // One step right and two left give 256, 240 and 224. That is three writes, since a key step
    // has no release to wait for and is stored on its own.
    QTest::keyClick(handle, Qt::Key_Right);
    EXPECT_EQ(bed.scaffold->expandedWidth(), 256);
    EXPECT_EQ(prefs.navigationWidth(), 256.0);
    QTest::keyClick(handle, Qt::Key_Left);
    QTest::keyClick(handle, Qt::Key_Left);
    EXPECT_EQ(bed.scaffold->expandedWidth(), 224);
    EXPECT_EQ(prefs.writes(), writes + 3);
    // Alt+Left is Back, not a step.
    QTest::keyClick(handle, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(bed.scaffold->expandedWidth(), 224);
    EXPECT_EQ(prefs.writes(), writes + 3);

    // Through assistive technology: the slider's increase action.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(handle);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Slider);
    EXPECT_EQ(node->text(QAccessible::Value), QStringLiteral("224 pixels"));
    ASSERT_NE(node->actionInterface(), nullptr);
    // Eight steps of 16 from 224 reach 224 + 128 = 352. The ninth would reach 368 and stops at the
    // limit of 360.
    for (int i = 0; i < 8; ++i) {
        node->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    }
    EXPECT_EQ(bed.scaffold->expandedWidth(), 352);
    node->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(bed.scaffold->expandedWidth(), 360);
    // The announced next value obeys the same limit: at 360 it says 360 and not 376.
    EXPECT_EQ(handle->increasedValueText(), QStringLiteral("360 pixels"));
    const int atTop = prefs.writes();
    // A step at the limit leaves the width alone but is stored all the same, like the drag that
    // changes nothing.
    node->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(bed.scaffold->expandedWidth(), 360);
    EXPECT_EQ(prefs.writes(), atTop + 1);
}

TEST(AdaptiveScaffoldTest, RoundsHalvesAwayFromZeroInTheHandleTexts) {
    // 240.5 tells the rounding rules apart: rounding halves to the even number would give 240
    // here. 240.49 shows that less than a half goes down.
    EXPECT_EQ(NavigationResizeHandle::pixelsText(240.5), QStringLiteral("241 pixels"));
    EXPECT_EQ(NavigationResizeHandle::pixelsText(240.49), QStringLiteral("240 pixels"));
}

TEST(AdaptiveScaffoldTest, HandleLineIsThickerAndPinkWhileHoveredOrDragged) {
    ScaffoldTestBed bed(1200);
    NavigationResizeHandle *handle = bed.scaffold->resizeHandle();
    EXPECT_EQ(handle->lineWidth(), 1.0);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 300));
    // The line's look is read after time has passed on the virtual clock; real waiting would not
    // move it.
    bed.scheduler.advance(200);
    EXPECT_EQ(handle->lineWidth(), 2.0);
    // rgb() leaves the alpha out, so the colour and the 72 % opacity are checked apart, the
    // opacity with room for how QColor stores it.
    EXPECT_EQ(handle->lineColor().rgb(), QColor(0xFF, 0x4D, 0x8D).rgb());
    EXPECT_NEAR(handle->lineColor().alphaF(), 0.72, 0.01);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(5, 300));
    bed.scheduler.advance(200);
    EXPECT_EQ(handle->lineWidth(), 1.0);
}

// The first key names the page, the second the entry to mark when that page has none of its own.
// "disliked" therefore marks "love", while the title and the app bar's object name still come from
// "disliked".
TEST(AdaptiveScaffoldTest, SelectionFollowsTheRouteAndNoneSelectsNothing) {
    ScaffoldTestBed bed(1200);
    bed.scaffold->setRoute(QStringLiteral("disliked"), QStringLiteral("love"));
    EXPECT_TRUE(bed.sideEntry(QStringLiteral("love"))->isSelected());
    EXPECT_EQ(bed.scaffold->destination()->title, QStringLiteral("Dislike"));
    EXPECT_EQ(bed.scaffold->appBar()->objectName(), QStringLiteral("app_bar_menu_disliked"));
    bed.scaffold->setRoute(std::nullopt);
    // -1 stands for no selection. The loop then asks the entries themselves, as a stale highlight
    // could survive a correct index.
    EXPECT_EQ(bed.scaffold->selectedIndex(), -1);
    for (NavigationEntry *entry : bed.scaffold->sideNavigation()->entries()) {
        EXPECT_FALSE(entry->isSelected()) << entry->objectName().toStdString();
    }
}

// Clicking the entry of the page already open must not push that page a second time; the click on
// /feed shows that the same path does push for another entry.
TEST(AdaptiveScaffoldTest, TappingTheSelectedSideEntryDoesNothingAndAnotherOpensIt) {
    ScaffoldTestBed bed(1200);
    bed.scaffold->setRoute(QStringLiteral("/search"));
    NavigationEntry *search = bed.sideEntry(QStringLiteral("/search"));
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_TRUE(bed.pushed.isEmpty());
    QTest::mouseClick(bed.sideEntry(QStringLiteral("/feed")), Qt::LeftButton);
    EXPECT_EQ(bed.pushed, QStringList{QStringLiteral("feed")});
}

// Whether `entry` shows whole in the side bar's scrolling list.
bool adaptiveScaffoldShownWhole(const RememberedNavigationList *list, const QWidget *entry) {
    // The entry's box is taken in viewport coordinates, so an entry scrolled off the top gets a
    // negative y. contains() wants the whole box inside, and one row of pixels cut off is enough
    // for false. The entry has to be a descendant of the viewport for mapTo().
    const QRect shown(entry->mapTo(list->viewport(), QPoint(0, 0)), entry->size());
    return list->viewport()->rect().contains(shown);
}

TEST(AdaptiveScaffoldTest, ArrowKeysMoveTheKeyboardAlongTheSideBarAndKeepItInView) {
    ScaffoldTestBed bed(1200);
    // Too low for every entry: the list scrolls.
    bed.window.resize(1200, 320);
    bed.scaffold->setGeometry(0, 0, 1200, 320);
    // Qt gives keyboard focus only inside the active window; without this line focusWidget() would
    // not follow the setFocus() calls below.
    QApplication::setActiveWindow(&bed.window);
    auto *list = bed.scaffold->findChild<RememberedNavigationList *>(
        QStringLiteral("adaptive_navigation_scroll_view"));
    ASSERT_NE(list, nullptr);
    // If the list could not scroll, the checks that entries are brought into view would pass
    // without testing anything.
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
    const std::vector<NavigationEntry *> entries = bed.scaffold->sideNavigation()->entries();
    ASSERT_GT(entries.size(), 6U);
    entries.front()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(entries.front()->hasFocus());
    // Down is sent to whatever has the focus at the time, so a step that goes wrong is caught at
    // its own index rather than at the end of the walk.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_TRUE(entries[i]->hasFocus()) << i;
        EXPECT_TRUE(adaptiveScaffoldShownWhole(list, entries[i])) << i;
    }
    // The last one keeps the keyboard; Up goes back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(entries.back()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_TRUE(entries[entries.size() - 2]->hasFocus());
    // Tab into the first entry while the list is scrolled to its end: it
    // comes out from under the header.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // Makes sure that the first entry really is out of view, so that its return can only come from
    // the focus change on the next line.
    ASSERT_FALSE(adaptiveScaffoldShownWhole(list, entries.front()));
    entries.front()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(adaptiveScaffoldShownWhole(list, entries.front()));
}

// Compares the two side navigations: at 800 the rail has room for icons alone and the name moves
// into the tooltip, while at 1200 the name is written out and a tooltip would say it twice.
TEST(AdaptiveScaffoldTest, RailHasTooltipsAndNoLabelsTheSideBarLabelsAndNoTooltips) {
    ScaffoldTestBed rail(800);
    EXPECT_EQ(
        rail.scaffold->findChild<QWidget *>(QStringLiteral("adaptive_navigation_section_features")),
        nullptr);
    EXPECT_EQ(rail.sideEntry(QStringLiteral("/feed"))->toolTip(), QStringLiteral("New releases"));
    EXPECT_NE(rail.scaffold->findChild<QWidget *>(QStringLiteral("adaptive_navigation_brand_mark")),
              nullptr);
    ScaffoldTestBed side(1200);
    EXPECT_NE(
        side.scaffold->findChild<QWidget *>(QStringLiteral("adaptive_navigation_section_features")),
        nullptr);
    EXPECT_NE(
        side.scaffold->findChild<QWidget *>(QStringLiteral("adaptive_navigation_section_music")),
        nullptr);
    EXPECT_TRUE(side.sideEntry(QStringLiteral("/feed"))->toolTip().isEmpty());
    EXPECT_NE(side.scaffold->findChild<QWidget *>(QStringLiteral("adaptive_navigation_full_logo")),
              nullptr);
    // Highlights are taller than the other entries.
    EXPECT_EQ(side.sideEntry(QStringLiteral("/spotify"))->height(), 50);
    EXPECT_EQ(side.sideEntry(QStringLiteral("/feed"))->height(), 48);
}

TEST(AdaptiveScaffoldTest, SelectedEntryIsFilledWithItsAccentAndInkedDark) {
    ScaffoldTestBed bed(1200);
    // Dark is set first because the accent is shown unmixed there; the light theme, further down,
    // darkens it.
    bed.theme.setBrightness(ui::theme::Brightness::dark);
    bed.scaffold->setRoute(QStringLiteral("/feed"));
    // Lets the change of fill run to its end; read earlier, currentFill() could be a shade on the
    // way.
    bed.scheduler.advance(400);
    NavigationEntry *feed = bed.sideEntry(QStringLiteral("/feed"));
    EXPECT_EQ(feed->currentFill().rgb(), QColor(0x46, 0xB7, 0xA7).rgb());
    EXPECT_EQ(feed->iconColor(), QColor(0x07, 0x09, 0x12));
    EXPECT_EQ(feed->shownIcon(), components::Glyph::newspaperFill);
    // Without a selected icon the plain one stays.
    bed.scaffold->setRoute(QStringLiteral("/spotify"));
    EXPECT_EQ(bed.sideEntry(QStringLiteral("/spotify"))->shownIcon(),
              components::Glyph::playlistImport);
    // The light theme mixes accents 16 % towards the dark ink.
    bed.theme.setBrightness(ui::theme::Brightness::light);
    const QColor mixed = feed->accent();
    // Worked through for red: 0x46 is 70 and 0x10 is 16, so 70 * 0.84 + 16 * 0.16 = 61.36, or
    // about 0.241 of 255. The tolerance of 0.005 is a little over one step of 255 and absorbs
    // rounding to whole colour levels.
    EXPECT_NEAR(mixed.redF(), 0x46 / 255.0 * 0.84 + 0x10 / 255.0 * 0.16, 0.005);
    QAccessibleInterface *node =
        QAccessible::queryAccessibleInterface(bed.sideEntry(QStringLiteral("/spotify")));
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_TRUE(node->state().selected);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Spotify"));
}

TEST(AdaptiveScaffoldTest, ThePillOpensTheDrawerWhoseEntriesCloseItFirst) {
    ScaffoldTestBed bed(500);
    bed.scaffold->setRoute(QStringLiteral("/search"));
    components::AppleInteractiveSurface *pill = bed.scaffold->appBar()->pillSurface();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->toolTip(), QStringLiteral("Navigation"));
    EXPECT_EQ(pill->accessibleName(), QStringLiteral("Search"));
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    NavigationDrawer *drawer = bed.scaffold->drawer();
    ASSERT_NE(drawer, nullptr);
    // Lets the drawer finish sliding in; its panel is at its final place only after that.
    bed.scheduler.advance(400);
    // 82 % of the window.
    EXPECT_EQ(drawer->panel()->width(), 410);
    EXPECT_EQ(drawer->panel()->x(), 0);
    EXPECT_NE(drawer->findChild<QWidget *>(QStringLiteral("drawer_navigation_section_features")),
              nullptr);
    // The selected entry only closes the drawer.
    auto *selected =
        drawer->findChild<NavigationEntry *>(QStringLiteral("drawer_navigation_item_/search"));
    ASSERT_NE(selected, nullptr);
    selected->activate();
    EXPECT_TRUE(drawer->isClosing());
    EXPECT_TRUE(bed.pushed.isEmpty());
    // Closing takes two steps: the slide out runs on the virtual clock, then the widget waits for
    // deferred deletion. No event loop runs in the test, so the deletion is flushed by hand, and
    // `drawer` and `selected` must not be used after it.
    bed.scheduler.advance(400);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bed.scaffold->drawer(), nullptr);

    bed.scaffold->openDrawer();
    bed.scheduler.advance(400);
    // The drawer is fetched again, since the one opened first has been deleted.
    bed.scaffold->drawer()
        ->findChild<NavigationEntry *>(QStringLiteral("drawer_navigation_item_/feed"))
        ->activate();
    // Checked without advancing the clock: the drawer is still there but already closing, and the
    // route has been pushed without waiting for the slide to end.
    EXPECT_TRUE(bed.scaffold->drawer()->isClosing());
    EXPECT_EQ(bed.pushed, QStringList{QStringLiteral("feed")});
}

TEST(AdaptiveScaffoldTest, DrawerSlidesInFromTheRightInRightToLeft) {
    ScaffoldTestBed bed(500, Qt::RightToLeft);
    bed.scaffold->openDrawer();
    bed.scheduler.advance(400);
    // The panel is 82 % of 500, which is 410, and ends at the right edge, so it starts at 90.
    EXPECT_EQ(bed.scaffold->drawer()->panel()->x(), 500 - 410);
}

TEST(AdaptiveScaffoldTest, APageWithoutAnEntryStillOffersTheDrawerInANarrowWindow) {
    ScaffoldTestBed bed(500);
    // With no destination there is no page title to show, so the pill falls back to the general
    // name; without a pill a narrow window would have no way to the navigation.
    bed.scaffold->setRoute(std::nullopt);
    ASSERT_NE(bed.scaffold->appBar()->pillSurface(), nullptr);
    EXPECT_EQ(bed.scaffold->appBar()->pillSurface()->accessibleName(),
              QStringLiteral("Navigation"));
}

TEST(AdaptiveScaffoldTest, SideBarAndDrawerEachReopenWhereTheyWereLeft) {
    // The offsets are static and keep what earlier tests in the process left behind, so both are
    // reset before the bed builds a navigation that reads them.
    NavigationScrollMemory::sideOffset() = 0;
    NavigationScrollMemory::drawerOffset() = 0;
    ScaffoldTestBed bed(1200);
    bed.window.resize(1200, 300);
    bed.scaffold->setGeometry(0, 0, 1200, 300);
    // Lets posted layout events run, since the scroll bar has no usable range before the list has
    // been laid out.
    QCoreApplication::processEvents();
    QScrollBar *bar = bed.scaffold->sideNavigation()->list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    EXPECT_EQ(NavigationScrollMemory::sideOffset(), 100);
    // Another mode builds another navigation; it opens at the same place.
    bed.resize(800);
    // resize() has just set the height to 700. It is cut to 300 again so that the rail's list can
    // still scroll as far as 100.
    bed.scaffold->setGeometry(0, 0, 800, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(bed.scaffold->sideNavigation()->list()->verticalScrollBar()->value(), 100);
    // The drawer keeps its own offset.
    EXPECT_EQ(NavigationScrollMemory::drawerOffset(), 0);
}

TEST(AdaptiveScaffoldTest, ANewPageFadesAndSlidesInWhileTheNavigationStaysStill) {
    ScaffoldTestBed bed(1200);
    AdaptiveNavigationBodyTransition *body = bed.scaffold->bodyTransition();
    const QRect navigationBefore = bed.scaffold->sideNavigation()->geometry();
    bed.scaffold->playContentTransition();
    // Read before the clock moves, this is the first frame: fully transparent and shifted by 1.8 %
    // of the body's width, which would be 18 pixels for a body of 1000.
    EXPECT_EQ(body->opacity(), 0);
    EXPECT_NEAR(body->slideOffset(), 0.018 * body->width(), 0.01);
    // At 120 the fade is past its half but not done; by 320 in total it must have ended, with the
    // offset at exactly 0 so that the page does not rest a fraction to the side.
    bed.scheduler.advance(120);
    EXPECT_GT(body->opacity(), 0.5);
    EXPECT_LT(body->opacity(), 1);
    bed.scheduler.advance(200);
    EXPECT_EQ(body->opacity(), 1);
    EXPECT_EQ(body->slideOffset(), 0);
    EXPECT_EQ(body->content()->x(), 0);
    EXPECT_EQ(bed.scaffold->sideNavigation()->geometry(), navigationBefore);
}

TEST(AdaptiveScaffoldTest, TheTitleStartsEightPixelsFromTheLeadingEdgeInBothDirections) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        ScaffoldTestBed bed(800, direction);
        bed.scaffold->setRoute(QStringLiteral("/search"));
        QCoreApplication::processEvents();
        CustomAppBar *bar = bed.scaffold->appBar();
        auto *title = bar->findChild<QWidget *>(QStringLiteral("text_menu_/search"));
        ASSERT_NE(title, nullptr);
        const QRect inBar(title->mapTo(bar, QPoint(0, 0)), title->size());
        if (direction == Qt::LeftToRight) {
            EXPECT_EQ(inBar.left(), 8);
        } else {
            // QRect::right() is the last pixel inside the box, hence the -1: in a bar 720 wide, a
            // title whose right() is 711 leaves 720 - 1 - 711 = 8 pixels.
            EXPECT_EQ(bar->width() - 1 - inBar.right(), 8);
        }
        // The settings button ends the bar, 8 pixels from its trailing edge.
        auto *settings = bar->findChild<QWidget *>(QStringLiteral("settings_button"));
        ASSERT_NE(settings, nullptr);
        const QRect button(settings->mapTo(bar, QPoint(0, 0)), settings->size());
        EXPECT_EQ(direction == Qt::LeftToRight ? bar->width() - 1 - button.right() : button.left(),
                  8);
    }
}

TEST(AdaptiveScaffoldTest, PageActionsFollowTheDestination) {
    const struct {
        const char *key;
        QStringList actions;
    } cases[] = {
        {"love",
         {"copy_resource_button", "share_button", "Notifications_button", "settings_button"}},
        {"disliked", {"share_button", "Notifications_button", "settings_button"}},
        {"/notifications", {"settings_button"}},
        {"/feed", {"Notifications_button", "settings_button"}},
    };
    // One bed serves all the rows, so each route must also remove the buttons of the one before.
    // The lists are compared whole, which checks the order of the buttons as well.
    ScaffoldTestBed bed(1200);
    for (const auto &c : cases) {
        bed.scaffold->setRoute(QString::fromLatin1(c.key));
        QStringList names;
        for (const QWidget *action : bed.scaffold->appBar()->actions()) {
            names << action->objectName();
        }
        EXPECT_EQ(names, c.actions) << c.key;
    }
}

TEST(AdaptiveScaffoldTest, TheContentKeepsSixteenPixelsFromTheSideBar) {
    ScaffoldTestBed bed(1200);
    QWidget *page = bed.scaffold->findChild<QWidget *>(QStringLiteral("adaptive_navigation_page"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->mapTo(bed.scaffold, QPoint(0, 0)).x(), 240 + 16);
    // The gap belongs to the wide side bar alone: beside the rail the page starts right at 80.
    ScaffoldTestBed rail(800);
    EXPECT_EQ(rail.scaffold->findChild<QWidget *>(QStringLiteral("adaptive_navigation_page"))
                  ->mapTo(rail.scaffold, QPoint(0, 0))
                  .x(),
              80);
}

// A page whose controls were made in another order than they show: the
// last row first, and a tile made only once its shelf loaded.
struct ReadingOrderPage {
    // `page` has to be set before button() is called, as it is the parent of the buttons. They are
    // made bottom, right, left, the reverse of how they read, so focus that merely followed the
    // order of creation would give itself away. The page has no parent here and the struct does
    // not delete it; it is meant to be handed to a bed.
    ReadingOrderPage() : page(new QWidget) {
        auto *grid = new QGridLayout(page);
        bottom = button(QStringLiteral("bottom"));
        right = button(QStringLiteral("right"));
        left = button(QStringLiteral("left"));
        grid->addWidget(left, 0, 0);
        grid->addWidget(right, 0, 1);
        // Put in row 2 across both columns, leaving row 1 free for the tile that comes later.
        grid->addWidget(bottom, 2, 0, 1, 2);
    }
    // A tile that its shelf made once it loaded: made last of all, shown
    // first in the page's second row.
    QPushButton *addLateTile() const {
        auto *tile = button(QStringLiteral("tile"));
        // The cast holds because the constructor gave the page a QGridLayout; another kind of
        // layout there would have to be changed here too.
        static_cast<QGridLayout *>(page->layout())->addWidget(tile, 1, 0);
        // A child made after its parent was shown starts hidden, and Tab passes over hidden
        // widgets.
        tile->show();
        return tile;
    }
    QPushButton *button(const QString &name) const {
        auto *made = new QPushButton(name, page);
        made->setObjectName(name);
        // Set outright because a push button's default policy comes from the platform style, and
        // the walk must not depend on that.
        made->setFocusPolicy(Qt::StrongFocus);
        return made;
    }
    QWidget *page;
    QPushButton *left = nullptr;
    QPushButton *right = nullptr;
    QPushButton *bottom = nullptr;
};

// A lost focus becomes the word "nothing", so a failed walk shows in the compared text where it
// went wrong instead of ending in a null pointer.
QString scaffoldFocusName() {
    QWidget *focus = QApplication::focusWidget();
    return focus != nullptr ? focus->objectName() : QStringLiteral("nothing");
}

TEST(AdaptiveScaffoldTest, TabGoesInReadingOrderFromTheSideBarThroughThePage) {
    ReadingOrderPage content;
    ScaffoldTestBed bed(1200, Qt::LeftToRight, nullptr, content.page);
    QApplication::setActiveWindow(&bed.window);
    // The shelf loaded after the page showed: its tile is made last of all.
    QPushButton *tile = content.addLateTile();
    const std::vector<NavigationEntry *> &entries = bed.scaffold->sideNavigation()->entries();
    ASSERT_FALSE(entries.empty());
    // Starts on the last entry, so that the first Tab has to leave the list and cross to the
    // resize handle.
    entries.back()->setFocus(Qt::TabFocusReason);
    QStringList heard;
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        heard << scaffoldFocusName();
    }
    // The side bar's edge, the page's bar, then the page as it reads; then
    // round to the side bar's top.
    EXPECT_EQ(heard.join(u' ').toStdString(),
              "adaptive_navigation_resize_handle Notifications_button settings_button left right "
              "tile bottom");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const QWidget *top = QApplication::focusWidget();
    ASSERT_NE(top, nullptr);
    // Checks only that the eighth Tab lands somewhere in the side navigation; the test below names
    // the first stop exactly.
    EXPECT_TRUE(bed.scaffold->sideNavigation()->isAncestorOf(top));
    // Shift+Tab walks back the same way.
    content.bottom->setFocus(Qt::TabFocusReason);
    // Both steps back go against the order of creation: `tile` was made last and `bottom` first,
    // yet they are neighbours on the page.
    QTest::keyClick(content.bottom, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(scaffoldFocusName(), QStringLiteral("tile"));
    QTest::keyClick(tile, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(scaffoldFocusName(), QStringLiteral("right"));
}

TEST(AdaptiveScaffoldTest, TheSideBarsListIsNoStopOfItsOwn) {
    ScaffoldTestBed bed(1200);
    auto *list = bed.scaffold->sideNavigation()->findChild<RememberedNavigationList *>();
    ASSERT_NE(list, nullptr);
    // A screen reader heard a nameless frame where the list took the focus.
    EXPECT_EQ(list->focusPolicy(), Qt::NoFocus);
    for (NavigationEntry *entry : bed.scaffold->sideNavigation()->entries()) {
        // Masked with TabFocus, as the entries may also take focus by click; just the Tab part
        // matters here.
        EXPECT_EQ(entry->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    }
}

} // namespace
} // namespace lirva::app::components::scaffold

namespace lirva::app::components::scaffold {
namespace {

TEST(NavigationTourTest, ShowsOnceOverThePillWhileHomeScIsUnsetAndStoresItAtTheEnd) {
    // Keeps homeSc in three states, of which only "never set" lets the tour start. The width is of
    // no interest here, so its methods store nothing.
    struct TourPreferences final : NavigationPreferences {
        std::optional<double> navigationWidth() const override { return std::nullopt; }
        void setNavigationWidth(double) override {}
        std::optional<bool> homeSc() const override { return value; }
        void setHomeSc(bool v) override { value = v; }
        std::optional<bool> value;
    } prefs;
    ScaffoldTestBed bed(500, Qt::LeftToRight, &prefs);
    bed.scaffold->setRoute(QStringLiteral("/feed"));
    ASSERT_TRUE(bed.scaffold->startNavigationTour());
    auto *tour = qobject_cast<NavigationTour *>(bed.scaffold->navigationTour());
    ASSERT_NE(tour, nullptr);
    const QWidget *pill = bed.scaffold->appBar()->pillSurface();
    // The hole is in the scaffold's coordinates, so the pill's box is mapped there before the two
    // are compared.
    EXPECT_EQ(tour->holeRect(), QRect(pill->mapTo(bed.scaffold, QPoint(0, 0)), pill->size()));
    EXPECT_GT(tour->bubbleRect().top(), tour->holeRect().bottom());
    EXPECT_EQ(tour->accessibleName(), QStringLiteral("Navigation"));
    EXPECT_EQ(tour->accessibleDescription(), QStringLiteral("Click to change page"));
    QTest::mouseClick(tour, Qt::LeftButton, {}, QPoint(300, 400));
    // Stored at once on the click, before the tour widget is deleted; the next start is then
    // refused because the value is no longer unset.
    EXPECT_EQ(prefs.value, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bed.scaffold->navigationTour(), nullptr);
    EXPECT_FALSE(bed.scaffold->startNavigationTour());
}

TEST(NavigationTourTest, AWideWindowMarksTheFirstEntryAndNoTourOnceItWasSeen) {
    MemoryNavigationPreferences prefs;
    // A stored false counts as seen just like true: what matters is whether a value exists, as the
    // last check of this test shows.
    prefs.setHomeSc(false);
    struct UnsetPreferences final : NavigationPreferences {
        std::optional<double> navigationWidth() const override { return std::nullopt; }
        void setNavigationWidth(double) override {}
        std::optional<bool> homeSc() const override { return std::nullopt; }
        void setHomeSc(bool) override {}
    } unset;
    ScaffoldTestBed wide(1200, Qt::LeftToRight, &unset);
    ASSERT_TRUE(wide.scaffold->startNavigationTour());
    auto *tour = qobject_cast<NavigationTour *>(wide.scaffold->navigationTour());
    ASSERT_NE(tour, nullptr);
    // At 1200 there is no pill to point at, so the tour marks the first entry of the side bar
    // instead.
    const QWidget *first = wide.scaffold->sideNavigation()->entries().front();
    EXPECT_EQ(tour->holeRect(), QRect(first->mapTo(wide.scaffold, QPoint(0, 0)), first->size()));
    EXPECT_GT(tour->bubbleRect().top(), tour->holeRect().bottom());
    ScaffoldTestBed seen(500, Qt::LeftToRight, &prefs);
    EXPECT_FALSE(seen.scaffold->startNavigationTour());
}

// Assistive technology has no pointer: the tour must offer it a way out.
TEST(NavigationTourTest, AScreenReaderDismissesTheTourWithItsPressAction) {
    MemoryNavigationPreferences prefs;
    // The tour starts only when the preference holds no value, so it is cleared before the
    // scaffold is asked.
    prefs.clearHomeSc();
    ScaffoldTestBed bed(500, Qt::LeftToRight, &prefs);
    ASSERT_TRUE(bed.scaffold->startNavigationTour());
    auto *tour = qobject_cast<NavigationTour *>(bed.scaffold->navigationTour());
    ASSERT_NE(tour, nullptr);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(tour);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Dialog);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Navigation"));
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    // Press is the one action offered, so a screen reader has a single, plain way to end the tour.
    ASSERT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(prefs.homeSc(), true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bed.scaffold->navigationTour(), nullptr);
}

// Tab and Shift+Tab move the focus before any key press is handled: they
// left the tour up over the dimmed window while the keyboard went on behind
// it. They end it as every other key does, and the keyboard is then on what
// the tour pointed at.
TEST(NavigationTourTest, TabAndShiftTabEndTheTourOnTheEntryItPointedAt) {
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        MemoryNavigationPreferences prefs;
        prefs.clearHomeSc();
        ScaffoldTestBed bed(1200, Qt::LeftToRight, &prefs);
        QApplication::setActiveWindow(&bed.window);
        ASSERT_TRUE(bed.scaffold->startNavigationTour());
        auto *tour = qobject_cast<NavigationTour *>(bed.scaffold->navigationTour());
        ASSERT_NE(tour, nullptr);
        // The tour takes the keyboard when it starts; the key below tests its own handling only if
        // that holds.
        ASSERT_TRUE(tour->hasFocus());
        QTest::keyClick(tour, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        // The tour is hidden at once but not yet deleted, so the pointer is still good here. After
        // the flush below it is not, and the scaffold is asked instead.
        EXPECT_TRUE(tour->isHidden());
        EXPECT_EQ(prefs.homeSc(), true);
        // The focus lands on the marked entry itself and not on the one after it: the Tab is used
        // up by ending the tour.
        EXPECT_EQ(QApplication::focusWidget(), bed.scaffold->sideNavigation()->entries().front());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(bed.scaffold->navigationTour(), nullptr);
    }
}

} // namespace
} // namespace lirva::app::components::scaffold

namespace lirva::app::components::scaffold {
namespace {

// A screen reader's press can leave no control with the keyboard; the
// window's own Tab then walked the controls in the order they were made.
// Tab starts at the first control as the window reads, Shift+Tab at its last.
TEST(AdaptiveScaffoldTest, TabWithNothingFocusedStartsAtTheReadingOrdersEnds) {
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        ReadingOrderPage content;
        ScaffoldTestBed bed(1200, Qt::LeftToRight, nullptr, content.page);
        QApplication::setActiveWindow(&bed.window);
        content.addLateTile();
        // Activating the window may have given some widget the focus; it is taken away so that the
        // key meets a window with nothing focused.
        if (QApplication::focusWidget() != nullptr) {
            QApplication::focusWidget()->clearFocus();
        }
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        // With no focused widget the key goes to the window itself, which is the path under test.
        QTest::keyClick(&bed.window, key,
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        if (key == Qt::Key_Tab) {
            // The home link reads before the first entry, so it is the first stop. `bottom` is the
            // last, although it was the first button made.
            EXPECT_EQ(scaffoldFocusName(), QStringLiteral("adaptive_navigation_home_link"));
        } else {
            EXPECT_EQ(scaffoldFocusName(), QStringLiteral("bottom"));
        }
    }
}

// The tour dims the window; a Tab while something else has the keyboard (a
// screen reader moved it) ends the tour and goes on in reading order, rather
// than leaving the tour up over controls the keyboard walks.
TEST(NavigationTourTest, ATabWhileAnotherControlHasTheKeyboardEndsTheTourAndReadsOn) {
    MemoryNavigationPreferences prefs;
    prefs.clearHomeSc();
    ReadingOrderPage content;
    ScaffoldTestBed bed(1200, Qt::LeftToRight, &prefs, content.page);
    QApplication::setActiveWindow(&bed.window);
    ASSERT_TRUE(bed.scaffold->startNavigationTour());
    QWidget *tour = bed.scaffold->navigationTour();
    ASSERT_NE(tour, nullptr);
    // Takes the keyboard away from the tour without a key press, as a screen reader would, and
    // leaves the tour showing.
    content.left->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(content.left, Qt::Key_Tab);
    EXPECT_TRUE(tour->isHidden());
    EXPECT_EQ(prefs.homeSc(), true);
    // Here the Tab does both jobs: it ends the tour and moves on from `left` to `right`. It does
    // not jump to the entry that the tour marked, as it does when the tour itself has the
    // keyboard.
    EXPECT_EQ(scaffoldFocusName(), QStringLiteral("right"));
}

} // namespace
} // namespace lirva::app::components::scaffold
