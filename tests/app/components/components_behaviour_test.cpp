/*
 * Drives the component widgets with synthetic key, mouse, hover and focus events, then checks what
 * they hand to their callbacks, what they expose through Qt's accessibility interfaces and how
 * their fill, ring or selection changes. The widgets are built on the fixture's ui context, whose
 * clock is virtual: time moves when a test calls advance, so debounces, animations and snack bar
 * lifetimes are checked to the millisecond without real waiting. Some tests change process-wide
 * state, namely the loaded language, the reduced-motion flag, the announcement observer and the
 * active window. The first three are put back before the test ends, because other tests compare
 * English texts or watch animations run.
 */
#include "app/components/app_bar_buttons.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/base_icon_button.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/icon_buttons.h"
#include "app/components/input_search.h"
#include "app/components/kit_button.h"
#include "app/components/linear_progress.h"
#include "app/components/link_action_field.h"
#include "app/components/segmented_control.h"
#include "app/components/settings_list.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/accessible_announcement.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lirva::app::components {
namespace {

// GoogleTest builds a new fixture for each test, so the theme and the clock start afresh and no
// pending timer carries over from one test to the next.
class ComponentsBehaviourTest : public ::testing::Test {
protected:
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    // Stays declared last: members are initialised in declaration order and this one is built from
    // the two above. Widgets local to a test body are destroyed before the fixture, so the context
    // outlives them.
    ui::UiContext ui{theme, scheduler};
};

// Types `text` one key at a time, as a user would.
void componentsType(QLineEdit *field, const QString &text) {
    // toLatin1 gives 0 for a character outside Latin-1, so this helper suits plain Latin text such
    // as "ab" or "1234", not Arabic or emoji.
    for (const QChar c : text) {
        QTest::keyClick(field, c.toLatin1());
    }
}

// Each key must restart the wait. The keys fall at 0, 500 and 1000 ms, gaps shorter than the 600
// ms debounce, so neither "a" nor "ab" may be reported on the way.
TEST_F(ComponentsBehaviourTest, SearchDebounceReportsOnceSixHundredMsAfterTheLastKey) {
    QStringList changes;
    QStringList submits;
    InputSearch search(ui, {.onChanged = [&](const QString &t) { changes << t; },
                            .onSubmitted = [&](const QString &t) { submits << t; },
                            .debounceMs = 600});
    auto *field = search.input()->field();
    QTest::keyClick(field, 'a');
    scheduler.advance(500);
    QTest::keyClick(field, 'b');
    scheduler.advance(500);
    QTest::keyClick(field, 'c');
    // The last key was at 1000 ms, so the report is due at 1600 ms. Stopping at 1599 and then
    // adding 1 pins the exact moment, and the one report carries the whole text rather than a
    // piece per key.
    scheduler.advance(599);
    EXPECT_TRUE(changes.isEmpty());
    scheduler.advance(1);
    EXPECT_EQ(changes, QStringList{QStringLiteral("abc")});
    // Return submits at once and must also drop the change that 'd' left pending. If the timer
    // survived, "abcd" would arrive a second time, through changes, once the 600 ms are over.
    QTest::keyClick(field, 'd');
    QTest::keyClick(field, Qt::Key_Return);
    scheduler.advance(600);
    EXPECT_EQ(changes, QStringList{QStringLiteral("abc")});
    EXPECT_EQ(submits, QStringList{QStringLiteral("abcd")});
}

TEST_F(ComponentsBehaviourTest,
       SearchWithoutSubmitHandlerSubmitsToChangeAndZeroDebounceIsImmediate) {
    QStringList changes;
    InputSearch search(ui, {.onChanged = [&](const QString &t) { changes << t; }});
    componentsType(search.input()->field(), QStringLiteral("ab"));
    QTest::keyClick(search.input()->field(), Qt::Key_Return);
    // The first two entries come from the two keys, each reported without any advance of the
    // clock. The second "ab" is Return, which falls back to onChanged because no onSubmitted was
    // given.
    EXPECT_EQ(changes,
              (QStringList{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("ab")}));
}

TEST_F(ComponentsBehaviourTest, PendingChangeDiesWithTheField) {
    QStringList changes;
    {
        // The inner scope destroys the search while its 600 ms change is still pending. The list
        // and the scheduler outlive it, so a timer that was not cancelled would show up below as a
        // reported "x", or as a call into a destroyed widget.
        InputSearch search(
            ui, {.onChanged = [&](const QString &t) { changes << t; }, .debounceMs = 600});
        QTest::keyClick(search.input()->field(), 'x');
    }
    scheduler.advance(600);
    EXPECT_TRUE(changes.isEmpty());
}

// A code of four: partial entry is not reported, the full code is, and so
// is every deletion, so the owner never keeps a code the field no longer shows.
TEST_F(ComponentsBehaviourTest, FixedLengthReportsTheCompleteValueAndEveryDeletion) {
    QStringList changes;
    int clears = 0;
    InputBase input(ui, {.onChanged = [&](const QString &t) { changes << t; },
                         .onCleared = [&] { ++clears; },
                         .fixedLength = 4});
    auto *field = input.field();
    // The text grows through "1" and "12", both shorter than four, so nothing is reported. The
    // same holds for "123" further down, and the fourth digit brings the single report.
    componentsType(field, QStringLiteral("12"));
    EXPECT_TRUE(changes.isEmpty());
    componentsType(field, QStringLiteral("34"));
    EXPECT_EQ(changes, QStringList{QStringLiteral("1234")});
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(changes,
              (QStringList{QStringLiteral("1234"), QStringLiteral("123"), QStringLiteral("12")}));
    // Typing up again stays quiet until the code is whole.
    QTest::keyClick(field, '9');
    // Here the field holds "129". It has the same length as the "123" reported earlier, but it was
    // reached by typing and not by deleting, so the count stays at 3.
    EXPECT_EQ(changes.size(), 3);
    QTest::keyClick(field, '9');
    EXPECT_EQ(changes.last(), QStringLiteral("1299"));
    // The field was shortened but never emptied, so the clear handler has had no reason to run.
    EXPECT_EQ(clears, 0);
}

TEST_F(ComponentsBehaviourTest, ClearOnEmptyAndTheClearButton) {
    QStringList changes;
    int clears = 0;
    InputBase input(ui, {.onChanged = [&](const QString &t) { changes << t; },
                         .onCleared = [&] { ++clears; },
                         .clearOnEmpty = true});
    // isVisibleTo asks whether the button would show if the input itself were shown. The input is
    // never shown in this test, so isVisible would be false throughout and prove nothing.
    EXPECT_FALSE(input.clearButton()->isVisibleTo(&input));
    QTest::keyClick(input.field(), 'a');
    EXPECT_TRUE(input.clearButton()->isVisibleTo(&input));
    QTest::keyClick(input.field(), Qt::Key_Backspace);
    // With clearOnEmpty, deleting the last character goes to onCleared in place of an onChanged
    // with an empty text, so the list still holds just "a".
    EXPECT_EQ(changes, QStringList{QStringLiteral("a")});
    EXPECT_EQ(clears, 1);
    QTest::keyClick(input.field(), 'b');
    QTest::mouseClick(input.clearButton(), Qt::LeftButton);
    EXPECT_EQ(clears, 2);
    EXPECT_TRUE(input.field()->text().isEmpty());
    // The two entries are "a" and "b". Pressing the clear button empties the field and counts as a
    // clear, but adds no empty change of its own.
    EXPECT_EQ(changes.size(), 2);
}

// What a screen reader names a control by: the action it does, distinct
// from its neighbours' (the app's English texts).
TEST_F(ComponentsBehaviourTest, ScreenReadersHearWhatTheClearAndCopyButtonsDo) {
    InputBase input(ui, {});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(input.clearButton())->text(QAccessible::Name),
              QStringLiteral("Clear"));
    CopyResourceButton copy(ui, [] {});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&copy)->text(QAccessible::Name),
              QStringLiteral("Copy to library"));
    // The tooltip keeps the short word.
    EXPECT_EQ(copy.toolTip(), QStringLiteral("Copy"));
}

// setInitialText compares the new text with the one the owner gave last, not with what the field
// shows. An owner that passes the same value again on each refresh therefore doesn't wipe out what
// the user has typed since.
TEST_F(ComponentsBehaviourTest, OwnerTextReplacesOnlyWhenItChanged) {
    InputBase input(ui, {.initialText = QStringLiteral("rock")});
    QTest::keyClick(input.field(), Qt::Key_End);
    QTest::keyClick(input.field(), 's');
    // The owner's text is still "rock" while the field shows "rocks", so the call changes nothing.
    // "jazz" differs from "rock", so it replaces the typed text and puts the cursor at its end,
    // position 4.
    input.setInitialText(QStringLiteral("rock"));
    EXPECT_EQ(input.field()->text(), QStringLiteral("rocks"));
    input.setInitialText(QStringLiteral("jazz"));
    EXPECT_EQ(input.field()->text(), QStringLiteral("jazz"));
    EXPECT_EQ(input.field()->cursorPosition(), 4);
}

TEST_F(ComponentsBehaviourTest, TextAScreenReaderEntersIsReportedAndSubmittedLikeTypedText) {
    QStringList changes;
    QStringList submits;
    InputBase input(ui, {.onChanged = [&](const QString &t) { changes << t; },
                         .onSubmitted = [&](const QString &t) { submits << t; },
                         .trailingGlyph = Glyph::search,
                         .trailingLabel = QStringLiteral("Search")});
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(input.field());
    ASSERT_NE(field, nullptr);
    // ASSERT rather than EXPECT, because the next statement dereferences this pointer; a failed
    // ASSERT leaves the test instead of crashing the whole run.
    ASSERT_NE(field->editableTextInterface(), nullptr);
    // The text goes in through the accessibility interface and no key event is sent, so the input
    // cannot rely on key presses to notice a user's edit. The whole phrase comes back as one
    // change.
    field->editableTextInterface()->insertText(0, QStringLiteral("low sun"));
    EXPECT_EQ(changes, QStringList{QStringLiteral("low sun")});
    EXPECT_EQ(input.inputText(), QStringLiteral("low sun"));
    QTest::keyClick(input.field(), Qt::Key_Return);
    EXPECT_EQ(submits, QStringList{QStringLiteral("low sun")});
    // The owner's own text is not reported back as the user's.
    input.setInitialText(QStringLiteral("jazz"));
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(ComponentsBehaviourTest, AnOnOffSurfaceTellsAScreenReaderWhetherItIsOn) {
    // The checked state has three values. Unset, as at the start, makes a plain control; false
    // makes a checkable one that is off; true makes one that is on. Setting nullopt takes the
    // on/off nature away again.
    AppleInteractiveSurface like(ui);
    like.setSemanticLabel(QStringLiteral("Like"));
    like.setOnTap([] {});
    // The interface is fetched once and asked again after each setter, so it has to read the
    // surface's present state rather than a copy taken when it was created.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&like);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->state().checkable);
    like.setAccessibleChecked(false);
    EXPECT_TRUE(node->state().checkable);
    EXPECT_FALSE(node->state().checked);
    like.setAccessibleChecked(true);
    EXPECT_TRUE(node->state().checked);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Like"));
    like.setAccessibleChecked(std::nullopt);
    EXPECT_FALSE(node->state().checkable);
}

TEST_F(ComponentsBehaviourTest, SurfaceHoverFillAnimatesOverOneHundredFortyMs) {
    AppleInteractiveSurface surface(ui);
    QList<bool> hovers;
    surface.setOnHover([&](bool h) { hovers << h; });
    surface.setOnTap([] {});
    surface.resize(100, 40);
    // The enter event is built by hand and sent straight to the surface, so the test needs neither
    // a visible window nor a real pointer. The three points are the local, scene and global
    // positions.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&surface, &enter);
    scheduler.advance(70);
    // Halfway through, the fill is on its way in.
    EXPECT_GT(surface.currentFill().alpha(), 0);
    EXPECT_LT(surface.currentFill().alpha(),
              ui::theme::faded(theme.colors().onSurface, 0.055).alpha());
    // The second 70 ms complete the 140, and from here the fill must equal the target colour
    // exactly, with no remainder left by the interpolation.
    scheduler.advance(70);
    EXPECT_EQ(surface.currentFill(), ui::theme::faded(theme.colors().onSurface, 0.055));
    // Leaving runs the same way back over 140 ms. The hover handler hears each edge once, true
    // then false, and nothing during the animation.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&surface, &leave);
    scheduler.advance(140);
    EXPECT_EQ(surface.currentFill().alpha(), 0);
    EXPECT_EQ(hovers, (QList<bool>{true, false}));
}

// A filled surface keeps its fill under the pointer, a shade darker; a hover
// colour of its own still takes the fill's place.
TEST_F(ComponentsBehaviourTest, AFilledSurfaceHoveredIsItsFillAShadeDarker) {
    AppleInteractiveSurface surface(ui);
    surface.setOnTap([] {});
    surface.resize(100, 40);
    const QColor accent(0xB0, 0x10, 0x50);
    surface.setIdleFill(accent);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&surface, &enter);
    scheduler.advance(140);
    const QColor hovered = surface.currentFill();
    EXPECT_EQ(hovered.alpha(), 255);
    // The expected colour is the usual hover tint laid over the accent, compared by rgb. Opacity
    // is checked separately above: showing the bare tint in place of the fill would turn the
    // surface almost transparent.
    EXPECT_EQ(
        hovered.rgb(),
        ui::theme::blendOver(ui::theme::faded(theme.colors().onSurface, 0.055), accent).rgb());
    // A tint of 0.055 can move a channel by at most 0.055 × 255, about 14 steps, so 16 leaves some
    // room for rounding while still catching a fill that was replaced.
    EXPECT_LT(std::abs(hovered.red() - accent.red()), 16);
    // The pointer is still over the surface, and the clock is not advanced before the check, so a
    // new hover colour has to take effect at once.
    surface.setHoverFill(QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(surface.currentFill().rgb(), QColor(0x20, 0x20, 0x20).rgb());
}

// The tap handler is what makes a surface a button. With just double-tap and long-press handlers
// it keeps the arrow cursor, takes no focus and shows no hover fill, yet it still gives its label
// to a screen reader.
TEST_F(ComponentsBehaviourTest, InertSurfaceHasNoButtonRoleNoHoverFillAndNoFocus) {
    AppleInteractiveSurface surface(ui);
    surface.setOnDoubleTap([] {});
    surface.setOnLongPress([] {});
    surface.setSemanticLabel(QStringLiteral("Card"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&surface, &enter);
    scheduler.advance(140);
    EXPECT_EQ(surface.currentFill().alpha(), 0);
    EXPECT_EQ(surface.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(surface.cursor().shape(), Qt::ArrowCursor);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&surface);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Card"));
    // A group of text is read as it is, never as a control that is off (a
    // reader said "dimmed" over the join card and every empty list's note).
    EXPECT_FALSE(node->state().disabled);
    // Disabled is reported when the owner asks for it explicitly, as opposed to being inferred
    // from the absence of a tap handler.
    surface.setEnabled(false);
    EXPECT_TRUE(node->state().disabled);
}

TEST_F(ComponentsBehaviourTest, IconButtonTapsByMouseAndKeyboardAndAnnouncesItself) {
    int taps = 0;
    CloseIconButton close(
        ui, [&] { ++taps; }, {}, QStringLiteral("close_button"));
    close.show();
    // The size is checked before the clicks, since QTest clicks the middle of the widget and a
    // collapsed button could miss the press.
    EXPECT_EQ(close.size(), QSize(44, 44));
    QTest::mouseClick(&close, Qt::LeftButton);
    QTest::keyClick(&close, Qt::Key_Space);
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(close.objectName(), QStringLiteral("close_button"));
    EXPECT_EQ(close.toolTip(), QStringLiteral("Close"));
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&close);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Close"));
    // Turning the tooltip off must not take the name with it: a button that shows just a glyph has
    // no other text for a screen reader to say.
    BaseIconButton quiet(ui, Glyph::info, QStringLiteral("Info"), {.showTooltip = false});
    EXPECT_TRUE(quiet.toolTip().isEmpty());
    EXPECT_EQ(quiet.accessibleName(), QStringLiteral("Info"));
}

// There are two ways to be unavailable: the filled button was given an empty handler, while the
// icon button has a working action that setUnavailable overrides. Both must keep the button role,
// so the control is still announced as a button that is disabled.
TEST_F(ComponentsBehaviourTest, KitButtonsWithNothingToDoStayUnavailableButtons) {
    KitButton filled(ui, QStringLiteral("Create"), KitButton::Kind::filled, {});
    BaseIconButton unavailable(ui, Glyph::share, QStringLiteral("Share"), {.action = [] {}});
    unavailable.setUnavailable(QStringLiteral("Sharing isn't available right now"));
    // The list type is spelled out because the two addresses have different pointer types, from
    // which the compiler could not deduce a common element type.
    for (QWidget *button : std::initializer_list<QWidget *>{&filled, &unavailable}) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Button) << node->text(QAccessible::Name).toStdString();
        EXPECT_TRUE(node->state().disabled) << node->text(QAccessible::Name).toStdString();
        // The action interface has to exist and be empty. Offering a press that does nothing would
        // mislead a screen reader.
        ASSERT_NE(node->actionInterface(), nullptr);
        EXPECT_TRUE(node->actionInterface()->actionNames().isEmpty());
    }
}

TEST_F(ComponentsBehaviourTest, TabBarReadsAsPageTabsWithTheShownOneSelected) {
    // The bar is built around a controller that belongs to the test, so the controller is declared
    // first and outlives it.
    TabController controller(2);
    LirvaSegmentedTabBar bar(ui, {{QStringLiteral("Songs")}, {QStringLiteral("Albums")}},
                             controller);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    QAccessibleInterface *songs = QAccessible::queryAccessibleInterface(bar.buttons()[0]);
    QAccessibleInterface *albums = QAccessible::queryAccessibleInterface(bar.buttons()[1]);
    EXPECT_EQ(songs->role(), QAccessible::PageTab);
    EXPECT_EQ(albums->role(), QAccessible::PageTab);
    EXPECT_TRUE(songs->state().selected);
    EXPECT_FALSE(albums->state().selected);
    // The shown tab, too, offers what a screen reader does with a tab.
    EXPECT_EQ(songs->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});
    // The press enters through accessibility, moves the controller to index 1, and the bar then
    // takes its selection from the controller. Checking both tabs shows that the old one was
    // deselected as well.
    albums->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(controller.index(), 1);
    EXPECT_TRUE(albums->state().selected);
    EXPECT_FALSE(songs->state().selected);
    // A segmented control's choices stay buttons.
    LirvaSegmentedControl choice(ui, {{1, QStringLiteral("A")}, {2, QStringLiteral("B")}}, 1, {});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(choice.buttons()[0])->role(),
              QAccessible::Button);
}

TEST_F(ComponentsBehaviourTest, TheFocusRingShowsForTheKeyboardAndHidesAfterAClick) {
    QWidget window;
    window.resize(300, 100);
    CloseIconButton button(
        ui, [] {}, {}, QStringLiteral("ring_button"), &window);
    KitButton other(
        ui, QStringLiteral("Other"), KitButton::Kind::outlined, [] {}, &window);
    other.move(100, 0);
    window.show();
    // hasFocus is true just for a widget in the active window, so the window is activated before
    // focus is given.
    QApplication::setActiveWindow(&window);
    button.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button.hasFocus());
    // Shift stands for any use of the keyboard: it triggers nothing on the button itself, so the
    // ring is the one thing that changes.
    QTest::keyClick(&button, Qt::Key_Shift);
    // Lets the border's animation run out, because the next check compares the exact ring colour
    // and not one on the way to it.
    scheduler.advance(400);
    EXPECT_TRUE(button.isFocusRingShown());
    EXPECT_EQ(button.currentBorder(), theme.theme().focusRing);
    // A click elsewhere leaves the keyboard's focus but takes its ring.
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_TRUE(button.hasFocus());
    EXPECT_FALSE(button.isFocusRingShown());
    // No time has passed since the click, so the ring must disappear at once instead of fading.
    EXPECT_EQ(button.currentBorder().alpha(), 0);
    // Focus never left the button, so the next key has to bring the ring back without a new focus
    // event.
    QTest::keyClick(&button, Qt::Key_Shift);
    EXPECT_TRUE(button.isFocusRingShown());
}

TEST_F(ComponentsBehaviourTest, LongPressRunsItsHandlerInsteadOfTheTap) {
    int taps = 0;
    int longPresses = 0;
    AppleInteractiveSurface surface(ui);
    surface.resize(44, 44);
    surface.setOnTap([&] { ++taps; });
    surface.setOnLongPress([&] { ++longPresses; });
    QTest::mousePress(&surface, Qt::LeftButton);
    // Holding for 500 ms of virtual time reaches the long press. The release that follows would
    // normally complete a tap, so the surface must remember that this press has already been used.
    scheduler.advance(500);
    QTest::mouseRelease(&surface, Qt::LeftButton);
    EXPECT_EQ(longPresses, 1);
    EXPECT_EQ(taps, 0);
}

// The query value is "artist: " followed by the name, with each reserved character escaped: /
// becomes %2F, & becomes %26, = becomes %3D and # becomes %23. Left bare, the & would start a new
// parameter and the # would cut the rest off as a fragment.
TEST_F(ComponentsBehaviourTest, ArtistSearchAddressEncodesTheName) {
    const QUrl url = InfoIconButton::artistSearchUrl(QUrl(QStringLiteral("https://search.example")),
                                                     QStringLiteral("AC/DC & Friends=#1"));
    EXPECT_EQ(
        url.toString(QUrl::FullyEncoded),
        QStringLiteral("https://search.example/"
                       "search?source=lirvaapp&q=artist%3A%20AC%2FDC%20%26%20Friends%3D%231"));
}

TEST_F(ComponentsBehaviourTest, SegmentTapsOnlyChangeToAnotherEnabledValue) {
    QVariantList changes;
    LirvaSegmentedControl control(
        ui,
        {{1, QStringLiteral("Likes"), Glyph::thumbUp, QStringLiteral("likes")},
         {2, QStringLiteral("Dislikes"), Glyph::thumbDown, QStringLiteral("dislikes")},
         {3, QStringLiteral("Off"), Glyph::lock, QStringLiteral("off"), false, false}},
        1, [&](const QVariant &v) { changes << v; });
    control.resize(400, 42);
    control.show();
    const auto &b = control.buttons();
    // The first segment is already the selected one and the third is disabled, so neither click
    // may reach the handler.
    QTest::mouseClick(b[0], Qt::LeftButton);
    QTest::mouseClick(b[2], Qt::LeftButton);
    EXPECT_TRUE(changes.isEmpty());
    QTest::mouseClick(b[1], Qt::LeftButton);
    // The handler receives the segment's value, 2, and not its index, which is 1.
    EXPECT_EQ(changes, QVariantList{2});
    // The control keeps no selection: the owner sets it.
    EXPECT_TRUE(b[0]->isSelected());
    // The selection moves gradually: 95 ms in, the progress lies strictly between 0 and 1, and by
    // 190 ms it is exactly 1.
    control.setSelected(2);
    scheduler.advance(95);
    EXPECT_GT(b[1]->selectionProgress(), 0);
    EXPECT_LT(b[1]->selectionProgress(), 1);
    scheduler.advance(95);
    EXPECT_DOUBLE_EQ(b[1]->selectionProgress(), 1);
    EXPECT_EQ(b[2]->toolTip(), QStringLiteral("Off"));
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(b[2]);
    EXPECT_TRUE(node->state().disabled);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Off"));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(b[1])->state().selected);
}

// A list of tabs is walked with the arrows (reversed right to left), Home
// and End, around its ends and past a disabled tab; moving shows nothing,
// Space shows the tab that has the keyboard. A segmented control keeps its
// arrows for whatever holds it.
TEST_F(ComponentsBehaviourTest, ArrowsMoveTheKeyboardAlongATabListAndSpaceShowsTheTab) {
    // The from and to fields are button indices, whereas the handler reports segment values.
    struct Case {
        const char *name;
        Qt::LayoutDirection direction;
        int from;
        Qt::Key key;
        int to;
    };
    // Index 2, the last tab, is disabled in every case. Right from 1 skips it and wraps to 0; Left
    // from 0 wraps onto it, skips it and lands on 1; End stops at 1 for the same reason.
    const std::vector<Case> cases{
        {"right to the next", Qt::LeftToRight, 0, Qt::Key_Right, 1},
        {"right past the disabled around the end", Qt::LeftToRight, 1, Qt::Key_Right, 0},
        {"left around the start past the disabled", Qt::LeftToRight, 0, Qt::Key_Left, 1},
        {"end", Qt::LeftToRight, 0, Qt::Key_End, 1},
        {"home", Qt::LeftToRight, 1, Qt::Key_Home, 0},
        {"left to the next right to left", Qt::RightToLeft, 0, Qt::Key_Left, 1},
        {"right back right to left", Qt::RightToLeft, 1, Qt::Key_Right, 0},
    };
    for (const Case &c : cases) {
        // Adds the case's name to a failure message, since the checks in the loop are the same for
        // each row.
        SCOPED_TRACE(c.name);
        QVariantList changes;
        LirvaSegmentedControl tabs(ui,
                                   {{1, QStringLiteral("Together"), Glyph::add, {}},
                                    {2, QStringLiteral("Invitations"), Glyph::add, {}},
                                    {3, QStringLiteral("Devices"), Glyph::add, {}, false}},
                                   1, [&](const QVariant &v) { changes << v; });
        // Arrow movement is switched on together with the tab role; the control at the end of this
        // test leaves it off and its arrows do nothing.
        tabs.setAccessibleTabs(true);
        tabs.setLayoutDirection(c.direction);
        tabs.resize(400, 42);
        tabs.show();
        QApplication::setActiveWindow(&tabs);
        const auto &b = tabs.buttons();
        b[static_cast<std::size_t>(c.from)]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b[static_cast<std::size_t>(c.from)], c.key);
        EXPECT_TRUE(b[static_cast<std::size_t>(c.to)]->hasFocus());
        // Moving the focus must stay apart from choosing: an arrow that also changed the page
        // would report a value here.
        EXPECT_TRUE(changes.isEmpty());
    }
    QVariantList changes;
    LirvaSegmentedControl tabs(ui,
                               {{1, QStringLiteral("Together"), Glyph::add, {}},
                                {2, QStringLiteral("Invitations"), Glyph::add, {}}},
                               1, [&](const QVariant &v) { changes << v; });
    tabs.setAccessibleTabs(true);
    tabs.resize(400, 42);
    tabs.show();
    QApplication::setActiveWindow(&tabs);
    tabs.buttons()[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs.buttons()[0], Qt::Key_Right);
    // Space goes to the second button because Right has just moved the focus there. It reports
    // that tab's value, 2, the first report in this sequence.
    QTest::keyClick(tabs.buttons()[1], Qt::Key_Space);
    EXPECT_EQ(changes, QVariantList{2});
    LirvaSegmentedControl choice(
        ui, {{1, QStringLiteral("A"), Glyph::add, {}}, {2, QStringLiteral("B"), Glyph::add, {}}}, 1,
        {});
    choice.resize(400, 42);
    choice.show();
    QApplication::setActiveWindow(&choice);
    choice.buttons()[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(choice.buttons()[0], Qt::Key_Right);
    EXPECT_TRUE(choice.buttons()[0]->hasFocus());
}

// Selection is matched by value. 7 belongs to no segment, so none is marked; two segments share
// the value 1, so selecting 1 marks both of them instead of stopping at the first match.
TEST_F(ComponentsBehaviourTest, UnmatchedSelectionLeavesEverySegmentTappable) {
    LirvaSegmentedControl control(ui,
                                  {{1, QStringLiteral("A"), Glyph::add, {}},
                                   {1, QStringLiteral("B"), Glyph::add, {}},
                                   {2, QStringLiteral("C"), Glyph::add, {}}},
                                  7, {});
    for (auto *b : control.buttons())
        EXPECT_FALSE(b->isSelected());
    control.setSelected(1);
    EXPECT_TRUE(control.buttons()[0]->isSelected());
    EXPECT_TRUE(control.buttons()[1]->isSelected());
}

TEST_F(ComponentsBehaviourTest, TabsWrapperFollowsItsController) {
    TabsWrapper tabs(ui,
                     {{QStringLiteral("One"), std::nullopt, std::nullopt},
                      {QStringLiteral("Two"), std::nullopt, std::nullopt}},
                     {new QWidget, new QWidget});
    tabs.resize(400, 300);
    tabs.show();
    // A click on the tab travels through the controller to both the stacked pages and the tab's
    // own selected state, so all three must agree afterwards.
    QTest::mouseClick(tabs.tabBar()->buttons()[1], Qt::LeftButton);
    EXPECT_EQ(tabs.controller().index(), 1);
    EXPECT_EQ(tabs.pages()->currentIndex(), 1);
    EXPECT_TRUE(tabs.tabBar()->buttons()[1]->isSelected());
}

TEST_F(ComponentsBehaviourTest, SnackBarStaysItsSecondsAndOneAtATime) {
    QWidget window;
    window.resize(800, 600);
    SnackBarMessenger messenger(ui, &window);
    // Without a number of seconds the bar stays for the default 15,000 ms; with 7 it stays 7,000
    // ms.
    struct Case {
        std::optional<int> seconds;
        qint64 staysMs;
    };
    for (const Case c : {Case{std::nullopt, 15000}, Case{7, 7000}}) {
        messenger.showMessage(QStringLiteral("Saved"), c.seconds);
        // One millisecond short of the time the bar must still be there, and the last millisecond
        // must remove it. That also leaves the messenger empty for the next case.
        scheduler.advance(c.staysMs - 1);
        EXPECT_NE(messenger.current(), nullptr) << c.staysMs;
        scheduler.advance(1);
        EXPECT_EQ(messenger.current(), nullptr) << c.staysMs;
    }
    messenger.showMessage(QStringLiteral("First"));
    QPointer<QWidget> first = messenger.current();
    messenger.showMessage(QStringLiteral("Second"));
    // The first bar is dereferenced right after the second is shown, so the replaced bar has to be
    // hidden at once but may not be deleted within the same call.
    EXPECT_FALSE(first->isVisible());
    EXPECT_NE(messenger.current(), first);
}

TEST_F(ComponentsBehaviourTest, SnackBarIsANotificationAnnouncedWithItsMessage) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    SnackBarMessenger messenger(ui, &window);
    QList<QObject *> announced;
    // The observer is process-wide and the setter returns the one before it, which is kept so that
    // it can be put back.
    const auto previous = ui::setAccessibleAnnouncementObserver(
        [&announced](QObject *object) { announced << object; });
    messenger.showMessage(QStringLiteral("Copied to clipboard"));
    // Put back before the first ASSERT, which leaves the function on failure. Otherwise the
    // observer would go on holding a reference to the local list after it is gone.
    ui::setAccessibleAnnouncementObserver(previous);
    ASSERT_NE(messenger.current(), nullptr);
    // Exactly one announcement, made for the bar itself, so a message is neither missed nor read
    // twice.
    EXPECT_EQ(announced, QList<QObject *>{messenger.current()});
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(messenger.current());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Notification);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Copied to clipboard"));
}

TEST_F(ComponentsBehaviourTest, SnackBarFollowsTheWindowWhenItResizes) {
    QWidget window;
    window.resize(1000, 700);
    // The window is shown first because Qt delivers a resize event immediately to a visible widget
    // and puts it off for a hidden one; the geometry is read right after the resize below.
    window.show();
    SnackBarMessenger messenger(ui, &window);
    messenger.showMessage(QStringLiteral("Saved"));
    ASSERT_NE(messenger.current(), nullptr);
    window.resize(400, 500);
    const QRect bar = messenger.current()->geometry();
    // Inside the narrower window, centred, on its bottom edge.
    EXPECT_GE(bar.left(), 0);
    EXPECT_LE(bar.right(), 399);
    // QRect::right is the last column inside the rectangle, here at most 399. A bar 300 wide would
    // run from 50 to 349, leaving 50 columns on the left and 399 - 349 = 50 on the right.
    EXPECT_EQ(bar.left(), 400 - 1 - bar.right());
    EXPECT_LE(bar.bottom(), 499);
    EXPECT_GT(bar.bottom(), 499 - 40);
}

// A section of n rows has n - 1 dividers: none for a single row and two for three, so no line is
// drawn before the first row or after the last.
TEST_F(ComponentsBehaviourTest, SectionDividersSitOnlyBetweenRows) {
    SettingsListSection one(ui, {new SettingsListRow(ui, {.title = QStringLiteral("A")})});
    EXPECT_EQ(one.dividerCount(), 0);
    SettingsListSection three(ui, {new SettingsListRow(ui, {.title = QStringLiteral("A")}),
                                   new SettingsListRow(ui, {.title = QStringLiteral("B")}),
                                   new SettingsListRow(ui, {.title = QStringLiteral("C")})});
    EXPECT_EQ(three.dividerCount(), 2);
}

// Section titles are drawn in capitals by the interface language's rules:
// a Turkish "i" keeps its dot.
TEST_F(ComponentsBehaviourTest, SectionLabelCapitalisesByTheInterfaceLanguage) {
    l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("tr")));
    // The label settles its capitals when it is built: its text is read after English has been
    // loaded and must still follow the Turkish rules. Loading English next also puts back the
    // language that other tests expect.
    const LirvaSectionLabel turkish(ui, QStringLiteral("Senin için"), {}, 12);
    l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    const LirvaSectionLabel english(ui, QStringLiteral("Senin için"), {}, 12);
    EXPECT_EQ(turkish.text(), QStringLiteral("SENİN İÇİN"));
    EXPECT_EQ(english.text(), QStringLiteral("SENIN IÇIN"));
}

TEST_F(ComponentsBehaviourTest, SwitchRowTurnsTheValueAroundFromTheRowAndTheSwitch) {
    QList<bool> values;
    SettingsSwitchRow row(ui, QStringLiteral("Shuffle"), {}, Glyph::shuffle, std::nullopt, false,
                          [&](bool v) { values << v; });
    row.resize(400, 60);
    row.show();
    // The point lies near the left end of the 400 px row, so the click lands on the row's body.
    // The second click goes to the switch itself.
    QTest::mouseClick(row.row(), Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseClick(row.switchView(), Qt::LeftButton);
    // Both reports are true because the row was built with false and does not flip by itself: it
    // offers the opposite of the owner's value until the owner changes it.
    EXPECT_EQ(values, (QList<bool>{true, true}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row.switchView())->role(),
              QAccessible::CheckBox);
    SettingsListRow plain(ui, {.title = QStringLiteral("Version")});
    EXPECT_NE(QAccessible::queryAccessibleInterface(&plain)->role(), QAccessible::Button);
}

// The keyboard stops once on a switch row, on its switch, which says on or
// off; the row before it was a second stop of the same name that did not.
TEST_F(ComponentsBehaviourTest, TheKeyboardStopsOnceOnASwitchRowOnItsSwitch) {
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("Before"));
    // Adding a widget to the window's layout makes the window its parent, so these heap objects
    // are deleted together with the window.
    column->addWidget(before);
    auto *row = new SettingsSwitchRow(ui, QStringLiteral("Dark mode"), {}, Glyph::shuffle,
                                      std::nullopt, false, [](bool) {});
    column->addWidget(row);
    auto *after = new QPushButton(QStringLiteral("After"));
    column->addWidget(after);
    window.resize(400, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    before->setFocus(Qt::TabFocusReason);
    // Tab follows the window's focus order. Going straight to the switch and from there straight
    // to the last button shows that the row holds no second stop on either side of it.
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), row->switchView());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
}

// A row that opens or does something is one button: a screen reader says its
// title and then the line under it, which it did not before ("Spotify",
// never "Not connected").
TEST_F(ComponentsBehaviourTest, ATappableSettingsRowSaysItsSubtitleAfterItsTitle) {
    SettingsListRow row(ui, {.title = QStringLiteral("Spotify"),
                             .subtitle = QStringLiteral("Not connected"),
                             .onTap = [] {}});
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Spotify"));
    EXPECT_EQ(node->text(QAccessible::Description), QStringLiteral("Not connected"));
    // The node was fetched before this change, so the description must be read from the row each
    // time it is asked for.
    row.setSubtitle(QStringLiteral("Connected"));
    EXPECT_EQ(node->text(QAccessible::Description), QStringLiteral("Connected"));
}

TEST_F(ComponentsBehaviourTest, BlankPanelMessageIsNotDrawn) {
    // A message made of spaces counts as blank: the label is not created at all, so it takes up no
    // room in the panel.
    ModernStatePanel blank(ui, Glyph::info, QStringLiteral("Title"), QStringLiteral("   "));
    EXPECT_EQ(blank.messageLabel(), nullptr);
    ModernStatePanel full(ui, Glyph::info, QStringLiteral("Title"), QStringLiteral("Text"));
    EXPECT_NE(full.messageLabel(), nullptr);
}

TEST_F(ComponentsBehaviourTest, ErrorStateOffersARetryOnlyWhenTheViewCanTryAgain) {
    int retries = 0;
    // The helper returns a panel that has no parent, so the unique_ptr owns it and deletes it
    // together with its children.
    const std::unique_ptr<ModernStatePanel> withRetry(
        errorStatePanel(ui, QStringLiteral("Could not load"), [&retries] { ++retries; }));
    auto *retry = withRetry->findChild<KitButton *>(QStringLiteral("error_retry_button"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->label(), QStringLiteral("Please try again"));
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    const std::unique_ptr<ModernStatePanel> without(
        errorStatePanel(ui, QStringLiteral("Could not load"), {}));
    // Searches for a button of any name, so without a handler the panel may not hold even a dead
    // or renamed retry button.
    EXPECT_EQ(without->findChild<KitButton *>(), nullptr);
}

// Every control that takes the keyboard shows it, also while its window is
// not the active one (a field keeps its ring after the window loses focus).
TEST_F(ComponentsBehaviourTest, EveryFocusableControlShowsAFocusRing) {
    // Focus events are sent directly instead of calling setFocus, which needs a shown and active
    // window. The controls must therefore react to the event itself. The same two objects are
    // reused for each control.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);

    InputSearch search(ui, {.hint = QStringLiteral("Search")});
    EXPECT_FALSE(search.input()->isFocusRingShown());
    QCoreApplication::sendEvent(search.input()->field(), &in);
    EXPECT_TRUE(search.input()->isFocusRingShown());
    QCoreApplication::sendEvent(search.input()->field(), &out);
    EXPECT_FALSE(search.input()->isFocusRingShown());

    LirvaSwitch toggle(ui, false, [](bool) {});
    QCoreApplication::sendEvent(&toggle, &in);
    EXPECT_TRUE(toggle.isFocusRingShown());

    KitButton button(ui, QStringLiteral("Go"), KitButton::Kind::filled, [] {});
    QCoreApplication::sendEvent(&button, &in);
    scheduler.advance(140);
    EXPECT_TRUE(button.isFocusRingShown());

    LinkActionButton link(ui, QStringLiteral("Open"), Glyph::link);
    link.setHandler([] {});
    QCoreApplication::sendEvent(&link, &in);
    EXPECT_TRUE(link.isFocusRingShown());

    // The ring is 2 px in the theme's focus colour, which reads at 3:1
    // against the page.
    EXPECT_EQ(ui::theme::kit::surface.focusRingWidth, 2);
    EXPECT_EQ(theme.theme().focusRing.rgba(), QColor(0xF9, 0x00, 0x5A).rgba());
}

// The app bar's and the pages' icon buttons are named in the interface
// language, for a screen reader as for the tooltip.
TEST_F(ComponentsBehaviourTest, IconButtonsAreNamedInTheInterfaceLanguage) {
    // One row holds the expected texts for a language. The "Filter" text is the same in English
    // and German, so that column alone could not tell those two apart.
    struct NameCase {
        const char *language;
        QString back;
        QString share;
        QString settings;
        QString notifications;
        QString filter;
    };
    const NameCase cases[] = {
        {"en", QStringLiteral("Back"), QStringLiteral("Share"), QStringLiteral("Settings"),
         QStringLiteral("Notifications"), QStringLiteral("Filter")},
        {"de", QStringLiteral("Zurück"), QStringLiteral("Teilen"), QStringLiteral("Einstellungen"),
         QStringLiteral("Mitteilungen"), QStringLiteral("Filter")},
        {"ar", QStringLiteral("رجوع"), QStringLiteral("مشاركة"), QStringLiteral("الإعدادات"),
         QStringLiteral("الإشعارات"), QStringLiteral("الفلتر")},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.language);
        // Loaded before the buttons are built, so each set is created wholly in its own language.
        l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(c.language)));
        BackIconButton back(ui, {}, false, false);
        ShareIconButton share(ui, {}, {}, false);
        SettingsIconButton settings(ui, {});
        NotificationsIconButton notifications(ui, {});
        FilterIconButton filter(ui, Glyph::filter, false);
        EXPECT_EQ(back.accessibleName(), c.back);
        EXPECT_EQ(share.accessibleName(), c.share);
        EXPECT_EQ(share.toolTip(), c.share);
        EXPECT_EQ(settings.accessibleName(), c.settings);
        EXPECT_EQ(settings.toolTip(), c.settings);
        EXPECT_EQ(notifications.accessibleName(), c.notifications);
        EXPECT_EQ(filter.accessibleName(), c.filter);
    }
    // The language is process-wide, so English is loaded again for tests that compare English
    // texts. The checks above are EXPECTs, which carry on after a failure, so this line is still
    // reached.
    l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
}

// A wait of unknown length runs a segment along the bar and back; it is
// never an empty bar. A value ends the run; with less motion asked for the
// bar stands full, still.
TEST_F(ComponentsBehaviourTest, AnIndeterminateBarRunsAndIsNeverEmpty) {
    LinearProgress bar(ui);
    bar.resize(300, 8);
    bar.show();
    // A bar that shows a value has no running segment, which is expressed as the empty span from 0
    // to 0.
    EXPECT_EQ(bar.sweepSpan(), (std::pair<double, double>{0, 0}));
    bar.setIndeterminate(true);
    std::vector<std::pair<double, double>> spans;
    // Eight steps of 175 ms make one full sweep of 1,400 ms. Each span is recorded before the
    // clock moves, so spans[2] is the position at 350 ms, a quarter of the sweep.
    for (int step = 0; step < 8; ++step) {
        const auto [from, to] = bar.sweepSpan();
        EXPECT_GE(from, 0.0);
        EXPECT_LE(to, 1.0);
        // The ends are fractions of the bar's width. The segment keeps a length of 0.3 even at the
        // turning points, so its start stays between 0 and 0.7; the tolerance covers
        // floating-point rounding.
        EXPECT_NEAR(to - from, 0.3, 1e-9);
        spans.emplace_back(from, to);
        scheduler.advance(175);
    }
    // It moves: a quarter sweep apart the segment stands elsewhere.
    EXPECT_NE(spans[0], spans[2]);
    // After a whole sweep of 1,400 ms it is back where it was.
    EXPECT_EQ(spans[0], bar.sweepSpan());
    bar.setValue(0.5);
    EXPECT_FALSE(bar.isIndeterminate());
    EXPECT_EQ(bar.sweepSpan(), (std::pair<double, double>{0, 0}));
    // Giving a value ended the run, so it is started again to check the reduced-motion form on a
    // bar that is waiting.
    bar.setIndeterminate(true);
    ui::MotionSettings::shared().setReduceMotion(true);
    // The flag changes while the bar is already running, and the span must follow at once, without
    // any advance of the clock.
    EXPECT_EQ(bar.sweepSpan(), (std::pair<double, double>{0, 1}));
    // The setting is shared by the whole process; left on, it would also reach the animations that
    // other tests measure.
    ui::MotionSettings::shared().setReduceMotion(false);
}

} // namespace
} // namespace lirva::app::components
