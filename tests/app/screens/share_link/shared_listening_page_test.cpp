// The shared-listening section bar and the page that places it.
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/components/segmented_control.h"
#include "app/screens/share_link/shared_listening_page.h"
#include "app/screens/share_link/shared_listening_section_bar.h"
#include "app/ui/motion_settings.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lirva::app::screens::share_link {
namespace shared_listening_page_test {

using components::LirvaSegmentButton;
using components::LirvaSegmentedControl;

class SharedListeningTest : public ::testing::Test {
protected:
    SharedListeningTest() { ui::MotionSettings::shared().setReduceMotion(true); }

    // Lays `widget` out at `width` as a window of its own.
    static void layOut(QWidget &widget, int width, int height = 42) {
        widget.resize(width, height);
        widget.show();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (widget.layout() != nullptr) {
            widget.layout()->activate();
        }
    }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
};

TEST_F(SharedListeningTest, ANotNumberWidthIsWide) {
    EXPECT_TRUE(SharedListeningSectionBar::compactFor(559));
    EXPECT_FALSE(SharedListeningSectionBar::compactFor(560));
    EXPECT_FALSE(SharedListeningSectionBar::compactFor(std::numeric_limits<double>::quiet_NaN()));
}

TEST_F(SharedListeningTest, At559TheBarShowsFiveEqualIconsWithTheKeyOnTheControl) {
    SharedListeningSectionBar bar(ui, SharedListeningSection::friends, {});
    bar.setLocale(QLocale(QStringLiteral("en_US")));
    layOut(bar, 559);
    ASSERT_TRUE(bar.isCompact());
    LirvaSegmentedControl *control = bar.control();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->objectName(), QStringLiteral("shared_listening_section_tabs"));
    EXPECT_EQ(bar.findChildren<QScrollArea *>().size(), 0);
    control->layout()->activate();
    ASSERT_EQ(control->buttons().size(), 5u);
    const int first = control->buttons().front()->width();
    for (LirvaSegmentButton *button : control->buttons()) {
        EXPECT_FALSE(button->segment().showLabel) << button->objectName().toStdString();
        EXPECT_NEAR(button->width(), first, 1) << button->objectName().toStdString();
        // The label stays the tooltip and the accessible name.
        EXPECT_EQ(button->toolTip(), button->segment().label);
        EXPECT_EQ(button->accessibleName(), button->segment().label);
    }
    EXPECT_TRUE(control->buttons()[2]->isSelected());
}

TEST_F(SharedListeningTest, At560TheLabelledSegmentsScrollInAViewThatCarriesTheKey) {
    SharedListeningSectionBar bar(ui, SharedListeningSection::devices, {});
    layOut(bar, 560);
    ASSERT_FALSE(bar.isCompact());
    const QList<QScrollArea *> scrollers = bar.findChildren<QScrollArea *>();
    ASSERT_EQ(scrollers.size(), 1);
    EXPECT_EQ(scrollers.front()->objectName(), QStringLiteral("shared_listening_section_tabs"));
    EXPECT_EQ(scrollers.front()->widget(), bar.control());
    EXPECT_TRUE(bar.control()->objectName().isEmpty());
    for (LirvaSegmentButton *button : bar.control()->buttons()) {
        EXPECT_TRUE(button->segment().showLabel);
    }
    // Back below 560 the bar turns compact again.
    layOut(bar, 420);
    EXPECT_TRUE(bar.isCompact());
    EXPECT_EQ(bar.control()->objectName(), QStringLiteral("shared_listening_section_tabs"));
}

// The sections are pages: a screen reader reads a list of page tabs, the
// shown section selected, in both the compact and the labelled bar.
TEST_F(SharedListeningTest, AScreenReaderReadsTheSectionsAsPageTabs) {
    for (const int width : {420, 900}) {
        SCOPED_TRACE(width);
        SharedListeningSectionBar bar(ui, SharedListeningSection::friends, {});
        layOut(bar, width);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(bar.control());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->role(), QAccessible::PageTabList);
        const std::vector<LirvaSegmentButton *> &buttons = bar.control()->buttons();
        ASSERT_EQ(buttons.size(), 5u);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(buttons[i]);
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->role(), QAccessible::PageTab);
            EXPECT_EQ(tab->state().selected, i == 2);
        }
    }
}

// Choosing a section replaces the page, and its bar with it: the keyboard
// went to the new page's first control, the first tab, and a user moving
// along the tabs started again from there. The chosen tab keeps it; a
// choice by pointer leaves the keyboard where the stack puts it.
TEST_F(SharedListeningTest, TheTabChosenFromTheKeyboardKeepsItOnThePageThatReplacesThisOne) {
    for (const bool keyboard : {true, false}) {
        SCOPED_TRACE(keyboard ? "keyboard" : "screen reader's press, nothing focused");
        QWidget window;
        auto *box = new QVBoxLayout(&window);
        std::unique_ptr<SharedListeningSectionBar> next;
        auto *first = new SharedListeningSectionBar(
            ui, SharedListeningSection::session,
            [&](SharedListeningSection section) {
                next = std::make_unique<SharedListeningSectionBar>(ui, section, nullptr);
            },
            &window);
        box->addWidget(first);
        layOut(window, 800, 100);
        QApplication::setActiveWindow(&window);
        LirvaSegmentButton *friends = first->control()->buttons()[2];
        if (keyboard) {
            friends->setFocus(Qt::TabFocusReason);
            QTest::keyClick(friends, Qt::Key_Space);
        } else {
            if (QApplication::focusWidget() != nullptr) {
                QApplication::focusWidget()->clearFocus();
            }
            friends->accessiblePress();
        }
        ASSERT_NE(next, nullptr);
        delete first;
        next->setParent(&window);
        box->addWidget(next.get());
        next->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(next->control()->buttons()[2]->hasFocus(), keyboard);
        next->setParent(nullptr);
    }
}

// Crossing the compact width lays the bar out anew: the tab that had the
// keyboard keeps it.
TEST_F(SharedListeningTest, TheFocusedTabKeepsTheKeyboardWhenTheBarTurnsCompact) {
    QWidget window;
    auto *box = new QVBoxLayout(&window);
    box->setContentsMargins(0, 0, 0, 0);
    auto *bar =
        new SharedListeningSectionBar(ui, SharedListeningSection::session, nullptr, &window);
    box->addWidget(bar);
    layOut(window, 800, 100);
    QApplication::setActiveWindow(&window);
    bar->control()->buttons()[3]->setFocus(Qt::TabFocusReason);
    layOut(window, 400, 100);
    ASSERT_TRUE(bar->isCompact());
    EXPECT_TRUE(bar->control()->buttons()[3]->hasFocus());
}

struct SegmentCase {
    const char *key;
    const char *english;
    const char *russian;
    components::Glyph glyph;
};

TEST_F(SharedListeningTest, SegmentsComeInOrderWithTheirKeysLabelsAndIcons) {
    const SegmentCase cases[] = {
        {"shared_listening_section_tab_session", "Together", "Вместе",
         components::Glyph::cellTower},
        {"shared_listening_section_tab_family", "Family", "Семья", components::Glyph::family},
        {"shared_listening_section_tab_friends", "Friends", "Друзья", components::Glyph::group},
        {"shared_listening_section_tab_invitations", "Invitations", "Приглашения",
         components::Glyph::personAdd},
        {"shared_listening_section_tab_devices", "Devices", "Устройства",
         components::Glyph::devices},
    };
    for (const char *localeName : {"en_US", "ru_RU"}) {
        SharedListeningSectionBar bar(ui, SharedListeningSection::session, {});
        bar.setLocale(QLocale(QString::fromLatin1(localeName)));
        const bool russian = QString::fromLatin1(localeName).startsWith(QStringLiteral("ru"));
        const std::vector<LirvaSegmentButton *> &buttons = bar.control()->buttons();
        ASSERT_EQ(buttons.size(), std::size(cases));
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const SegmentCase &c = cases[i];
            EXPECT_EQ(buttons[i]->objectName(), QString::fromLatin1(c.key));
            EXPECT_EQ(buttons[i]->segment().label,
                      QString::fromUtf8(russian ? c.russian : c.english));
            EXPECT_EQ(buttons[i]->segment().icon, c.glyph);
            EXPECT_TRUE(buttons[i]->segment().enabled);
        }
    }
    EXPECT_EQ(toString(SharedListeningSection::invitations),
              QStringLiteral("SharedListeningSection.invitations"));
}

class SectionSelection : public SharedListeningTest {
protected:
    QStringList names() const {
        QStringList list;
        for (const auto &page : home->pages().value_or(std::vector<router::RoutePage>{})) {
            list << page.name;
        }
        return list;
    }

    std::shared_ptr<base::navigation::NavlvRouterDelegate> home =
        base::navigation::NavlvRouterDelegate::home(
            std::make_shared<base::navigation::PageRegistry>());
};

// The invitations section leads to the invitations the user made, and the
// whole stack goes: moving between sections builds no back stack.
TEST_F(SectionSelection, ChoosingInvitationsReplacesTheStackWithTheRequestsPage) {
    int taps = 0;
    base::navigation::NavigateFeedback feedback;
    feedback.tap = [&taps] { ++taps; };
    home->setFeedback(feedback);
    home->replace(QUrl(QStringLiteral("home")));
    home->push(QUrl(QStringLiteral("family")));
    base::navigation::RelationshipInviteNavigate::open(*home, QStringLiteral("tok"));
    ASSERT_EQ(names().size(), 3);
    taps = 0;
    // The invitation page's own bar shows invitations as chosen: that
    // segment does not react.
    SharedListeningSectionBar invitePage(ui, SharedListeningSection::invitations,
                                         sharedListeningSelect(*home));
    invitePage.control()->buttons()[3]->accessiblePress();
    EXPECT_EQ(names().size(), 3);
    EXPECT_EQ(taps, 0);
    SharedListeningSectionBar sharePage(ui, SharedListeningSection::session,
                                        sharedListeningSelect(*home));
    sharePage.control()->buttons()[3]->accessiblePress();
    EXPECT_EQ(names(), QStringList{QStringLiteral("RelationshipsPage-requests")});
    EXPECT_EQ(home->currentConfiguration().location(), QStringLiteral("/relationship-requests"));
    EXPECT_EQ(taps, 1);
}

struct RouteCase {
    SharedListeningSection section;
    const char *pageName;
};

TEST_F(SectionSelection, EverySectionReplacesTheStackWithItsPage) {
    const RouteCase cases[] = {
        {SharedListeningSection::session, "ShareLinksPage"},
        {SharedListeningSection::family, "RelationshipsPage-family"},
        {SharedListeningSection::friends, "RelationshipsPage-friends"},
        {SharedListeningSection::invitations, "RelationshipsPage-requests"},
        {SharedListeningSection::devices, "OwnerDevicesPage"},
    };
    for (const RouteCase &c : cases) {
        home->replace(QUrl(QStringLiteral("home")));
        home->push(QUrl(QStringLiteral("settings")));
        sharedListeningSelect (*home)(c.section);
        EXPECT_EQ(names(), QStringList{QString::fromLatin1(c.pageName)}) << c.pageName;
    }
}

class PagePlacement : public SectionSelection {
protected:
    // A page around a screen that has an app-bar action of its own.
    std::unique_ptr<SharedListeningPage> makePage() {
        auto screen = std::make_unique<QLabel>(QStringLiteral("screen"));
        ui::PageFrame own;
        own.appBarActions = [](QWidget *parent) {
            return std::vector<QWidget *>{new QLabel(QStringLiteral("action"), parent)};
        };
        own.scaffoldKey = QStringLiteral("screen_scaffold");
        ui::PageFrame::attach(*screen, std::move(own));
        return std::make_unique<SharedListeningPage>(ui, SharedListeningSection::invitations,
                                                     std::move(screen),
                                                     sharedListeningSelect(*home));
    }
};

TEST_F(PagePlacement, A599WindowShowsTheBarAboveTheScreen) {
    std::unique_ptr<SharedListeningPage> page = makePage();
    layOut(*page, 599, 700);
    EXPECT_TRUE(page->barAboveScreen());
    EXPECT_TRUE(page->inlineBar()->isVisibleTo(page.get()));
    EXPECT_LT(page->inlineBar()->mapTo(page.get(), QPoint(0, 0)).y(),
              page->screen()->mapTo(page.get(), QPoint(0, 0)).y());
    const ui::PageFrame *frame = ui::PageFrame::of(page.get());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->titleTrailing);
    QWidget appBar;
    QWidget *trailing = frame->titleTrailing(&appBar);
    ASSERT_NE(page->appBarBar(), nullptr);
    // The app bar shows what it is given: the bar inside keeps out of it.
    EXPECT_FALSE(page->appBarBar()->isVisibleTo(trailing));
}

TEST_F(PagePlacement, A600WindowPutsTheBarInTheAppBar) {
    std::unique_ptr<SharedListeningPage> page = makePage();
    layOut(*page, 600, 700);
    EXPECT_FALSE(page->barAboveScreen());
    EXPECT_FALSE(page->inlineBar()->isVisibleTo(page.get()));
    const ui::PageFrame *frame = ui::PageFrame::of(page.get());
    ASSERT_NE(frame, nullptr);
    QWidget appBar;
    QWidget *trailing = frame->titleTrailing(&appBar);
    SharedListeningSectionBar *bar = page->appBarBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisibleTo(trailing));
    EXPECT_EQ(bar->selected(), SharedListeningSection::invitations);
    // The window narrows: the bar moves above the screen.
    layOut(*page, 599, 700);
    EXPECT_FALSE(bar->isVisibleTo(trailing));
    EXPECT_TRUE(page->inlineBar()->isVisibleTo(page.get()));
}

TEST_F(PagePlacement, EveryPageIsTitledAsTheShareLinksDestinationAndKeepsTheScreensFrame) {
    std::unique_ptr<SharedListeningPage> page = makePage();
    const ui::PageFrame *frame = ui::PageFrame::of(page.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->navigationRouteName, QStringLiteral("/shareLinks"));
    EXPECT_EQ(frame->scaffoldKey, QStringLiteral("screen_scaffold"));
    ASSERT_TRUE(frame->appBarActions);
    QWidget appBar;
    EXPECT_EQ(frame->appBarActions(&appBar).size(), 1u);
}

} // namespace shared_listening_page_test
} // namespace lirva::app::screens::share_link
