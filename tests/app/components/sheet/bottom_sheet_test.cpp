/*
 * Opens bottom sheets over a real Qt window on a virtual clock and checks where the panel rests,
 * what closes it, and where focus, keys and accessibility actions go meanwhile. In the fixture,
 * open() starts the opening coroutine, finds the new sheet among the window's children and runs
 * the slide to its end; a test then acts on the sheet and usually calls settle() before it reads
 * the outcome. One SheetOutcome gathers both the awaited result and the finished signal, so a
 * missing or doubled delivery shows up as a count. Tests that open a sheet without open() do not
 * connect that signal and read the awaited count alone. Most expected rectangles follow from the
 * 1000 by 800 window made in SetUp().
 */
#include "app/components/custom_snack_bar.h"
#include "app/components/kit_button.h"
#include "app/components/sheet/bottom_sheet.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QAccessible>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::components::sheet {
namespace {

// What the opener saw: how often the sheet reported its end and with what.
struct SheetOutcome {
    // Goes up after the co_await has returned, so it stays 0 for as long as the sheet is open.
    int awaited = 0;
    // Counts the finished signal separately from the coroutine; open() makes the connection.
    int signalled = 0;
    std::optional<QVariant> result;
};

// Takes the task by value so that the coroutine frame owns it while suspended. The outcome is held
// by plain pointer and must still exist when the sheet ends. The result is stored before the count
// goes up, so a count of 1 means that the result is already in place.
QCoro::Task<void> sheetAwaitOutcome(QCoro::Task<std::optional<QVariant>> task,
                                    SheetOutcome *outcome) {
    outcome->result = co_await std::move(task);
    ++outcome->awaited;
}

// The page under the sheet: counts the keys that reach it.
class BottomSheetTestWindow final : public QWidget {
public:
    int keys = 0;

protected:
    // The base handler still runs, so counting a key does not change how the window treats it.
    void keyPressEvent(QKeyEvent *event) override {
        ++keys;
        QWidget::keyPressEvent(event);
    }
};

// A window with an opener field, the sheet open over it on a virtual clock.
class BottomSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The geometry checks depend on this size: a 720 wide panel is centred at x = (1000 - 720)
        // / 2 = 140, and half the height puts its top edge at y = 400.
        window.resize(1000, 800);
        auto *column = new QVBoxLayout(&window);
        opener = new QLineEdit(&window);
        column->addWidget(opener);
        column->addStretch(1);
        window.show();
        // hasFocus() is true only in the active window, so the focus checks need the window
        // activated before the opener gets focus.
        QApplication::setActiveWindow(&window);
        opener->setFocus(Qt::OtherFocusReason);
    }

    // The motion settings are shared by the whole process; without the reset, a test that reduces
    // motion would change the slides of the tests after it.
    void TearDown() override { ui::MotionSettings::shared().setReduceMotion(false); }

    // Opens a sheet holding two line edits and brings it to rest.
    void open(double fraction = 0.5) {
        BottomSheetOptions options;
        options.heightFraction = fraction;
        options.accessibleName = QStringLiteral("Join a session");
        // Sets first and last as a side effect, so the two pointers are usable only after open()
        // has built the content. The new widget has no parent here and is handed over through the
        // return value.
        BottomSheetBuilder builder = [this](BottomSheet &) {
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            first = new QLineEdit(content);
            last = new QLineEdit(content);
            column->addWidget(first);
            column->addWidget(last);
            return content;
        };
        // Replaces the task of an earlier opening, if there was one. The sheet already exists when
        // this statement is done, because the lookup below finds it without the clock moving.
        waiter.emplace(
            sheetAwaitOutcome(openBottomSheet(opener, ui, std::move(options), builder), &outcome));
        // Finds a sheet by type alone, so an earlier one must be destroyed before another is
        // opened, or the lookup could return the old one.
        sheet = window.findChild<BottomSheet *>();
        // A failing ASSERT leaves open() but not the test that called it.
        ASSERT_NE(sheet, nullptr);
        // The window is the context object, so the connection does not depend on the sheet pointer
        // held by the fixture.
        QObject::connect(sheet, &BottomSheet::finished, &window,
                         [this](const std::optional<QVariant> &) { ++outcome.signalled; });
        // Well beyond the 250 ms in which the slide-in test sees the panel reach its place.
        scheduler.advance(1000);
    }

    void settle() {
        // Time goes first, so that a closing slide can end; then the deferred deletes are
        // delivered by hand, since no event loop is running here to do it. Without the second step
        // a closed sheet would linger and sheet.isNull() would stay false.
        scheduler.advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A mouse event at `at` in the window's coordinates, delivered to `target`.
    void sendMouse(QWidget *target, QEvent::Type type, QPoint at) {
        // The mapping is done afresh for each event, which matters in a drag: the panel moves
        // under the pointer, so the same window position has a different local position from one
        // event to the next. The target must be a descendant of the window.
        const QPoint local = target->mapFrom(&window, at);
        // On release the button that caused the event is still the left one, but the set of
        // buttons held down is empty.
        QMouseEvent event(type, local, window.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Drags the sheet down by `pixels` from its handle strip and lets go.
    void dragDown(int pixels) {
        QWidget *panel = sheet->panel();
        // Ten pixels below the panel's top edge, halfway across: for a panel at (140, 400) and 720
        // wide this is (500, 410). The panel geometry is relative to the sheet, which covers the
        // window from its origin, so the point also holds in window coordinates.
        const QPoint from = sheet->panelGeometry().topLeft() + QPoint(panel->width() / 2, 10);
        sendMouse(panel, QEvent::MouseButtonPress, from);
        for (int step = 1; step <= 4; ++step) {
            // Multiplying before dividing keeps the steps even in whole numbers: 120 gives 30, 60,
            // 90 and 120, and -200 gives -50 down to -200. The last move already reaches the point
            // of release.
            sendMouse(panel, QEvent::MouseMove, from + QPoint(0, pixels * step / 4));
        }
        sendMouse(panel, QEvent::MouseButtonRelease, from + QPoint(0, pixels));
    }

    // The order of these members matters: the theme and the scheduler must exist before the
    // context that is built from them, and since destruction runs backwards, both outlive the
    // window and its children.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    BottomSheetTestWindow window;
    QLineEdit *opener = nullptr;
    QLineEdit *first = nullptr;
    QLineEdit *last = nullptr;
    // Turns null by itself when the sheet is destroyed, which is how tests tell a sheet that is
    // gone from one that is merely closing.
    QPointer<BottomSheet> sheet;
    SheetOutcome outcome;
    // Optional because the coroutine starts only when a test opens a sheet, and a second opening
    // can replace it.
    std::optional<QCoro::Task<void>> waiter;
};

TEST_F(BottomSheetTest, RestsAtItsShareOfTheWindowCentredAndNoWiderThanTheColumn) {
    open(0.6);
    // 0.6 of 800 is 480, so the top edge is at 800 - 480 = 320.
    EXPECT_EQ(sheet->panelGeometry(), QRect(140, 320, 720, 480));
    window.resize(700, 500);
    EXPECT_EQ(sheet->geometry(), QRect(0, 0, 700, 500));
    // The share is applied again to the new height: 0.6 of 500 is 300, with the top at 200. At 700
    // the window is narrower than the 720 column, so the panel takes the full width.
    EXPECT_EQ(sheet->panelGeometry(), QRect(0, 200, 700, 300));
}

TEST_F(BottomSheetTest, SlidesInFromTheBottomEdgeOnTheClock) {
    // One complete opening and closing comes first, so the slide is measured on a sheet that
    // follows another one.
    open(0.5);
    sheet->dismiss();
    settle();
    // Drops the counts of the first sheet before its successor gets the same outcome.
    outcome = {};
    BottomSheetOptions options;
    options.heightFraction = 0.5;
    waiter.emplace(sheetAwaitOutcome(openBottomSheet(opener, ui, options, {}), &outcome));
    sheet = window.findChild<BottomSheet *>();
    ASSERT_NE(sheet, nullptr);
    // No time has passed yet, so the panel's top edge lies on the window's bottom edge.
    EXPECT_EQ(sheet->panelGeometry().top(), 800);
    scheduler.advance(100);
    EXPECT_GT(sheet->panelGeometry().top(), 400);
    EXPECT_LT(sheet->panelGeometry().top(), 800);
    // 100 + 150 = 250 ms in all, by which time the panel is at rest.
    scheduler.advance(150);
    EXPECT_EQ(sheet->panelGeometry().top(), 400);
}

TEST_F(BottomSheetTest, OpensAtRestAtOnceWhenTheUserAsksForLessMotion) {
    // Must be set before the sheet is made, as the panel is expected in place with no advance of
    // the clock.
    ui::MotionSettings::shared().setReduceMotion(true);
    BottomSheetOptions options;
    options.heightFraction = 0.25;
    waiter.emplace(sheetAwaitOutcome(openBottomSheet(opener, ui, options, {}), &outcome));
    sheet = window.findChild<BottomSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->panelGeometry(), QRect(140, 600, 720, 200));
    // Closing takes no frames either.
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Runs what is due now, without moving time on; the closing must be complete by then.
    scheduler.runPending();
    EXPECT_EQ(outcome.awaited, 1);
}

TEST_F(BottomSheetTest, EscapeClosesWithoutAResultAndFocusGoesBackToTheOpener) {
    open();
    // Opening moves focus to the first field of the content. The Escape below is therefore sent to
    // the field and has to find its way from there to the sheet.
    ASSERT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Escape);
    settle();
    EXPECT_EQ(outcome.awaited, 1);
    EXPECT_EQ(outcome.signalled, 1);
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_TRUE(opener->hasFocus());
    EXPECT_TRUE(sheet.isNull());
}

// The listening sheet opens from the mini player's button group, which takes
// no keyboard itself: closing gave the keyboard to that nameless group and a
// screen reader said nothing. It goes to the button within.
TEST_F(BottomSheetTest, EscapeGivesTheKeyboardToTheButtonInAnOpenerThatTakesNone) {
    auto *group = new QWidget(&window);
    group->setFocusPolicy(Qt::NoFocus);
    auto *row = new QVBoxLayout(group);
    auto *button = new QPushButton(QStringLiteral("Listen together"), group);
    row->addWidget(button);
    window.layout()->addWidget(group);
    button->setFocus(Qt::TabFocusReason);
    // The group is the opener here, not the fixture's line edit, so open() cannot be used and
    // first and last stay null.
    waiter.emplace(sheetAwaitOutcome(
        openBottomSheet(group, ui, {.heightFraction = 0.5, .accessibleName = {}, .host = nullptr},
                        [](BottomSheet &) {
                            auto *content = new QWidget;
                            new QVBoxLayout(content);
                            content->layout()->addWidget(new QLineEdit(content));
                            return content;
                        }),
        &outcome));
    settle();
    // Makes sure focus really left the button; otherwise the last check would pass even if nothing
    // had been restored.
    ASSERT_FALSE(button->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(outcome.awaited, 1);
    EXPECT_EQ(QApplication::focusWidget(), button);
}

// The page's controls under an open sheet take no press, neither from a
// screen reader nor by the keyboard (the album's Copy under a sheet opened
// the playlist picker over it); once the sheet is gone they work again.
TEST_F(BottomSheetTest, ThePageBeneathTakesNoPressWhileTheSheetIsUp) {
    int copies = 0;
    auto *copy = new KitButton(
        ui, QStringLiteral("Copy"), KitButton::Kind::outlined, [&copies] { ++copies; }, &window);
    window.layout()->addWidget(copy);
    copy->show();
    // Presses through the accessibility interface, the way a screen reader does, so neither the
    // mouse nor the stacking of widgets plays a part. The ASSERTs inside leave only the lambda.
    const auto pressCopy = [copy] {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(copy);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->actionInterface(), nullptr);
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    open();
    pressCopy();
    EXPECT_EQ(copies, 0);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(copy)->state().disabled);
    // Tab goes round the sheet and never reaches the page.
    for (int step = 0; step < 4; ++step) {
        // Focus is looked up again at each step. With two fields in the sheet, four presses go
        // round twice and end on the first field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), copy);
        EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));
    }
    QTest::keyClick(first, Qt::Key_Escape);
    settle();
    // The very same action now counts, which shows that the earlier zero came from the open sheet
    // and not from a button that ignores presses.
    pressCopy();
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(opener->isEnabled());
}

// A confirmation of something done in the sheet ("Copied to clipboard")
// shows over the sheet at 720 pixels wide, also when the messenger serves
// a part of the window (the app's frame) rather than the window itself.
TEST_F(BottomSheetTest, AConfirmationShowsAboveTheSheet) {
    // Uses a top-level widget of its own instead of the fixture's window: the messenger is given
    // the inner shell, while the sheet must attach to the outer frame. Bar and sheet thus come
    // from different levels of the tree, and their stacking has to be right all the same.
    QWidget frame;
    frame.resize(720, 800);
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(0, 0, 0, 0);
    auto *shell = new QWidget(&frame);
    column->addWidget(shell);
    auto *shellColumn = new QVBoxLayout(shell);
    auto *share = new QLineEdit(shell);
    shellColumn->addWidget(share);
    frame.show();
    SnackBarMessenger messenger(ui, shell);
    auto *opened = new BottomSheet(
        share, ui,
        BottomSheetOptions{
            .heightFraction = 0.6, .accessibleName = QStringLiteral("Share"), .host = nullptr},
        [](BottomSheet &) { return new QLabel(QStringLiteral("Share")); });
    scheduler.advance(1000);
    ASSERT_EQ(opened->parentWidget(), &frame);
    messenger.showMessage(QStringLiteral("Copied to clipboard"));
    QWidget *bar = messenger.current();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isEnabled());
    const QPoint middle = bar->mapTo(&frame, bar->rect().center());
    // childAt() returns the topmost visible child at the point, so a bar covered by the sheet
    // would yield a widget of the sheet here. A label or button inside the bar counts as the bar.
    QWidget *seen = frame.childAt(middle);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen == bar || bar->isAncestorOf(seen));
    // It stands over the frame's bottom edge, as before.
    EXPECT_GT(middle.y(), 800 / 2);
    opened->dismiss();
    // The frame is a local, so the sheet's closing is run to its end before the frame goes out of
    // scope.
    settle();
}

TEST_F(BottomSheetTest, AClickOnTheScrimClosesItAndAClickOnTheSheetDoesNot) {
    open();
    // The event goes to the sheet itself although (500, 600) lies within the panel, which spans y
    // 400 to 799. The sheet therefore has to judge by position and not by which widget got the
    // event.
    sendMouse(sheet, QEvent::MouseButtonPress, QPoint(500, 600));
    sendMouse(sheet, QEvent::MouseButtonRelease, QPoint(500, 600));
    settle();
    EXPECT_EQ(outcome.awaited, 0);
    ASSERT_FALSE(sheet.isNull());
    // y = 100 is above the panel's top edge at 400. The press alone closes the sheet; no release
    // is sent.
    sendMouse(sheet, QEvent::MouseButtonPress, QPoint(500, 100));
    settle();
    EXPECT_EQ(outcome.awaited, 1);
    EXPECT_EQ(outcome.signalled, 1);
    EXPECT_FALSE(outcome.result.has_value());
}

// One drag from the handle: a negative distance goes up, and the name becomes part of the test's
// name.
struct SheetDragCase {
    const char *name;
    int pixels;
    bool closes;
};

class BottomSheetDragTest
    : public BottomSheetTest
    , public ::testing::WithParamInterface<SheetDragCase> {};

// The sheet is 400 high: a quarter of it, 100 pixels, decides.
TEST_P(BottomSheetDragTest, ClosesOnlyWhenDraggedPastAQuarterOfItsHeight) {
    open(0.5);
    // The limit itself does not close: 100 pixels is exactly 400 / 4 and the sheet stays, while
    // 120 closes it.
    dragDown(GetParam().pixels);
    settle();
    EXPECT_EQ(outcome.awaited, GetParam().closes ? 1 : 0);
    if (GetParam().closes) {
        EXPECT_FALSE(outcome.result.has_value());
    } else {
        ASSERT_FALSE(sheet.isNull());
        // A drag that falls short must leave no offset behind; the panel is back at its resting
        // place.
        EXPECT_EQ(sheet->panelGeometry(), QRect(140, 400, 720, 400));
    }
}

INSTANTIATE_TEST_SUITE_P(Drags, BottomSheetDragTest,
                         ::testing::Values(SheetDragCase{"short", 80, false},
                                           SheetDragCase{"atThreshold", 100, false},
                                           SheetDragCase{"past", 120, true},
                                           SheetDragCase{"upwards", -200, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BottomSheetTest, FollowsTheDragWhileHeld) {
    open(0.5);
    QWidget *panel = sheet->panel();
    sendMouse(panel, QEvent::MouseButtonPress, QPoint(300, 410));
    sendMouse(panel, QEvent::MouseMove, QPoint(300, 470));
    // The pointer went from 410 to 470, so the top edge moves by the same 60, from 400 to 460. It
    // is checked before the clock advances, so the panel follows without an animation.
    EXPECT_EQ(sheet->panelGeometry().top(), 460);
    sendMouse(panel, QEvent::MouseButtonRelease, QPoint(300, 470));
    settle();
    // 60 is less than the 100 needed to close, so the release sends the panel back.
    EXPECT_EQ(sheet->panelGeometry().top(), 400);
}

TEST_F(BottomSheetTest, DeliversTheFirstResultOnceWhateverFollows) {
    open();
    sheet->finish(QStringLiteral("joined"));
    // All three further attempts come before the clock moves, while the sheet is still there, and
    // none may replace the first value or deliver a second time.
    sheet->finish(QStringLiteral("again"));
    sheet->dismiss();
    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    EXPECT_EQ(outcome.awaited, 1);
    EXPECT_EQ(outcome.signalled, 1);
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(outcome.result->toString(), QStringLiteral("joined"));
    EXPECT_TRUE(opener->hasFocus());
}

TEST_F(BottomSheetTest, TheOpenerHearsOnceWhenTheWindowGoesAwayMidClose) {
    open();
    sheet->finish(7);
    // Stops partway through the closing slide; the check below confirms that the sheet still
    // exists.
    scheduler.advance(50);
    ASSERT_FALSE(sheet.isNull());
    // Destroys the sheet directly, as a parent would its child. There is no settle() afterwards,
    // so both deliveries must have happened by the time the delete returns, and with the value
    // given to finish().
    delete sheet.data();
    EXPECT_EQ(outcome.awaited, 1);
    EXPECT_EQ(outcome.signalled, 1);
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(outcome.result->toInt(), 7);
}

TEST_F(BottomSheetTest, TabStaysInsideTheSheet) {
    open();
    ASSERT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(last->hasFocus());
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_TRUE(first->hasFocus());
    // Going backwards wraps as well: from the first field to the last.
    QTest::keyClick(first, Qt::Key_Backtab);
    EXPECT_TRUE(last->hasFocus());
}

TEST_F(BottomSheetTest, KeysTheContentLeavesNeverReachThePageBeneath) {
    open();
    // A line edit has no use for these keys, and Qt hands an unused key on to the parent widget.
    // The sheet is a descendant of the window, so it has to stop them or they would be counted
    // there.
    QTest::keyClick(first, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(first, Qt::Key_Back);
    QTest::keyClick(first, Qt::Key_F5);
    EXPECT_EQ(window.keys, 0);
    EXPECT_EQ(outcome.awaited, 0);
    sheet->dismiss();
    settle();
    // With the sheet gone the same key does reach the window, which proves that the counter works.
    QTest::keyClick(opener, Qt::Key_F5);
    EXPECT_EQ(window.keys, 1);
}

TEST_F(BottomSheetTest, IsAModalDialogWithItsNameForAssistiveTechnology) {
    open();
    // The dialog role, the name and the modal state belong to the panel, not to the sheet widget
    // that covers the window.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(sheet->panel());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Dialog);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Join a session"));
    EXPECT_TRUE(node->state().modal);
}

// The sheet as the user sees it, in both themes, narrow and wide, both
// reading directions.
TEST(BottomSheetScreenshotTest, SavesTheOpenSheetInBothThemesWidthsAndDirections) {
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        ui::theme::CustomTheme theme(brightness);
        utils::VirtualScheduler scheduler;
        const ui::UiContext ui{theme, scheduler};
        // One width below the 720 column, where the panel fills the window, and one above it,
        // where it is centred.
        for (const int width : {599, 1024}) {
            for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                // Made anew in each round, so the sheet and the opener of the previous picture are
                // destroyed with their window.
                QWidget window;
                window.setLayoutDirection(direction);
                window.setAutoFillBackground(true);
                QPalette palette = window.palette();
                palette.setColor(QPalette::Window, theme.theme().scaffoldBackground);
                window.setPalette(palette);
                window.resize(width, 640);
                auto *column = new QVBoxLayout(&window);
                auto *opener =
                    new KitButton(ui, QStringLiteral("Open"), KitButton::Kind::filled, {}, &window);
                column->addWidget(opener, 0, Qt::AlignLeading);
                column->addStretch(1);
                window.show();
                auto *sheet = new BottomSheet(
                    opener, ui, {.heightFraction = 0.5, .accessibleName = {}, .host = nullptr},
                    [&ui, direction](BottomSheet &) {
                        auto *content = new QWidget;
                        auto *inner = new QVBoxLayout(content);
                        auto *title = new QLabel(direction == Qt::RightToLeft
                                                     ? QString::fromUtf8("انضم إلى جلسة")
                                                     : QStringLiteral("Join a session"));
                        title->setFont(ui.theme.theme().font(ui.theme.text().titleMedium));
                        QPalette text = title->palette();
                        text.setColor(QPalette::WindowText, ui.theme.colors().onSurface);
                        title->setPalette(text);
                        inner->addWidget(title);
                        inner->addWidget(
                            new KitButton(ui, QStringLiteral("Join"), KitButton::Kind::filled, {}),
                            0, Qt::AlignTrailing);
                        inner->addStretch(1);
                        return content;
                    });
                scheduler.advance(1000);
                // Half of the window's 640; a sheet still sliding in is ruled out by the advance
                // above.
                EXPECT_EQ(sheet->panelGeometry().height(), 320);
                const QString name =
                    QStringLiteral("components/bottom_sheet_%1_%2_%3")
                        .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                                       : QStringLiteral("light"))
                        .arg(width)
                        .arg(direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                          : QStringLiteral("ltr"));
                ASSERT_FALSE(test::saveScreenshot(window, name).isEmpty()) << name.toStdString();
                ++saved;
            }
        }
    }
    // Two themes, two widths and two directions make 2 * 2 * 2 = 8 pictures.
    EXPECT_EQ(saved, 8);
}

} // namespace
} // namespace lirva::app::components::sheet
