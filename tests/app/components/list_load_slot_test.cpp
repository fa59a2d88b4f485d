/*
 * Drives a slot that shows a loading bar, an error or the built list in one place of a view. The
 * fixture's render passes the inputs to the slot, which calls the build function only when the
 * content has to change; that function returns either the slot's own placeholder or a new list.
 * The tests tell the states apart by the object name of the current widget, and a kept widget from
 * a rebuilt one by its pointer and the build count.
 */
#include "app/components/list_load_slot.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace lirva::app::components {
namespace {

// A view over a list that loads elsewhere, as the share tabs use the slot:
// the list itself is one label naming its rows.
class ListLoadSlotTest : public ::testing::Test {
protected:
    // No rows means not loaded yet, while an empty list counts as loaded. The comparison lets
    // equal inputs be recognised, so that the shown widget can stay.
    struct Inputs {
        std::optional<QStringList> rows;
        std::optional<QString> loadError;
        friend bool operator==(const Inputs &, const Inputs &) = default;
    };

    void render(const Inputs &inputs) {
        slot.render(inputs, inputs.rows.has_value(), inputs.loadError,
                    [this](const Inputs &next) -> QWidget * {
                        // The slot decides whether its placeholder is the bar or the error, so
                        // this function needs no case for loadError.
                        if (!next.rows) {
                            return slot.placeholder(&view);
                        }
                        auto *list = new QLabel(next.rows->join(QLatin1Char(',')), &view);
                        list->setObjectName(QStringLiteral("rows"));
                        ++builds;
                        return list;
                    });
    }

    [[nodiscard]] QString shown() const {
        return slot.current() != nullptr ? slot.current()->objectName() : QStringLiteral("none");
    }

    // The order matters: ui is built from theme and scheduler, and slot from ui and view. Members
    // go in reverse order, so the slot is destroyed before what it was given.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    QWidget view;
    int retries = 0;
    int builds = 0;
    ListLoadSlotOf<Inputs> slot{ui,
                                &view,
                                {.loadingKey = QStringLiteral("loading"),
                                 .errorKey = QStringLiteral("failed"),
                                 .onRetry = [this] { ++retries; }}};
};

TEST_F(ListLoadSlotTest, ShowsTheBarThenTheListAndKeepsItForTheSameInputs) {
    render({});
    EXPECT_EQ(shown(), QStringLiteral("loading"));
    render({QStringList{QStringLiteral("a")}, {}});
    EXPECT_EQ(shown(), QStringLiteral("rows"));
    QWidget *list = slot.current();
    render({QStringList{QStringLiteral("a")}, {}});
    EXPECT_EQ(slot.current(), list);
    EXPECT_EQ(builds, 1);
    render({QStringList{QStringLiteral("a"), QStringLiteral("b")}, {}});
    // The replaced list lives until the event loop runs, so the new one cannot have taken its
    // address.
    EXPECT_NE(slot.current(), list);
    EXPECT_EQ(builds, 2);
}

TEST_F(ListLoadSlotTest, AFailedLoadShowsItsErrorUntilARetryAndTheRetryWaitsForAnyAnswer) {
    render({std::nullopt, QStringLiteral("The list did not load.")});
    EXPECT_EQ(shown(), QStringLiteral("failed"));
    auto *retry = slot.current()->findChild<QWidget *>(QStringLiteral("error_retry_button"));
    ASSERT_NE(retry, nullptr);
    // The error stays while the inputs say nothing new.
    render({std::nullopt, std::nullopt});
    EXPECT_EQ(shown(), QStringLiteral("failed"));
    // The retry alone puts the bar back, with no render in between, besides calling onRetry once.
    slot.retry();
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(shown(), QStringLiteral("loading"));
    // Even the same inputs as before answer the retry: it failed again.
    render({std::nullopt, QStringLiteral("The list did not load.")});
    EXPECT_EQ(shown(), QStringLiteral("failed"));
    slot.retry();
    render({QStringList{QStringLiteral("a")}, {}});
    EXPECT_EQ(shown(), QStringLiteral("rows"));
    // A list clears the error: a later emptied list loads again quietly.
    render({std::nullopt, std::nullopt});
    // Had the error been kept past the list, this would show "failed" again.
    EXPECT_EQ(shown(), QStringLiteral("loading"));
}

TEST_F(ListLoadSlotTest, FindsTheCardsOfTheShownContentOnly) {
    EXPECT_TRUE(slot.shown<QLabel>().empty());
    auto *list = new QWidget(&view);
    for (const char *name : {"a", "b"}) {
        new QLabel(QString::fromLatin1(name), list);
    }
    slot.show(list);
    EXPECT_EQ(slot.shown<QLabel>().size(), 2U);
    // The next content's cards, not the replaced one's (still alive until
    // the loop deletes it).
    slot.show(new QLabel(QStringLiteral("c"), &view));
    // The shown content is itself a label, yet the result is empty: the search covers what lies
    // inside the content, not the content widget.
    EXPECT_TRUE(slot.shown<QLabel>().empty());
}

TEST(ListLoadSlotWithoutRetry, HasNoRetryButtonAndIgnoresARetry) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    QWidget view;
    ListLoadSlot slot(
        ui, &view, {.loadingKey = QStringLiteral("loading"), .errorKey = QStringLiteral("failed")});
    // The steps are made by hand here: accept takes in the error and reports that new content is
    // due, placeholder builds the widget for that state, and show puts it in place.
    ASSERT_TRUE(slot.accept(false, false, QStringLiteral("The list did not load.")));
    slot.show(slot.placeholder(&view));
    EXPECT_EQ(slot.current()->objectName(), QStringLiteral("failed"));
    EXPECT_EQ(slot.current()->findChild<QWidget *>(QStringLiteral("error_retry_button")), nullptr);
    EXPECT_FALSE(slot.canRetry());
    // With no onRetry nothing would load again, so the error has to stay rather than give way to a
    // bar.
    slot.retry();
    EXPECT_EQ(slot.current()->objectName(), QStringLiteral("failed"));
}

} // namespace
} // namespace lirva::app::components
