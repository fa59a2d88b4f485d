// The copy-to-library page and the other pages shown over the window give
// the keyboard back to what opened them when they close.
#include "app/ui/adaptive_modal.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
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

} // namespace
} // namespace lirva::app::ui
