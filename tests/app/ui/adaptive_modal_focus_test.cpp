// The copy-to-library page and the other pages shown over the window give
// the keyboard back to what opened them when they close.
#include "app/ui/adaptive_modal.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::ui {
namespace {

TEST(AdaptiveModalFocusTest, EscapeGivesTheKeyboardBackToTheButtonThatOpenedThePage) {
    theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *first = new QPushButton(QStringLiteral("Back"));
    auto *copy = new QPushButton(QStringLiteral("Copy"));
    column->addWidget(first);
    column->addWidget(copy);
    window.resize(900, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    copy->setFocus(Qt::TabFocusReason);
    auto *modal = new AdaptiveModal(&window, UiContext{theme, scheduler}, {}, [](AdaptiveModal &) {
        auto *content = new QWidget;
        new QVBoxLayout(content);
        content->layout()->addWidget(new QLineEdit(content));
        return content;
    });
    scheduler.advance(1000);
    ASSERT_FALSE(copy->hasFocus());
    QTest::keyClick(modal, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), copy);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A reader is told a dialog opened and what it is: the page shown over the
// window was an unnamed group, and its title a line somewhere after the
// window's every control.
TEST(AdaptiveModalFocusTest, AScreenReaderMeetsTheOpenedPageAsADialogNamedByItsTitle) {
    theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    QWidget window;
    window.resize(900, 700);
    window.show();
    auto *modal = new AdaptiveModal(&window, UiContext{theme, scheduler}, {}, [](AdaptiveModal &) {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addWidget(new QLabel(QStringLiteral("  "), content));
        // A row's own line names the row, not the page.
        auto *row = new QPushButton(content);
        new QLabel(QStringLiteral("AR - Arabic"), row);
        column->addWidget(row);
        column->addWidget(new QLabel(QStringLiteral("Create invitation"), content));
        column->addWidget(
            new QLabel(QStringLiteral("The one-time link is valid for 7 days."), content));
        column->addWidget(new QPushButton(QStringLiteral("Cancel"), content));
        return content;
    });
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(modal);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Dialog);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Create invitation"));
    modal->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace lirva::app::ui
