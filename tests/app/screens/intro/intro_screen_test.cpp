#include "app/components/onboarding/action_button.h"
#include "app/components/onboarding/feature_artwork.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/intro/intro_feature_page.h"
#include "app/screens/intro/intro_screen.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/screens/tab_stops.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace lirva::app::screens::intro {
namespace {

using auth::sign_in::IntroFlowState;
using components::onboarding::ActionButton;

// Layout requests travel one level of the tree a turn.
void introScreenSettle() {
    for (int turn = 0; turn < 6; ++turn) {
        QCoreApplication::processEvents();
    }
}

class IntroScreenTest : public ::testing::Test {
protected:
    IntroScreenTest() : ui{theme, scheduler} {
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }
    ~IntroScreenTest() override {
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }

    [[nodiscard]] static IntroScreenActions actions() {
        IntroScreenActions made;
        made.done = []() {};
        made.skip = []() {};
        made.trial = []() {};
        return made;
    }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui;
};

// Every page (the connect page too), both looks, both widths, both
// directions, two languages; saved under screenshots/intro/.
TEST_F(IntroScreenTest, ScreenshotsOfEveryPage) {
    int saved = 0;
    for (const char *language : {"en", "ru"}) {
        l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(language)));
        for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
            theme.setBrightness(brightness);
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                for (const int width : {599, 1024}) {
                    IntroScreen screen(ui, actions());
                    screen.setLayoutDirection(direction);
                    screen.resize(width, 760);
                    screen.show();
                    for (int page = 0; page < 6; ++page) {
                        IntroFlowState state;
                        state.showConnectPage = page == 5;
                        state.pageIndex = page;
                        screen.render(state);
                        scheduler.advance(400);
                        const QString name =
                            QStringLiteral("intro/page%1_%2_%3_%4_%5")
                                .arg(page + 1)
                                .arg(brightness == ui::theme::Brightness::dark
                                         ? QStringLiteral("dark")
                                         : QStringLiteral("light"),
                                     QString::fromLatin1(language),
                                     direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                  : QStringLiteral("ltr"))
                                .arg(width);
                        EXPECT_FALSE(test::saveScreenshot(screen, name).isEmpty());
                        ++saved;
                    }
                }
            }
        }
    }
    EXPECT_EQ(saved, 2 * 2 * 2 * 2 * 6);
}

// Every page in Polish and Hungarian, whose titles and descriptions run
// long, both looks, both widths; saved under screenshots/intro/.
TEST_F(IntroScreenTest, ScreenshotsInPolishAndHungarian) {
    int saved = 0;
    for (const char *language : {"pl", "hu"}) {
        l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(language)));
        for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
            theme.setBrightness(brightness);
            for (const int width : {599, 1024}) {
                IntroScreen screen(ui, actions());
                screen.resize(width, 760);
                screen.show();
                for (int page = 0; page < 6; ++page) {
                    IntroFlowState state;
                    state.showConnectPage = page == 5;
                    state.pageIndex = page;
                    screen.render(state);
                    scheduler.advance(400);
                    const QString name = QStringLiteral("intro/page%1_%2_%3_ltr_%4")
                                             .arg(page + 1)
                                             .arg(brightness == ui::theme::Brightness::dark
                                                      ? QStringLiteral("dark")
                                                      : QStringLiteral("light"),
                                                  QString::fromLatin1(language))
                                             .arg(width);
                    EXPECT_FALSE(test::saveScreenshot(screen, name).isEmpty());
                    ++saved;
                }
            }
        }
    }
    EXPECT_EQ(saved, 2 * 2 * 2 * 6);
}

TEST_F(IntroScreenTest, ScreenshotsWhileConnectingWideNarrowAndShort) {
    for (const QSize size : {QSize(1024, 760), QSize(400, 760), QSize(1024, 480)}) {
        IntroScreen screen(ui, actions());
        screen.resize(size);
        screen.show();
        IntroFlowState state;
        state.pageIndex = 4;
        state.isConnecting = true;
        screen.render(state);
        scheduler.advance(400);
        EXPECT_FALSE(test::saveScreenshot(screen, QStringLiteral("intro/connecting_light_en_%1x%2")
                                                      .arg(size.width())
                                                      .arg(size.height()))
                         .isEmpty());
    }
}

TEST_F(IntroScreenTest, TheLastButtonIsDoneConnectOrASpinner) {
    IntroScreen screen(ui, actions());
    screen.resize(1024, 760);
    screen.show();
    const l10n::CustomLocalization texts;
    IntroFlowState state;
    state.pageIndex = 0;
    screen.render(state);
    auto *next = screen.findChild<ActionButton *>(QStringLiteral("intro_next_button"));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isVisibleTo(&screen));
    state.pageIndex = 4;
    screen.render(state);
    EXPECT_FALSE(next->isVisibleTo(&screen));
    auto *done = screen.findChild<ActionButton *>(QStringLiteral("intro_done_button"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->label(), texts.done());
    EXPECT_TRUE(done->isEnabledAction());
    // The connect page makes it the connect button, with its icon.
    state.showConnectPage = true;
    state.pageIndex = 5;
    screen.render(state);
    EXPECT_EQ(done->objectName(), QStringLiteral("intro_connect_apple_music_button"));
    EXPECT_EQ(done->label(), texts.loginStart());
    EXPECT_EQ(done->glyph(), components::Glyph::musicNote);
    // Connecting: disabled, busy, saying so.
    state.isConnecting = true;
    screen.render(state);
    EXPECT_TRUE(done->isBusy());
    EXPECT_FALSE(done->isEnabledAction());
    EXPECT_EQ(done->label(), texts.connectingAppleMusic());
}

TEST_F(IntroScreenTest, ANarrowScreenDropsTheIconsAndTheSpinnersText) {
    IntroScreen screen(ui, actions());
    screen.resize(400, 760);
    screen.show();
    IntroFlowState state;
    state.showConnectPage = true;
    state.pageIndex = 5;
    screen.render(state);
    auto *done =
        screen.findChild<ActionButton *>(QStringLiteral("intro_connect_apple_music_button"));
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->glyph().has_value());
    state.isConnecting = true;
    screen.render(state);
    // The spinner alone, its text read out.
    EXPECT_EQ(done->toolTip(), l10n::CustomLocalization().connectingAppleMusic());
    EXPECT_EQ(done->accessibleName(), l10n::CustomLocalization().connectingAppleMusic());
}

TEST_F(IntroScreenTest, ThePagesKeepTheirKeysArtworkAndTitles) {
    const std::vector<IntroFeatureDef> defs = IntroScreen::pageDefs();
    ASSERT_EQ(defs.size(), 6U);
    EXPECT_EQ(defs[0].key, QStringLiteral("intro_love_page"));
    EXPECT_EQ(defs[4].key, QStringLiteral("intro_spotify_page"));
    EXPECT_EQ(defs[5].key, QStringLiteral("intro_apple_music_page"));
    IntroScreen screen(ui, actions());
    screen.resize(1024, 760);
    screen.show();
    screen.goTo(4);
    QCoreApplication::processEvents();
    IntroFeaturePage *spotify = screen.page(4);
    ASSERT_NE(spotify, nullptr);
    EXPECT_EQ(spotify->artwork()->objectName(), QStringLiteral("intro_spotify_artwork"));
    EXPECT_EQ(spotify->artwork()->accessibleName(), defs[4].title);
    EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("intro_title_") + defs[4].title), nullptr);
    EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("intro_apple_music_trial_button")),
              nullptr);
    // Wide: the artwork beside the copy at its largest size.
    EXPECT_EQ(spotify->artwork()->edge(), 330);
    screen.resize(599, 760);
    introScreenSettle();
    EXPECT_EQ(spotify->artwork()->edge(), 244);
    screen.resize(1024, 500);
    introScreenSettle();
    EXPECT_EQ(spotify->artwork()->edge(), 176);
}

// The pager moves with the arrows; a screen reader walking the tree hears
// the page it shows and its place, where it heard an unnamed frame. It is
// no stop of Tab's own (that read as a filler): the page's tab is.
TEST_F(IntroScreenTest, ThePagerSaysThePageItShowsAndWhereItIs) {
    IntroScreen screen(ui, actions());
    screen.resize(1024, 760);
    screen.show();
    introScreenSettle();
    EXPECT_EQ(screen.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(screen.accessibleName(), QStringLiteral("Love"));
    EXPECT_EQ(screen.accessibleDescription(), QStringLiteral("1 / 5"));
    QTest::keyClick(&screen, Qt::Key_Right);
    EXPECT_EQ(screen.accessibleName(), QStringLiteral("Dislike"));
    EXPECT_EQ(screen.accessibleDescription(), QStringLiteral("2 / 5"));
}

// What a screen reader says of a widget: its role, its name and whether it
// is the selected one.
QString introHeard(QWidget *widget) {
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    if (node == nullptr) {
        return QStringLiteral("nothing");
    }
    QString role;
    switch (node->role()) {
    case QAccessible::Button:
        role = QStringLiteral("push button");
        break;
    case QAccessible::PageTab:
        role = QStringLiteral("page tab");
        break;
    case QAccessible::Client:
        role = QStringLiteral("filler");
        break;
    default:
        role = QString::number(node->role());
    }
    return role + QStringLiteral(" '") + node->text(QAccessible::Name) + QLatin1Char('\'') +
           (node->state().selected ? QStringLiteral(" selected") : QString());
}

// What a screen reader says of the widget that has the keyboard, which it
// finds focused.
QString introHeardFocus() {
    QWidget *focused = QApplication::focusWidget();
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(focused);
    if (node == nullptr || !node->state().focused) {
        return QStringLiteral("nothing focused");
    }
    return introHeard(focused);
}

// After Next, Tab goes round Skip, the shown page's tab and Next: the tab
// reads as a page tab named after its page and selected, where a screen
// reader read a filler named after the page. Its arrows move the pager,
// and the keyboard moves on with the tab of the page shown.
TEST_F(IntroScreenTest, AfterNextTabStopsAtTheShownPagesTabReadAsASelectedPageTab) {
    IntroScreen screen(ui, actions());
    screen.resize(1024, 760);
    screen.show();
    introScreenSettle();
    QApplication::setActiveWindow(&screen);
    auto *next = screen.findChild<ActionButton *>(QStringLiteral("intro_next_button"));
    ASSERT_NE(next, nullptr);
    next->setFocus(Qt::TabFocusReason);
    QTest::keyClick(next, Qt::Key_Space);
    ASSERT_EQ(screen.pageIndex(), 1);
    QStringList heard;
    for (QWidget *stop : lirva::test::tabStops(screen)) {
        heard << introHeard(stop);
    }
    EXPECT_EQ(heard.join(QStringLiteral(", ")).toStdString(),
              "push button 'Skip', page tab 'Dislike' selected, push button 'Next'");
    // The walk ends where it began, on Skip; the tab follows it.
    ASSERT_EQ(introHeardFocus().toStdString(), "push button 'Skip'");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(introHeardFocus().toStdString(), "page tab 'Dislike' selected");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(screen.pageIndex(), 2);
    EXPECT_EQ(introHeardFocus().toStdString(), "page tab 'Your music remote' selected");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(screen.pageIndex(), 1);
    EXPECT_EQ(introHeardFocus().toStdString(), "page tab 'Dislike' selected");
    // The tab shows the keyboard's ring around its bar.
    scheduler.advance(1000);
    EXPECT_FALSE(test::saveScreenshot(screen, QStringLiteral("intro/page_tab_focused")).isEmpty());
}

// Next on the last page but one gives way to Done in its place: the
// keyboard goes with it, where it once fell on to Skip (a keyboard user's
// next Return skipped instead of finishing).
TEST_F(IntroScreenTest, TheKeyboardOnNextStaysInItsPlaceWhenDoneTakesIt) {
    IntroScreen screen(ui, actions());
    screen.resize(1024, 760);
    screen.show();
    introScreenSettle();
    QApplication::setActiveWindow(&screen);
    auto *next = screen.findChild<ActionButton *>(QStringLiteral("intro_next_button"));
    ASSERT_NE(next, nullptr);
    next->setFocus(Qt::TabFocusReason);
    for (int press = 0; press < 4; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        introScreenSettle();
    }
    ASSERT_EQ(screen.pageIndex(), 4);
    auto *done = screen.findChild<ActionButton *>(QStringLiteral("intro_done_button"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), done);
    EXPECT_EQ(introHeardFocus().toStdString(), "push button 'Done'");
}

// The dots under the pager read as page tabs, where a screen reader found an
// object of an unknown role: one a page, named after it, the shown one
// selected; pressing one shows its page.
TEST_F(IntroScreenTest, TheDotsArePageTabsNamedAfterThePages) {
    IntroScreen screen(ui, actions());
    screen.resize(1024, 760);
    screen.show();
    introScreenSettle();
    auto *dots = screen.findChild<QWidget *>(QStringLiteral("intro_page_dots"));
    ASSERT_NE(dots, nullptr);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(dots);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("1 / 5"));
    ASSERT_EQ(list->childCount(), 5);
    const QStringList titles{QStringLiteral("Love"), QStringLiteral("Dislike")};
    for (int index = 0; index < 2; ++index) {
        QAccessibleInterface *tab = list->child(index);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), titles[index]);
        EXPECT_EQ(tab->state().selected, index == 0) << index;
    }
    list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(screen.pageIndex(), 1);
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("2 / 5"));
    EXPECT_EQ(screen.accessibleName(), QStringLiteral("Dislike"));
}

} // namespace
} // namespace lirva::app::screens::intro
