/*
 * Tests a search field and a list builder, first bound to one real lookup bloc and then each
 * alone. Typed text leaves the field through onQuery and goes to the bloc, which filters the
 * names; the result comes back to the builder, which shows its child or a notice. Time comes from
 * a virtual scheduler and bloc events from the Qt event loop, so a test advances the one and
 * settles the other before it checks anything.
 */
#include "app/catalogue/list_lookup.h"
#include "app/components/expandable_search.h"
#include "app/components/lookup/look_up_builder.h"
#include "app/components/lookup/lookup_binding.h"
#include "app/components/lookup/lookup_input.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace lirva::app::components::lookup {
namespace {

using Bloc = catalogue::LookupBloc<QString>;

// The field and the builder bound to a real lookup bloc of names, as a page
// that owns a list places them.
class LookupViewsTest : public ::testing::Test {
protected:
    LookupViewsTest() {
        // This has to be set before the builder is bound below, as binding replays it to start the
        // first load.
        bloc.loadData = std::make_shared<catalogue::LoadLookupEvent<QString>>(
            std::nullopt, std::vector<QString>{QStringLiteral("Harbor"), QStringLiteral("Jazz")},
            std::vector<catalogue::LookupFilter<QString>>{
                [](const QString &item, const QString &query) {
                    // "ja" keeps only Jazz and "har" only Harbor; " ja" with its space keeps
                    // neither.
                    return item.contains(query, Qt::CaseInsensitive);
                }});
        input = std::make_unique<LookupInput>(
            ui::UiContext{theme, scheduler},
            LookupInputOptions{.onQuery = [this](const QString &query) {
                sent << query;
                sendLookupQuery(bloc, query);
            }});
        bindLookupInput(bloc, *input);
        builder = std::make_unique<LookUpBuilder>(ui::UiContext{theme, scheduler}, new QWidget);
        bindLookUpBuilder(bloc, *builder, [this](const catalogue::LookupViewModel<QString> &data) {
            // -1 stands for data without a list of visible items, to keep it apart from 0, a list
            // the query has emptied.
            visible = data.visibleItems() ? static_cast<int>(data.visibleItems()->size()) : -1;
        });
        input->show();
        builder->show();
        settle();
    }

    // Lets the bloc handle what was added; no time passes.
    static void settle() {
        // Handling one event may queue another, so a single turn might not be enough. The virtual
        // clock stands still here, so a pending typing delay does not run out.
        for (int turn = 0; turn < 10; ++turn) {
            QCoreApplication::processEvents();
        }
    }
    // Null while there is no field, or while the field holds no line edit, so callers check it
    // first.
    [[nodiscard]] QLineEdit *line() const {
        return input->field() ? input->field()->findChild<QLineEdit *>() : nullptr;
    }
    [[nodiscard]] QString notice() const {
        const auto *label = builder->findChild<QLabel *>();
        return builder->isShowingNotice() && label ? label->text() : QString();
    }

    // The callbacks write to sent and visible and use the bloc, so these are declared before input
    // and builder and outlive them.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    Bloc bloc{QStringLiteral("lookupTest")};
    QStringList sent;
    int visible = -1;
    std::unique_ptr<LookupInput> input;
    std::unique_ptr<LookUpBuilder> builder;
};

TEST_F(LookupViewsTest, TheBuilderLoadsTheOwnersListAndTheFieldThenShowsCollapsed) {
    // The builder replayed the owner's load event: the field is there.
    ASSERT_NE(input->field(), nullptr);
    EXPECT_FALSE(input->field()->isExpanded());
    EXPECT_EQ(visible, 2);
    EXPECT_FALSE(builder->isShowingNotice());
}

TEST_F(LookupViewsTest, TypingSendsTheTextUntrimmed600MsAfterTheLastKeyReturnAtOnce) {
    input->expandAndFocus();
    settle();
    ASSERT_NE(line(), nullptr);
    QTest::keyClicks(line(), QStringLiteral(" ja"));
    // The clock does not move while the keys are typed, so all three fall at the same moment:
    // nothing may be sent at 599 ms, and one query, not one per key, at 600.
    scheduler.advance(599);
    settle();
    EXPECT_TRUE(sent.isEmpty());
    scheduler.advance(1);
    settle();
    EXPECT_EQ(sent, QStringList{QStringLiteral(" ja")});
    // The untrimmed text hides both names; the notice names the query.
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(notice(), QStringLiteral("Can't find anything like \" ja\"."));

    line()->clear();
    QTest::keyClicks(line(), QStringLiteral("ja"));
    // The scheduler is not advanced after this key, so the query can only have come from Return
    // itself.
    QTest::keyClick(line(), Qt::Key_Return);
    settle();
    EXPECT_EQ(sent.last(), QStringLiteral("ja"));
    EXPECT_EQ(visible, 1);
    EXPECT_FALSE(builder->isShowingNotice());
}

TEST_F(LookupViewsTest, ANewLoadTakesTheFieldAwayAndBringsItBackCollapsedAndEmpty) {
    input->expandAndFocus();
    settle();
    QTest::keyClicks(line(), QStringLiteral("har"));
    QTest::keyClick(line(), Qt::Key_Return);
    settle();
    // The query "har" has left one name visible by now, so the count of 2 below shows that the
    // reload dropped it.
    bloc.add(bloc.loadData);
    settle();
    ASSERT_NE(input->field(), nullptr);
    EXPECT_FALSE(input->field()->isExpanded());
    // A collapsed field may have no line edit at all, which counts as empty too.
    EXPECT_TRUE(line() == nullptr || line()->text().isEmpty());
    // The load event carries no query: every name shows again.
    EXPECT_EQ(visible, 2);
}

struct StatusCase {
    const char *name;
    LookupStatus status;
    bool field;
    bool error;
};

class LookupInputStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(LookupInputStatus, ShowsTheFieldOnlyWithDataAndTheErrorPanelWithoutRetry) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    // No bloc and no onQuery are needed: the status alone decides what is shown.
    LookupInput input({theme, scheduler}, {});
    input.setStatus(GetParam().status);
    input.show();
    // Before the field is built this does nothing.
    input.expandAndFocus();
    EXPECT_EQ(input.field() != nullptr, GetParam().field);
    const QWidget *error = input.findChild<QWidget *>(QStringLiteral("lookup_input_error"));
    // A panel that was never built and one that is hidden both count as not shown.
    EXPECT_EQ(error != nullptr && error->isVisible(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Table, LookupInputStatus,
                         ::testing::Values(StatusCase{"loading", LookupStatus::loading, false,
                                                      false},
                                           StatusCase{"data", LookupStatus::data, true, false},
                                           StatusCase{"error", LookupStatus::error, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// items counts the whole list and visible what the query leaves of it; both are needed to tell an
// empty list from one that is fully filtered out.
struct NoticeCase {
    const char *name;
    int items;
    int visible;
    bool placeholder;
    // Shown: "child", "placeholder" or "notice".
    const char *shown;
};

class LookUpBuilderShows : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(LookUpBuilderShows, TheNoticeOnlyWhenTheQueryHidesEveryItemOfAList) {
    const NoticeCase &c = GetParam();
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    auto *child = new QWidget;
    auto *placeholder = c.placeholder ? new QWidget : nullptr;
    LookUpBuilderOptions options;
    // Null leaves the builder to its own notice. The local pointer stays usable after the options
    // are moved away.
    options.placeholder = placeholder;
    LookUpBuilder builder({theme, scheduler}, child, std::move(options));
    // A child widget is not visible until its parent is shown, so without this each case would end
    // as "none".
    builder.show();
    builder.showFor(c.items, c.visible, QStringLiteral("zz"));
    const auto *notice = builder.findChild<QWidget *>(QStringLiteral("lookup_not_found"));
    const QString shown = child->isVisible()                         ? QStringLiteral("child")
                          : placeholder && placeholder->isVisible()  ? QStringLiteral("placeholder")
                          : notice != nullptr && notice->isVisible() ? QStringLiteral("notice")
                                                                     : QStringLiteral("none");
    EXPECT_EQ(shown, QString::fromLatin1(c.shown));
}

// 0 of 0 keeps the child because the query hid nothing, while 0 of 3 brings the notice, or the
// placeholder in its stead when one is given.
INSTANTIATE_TEST_SUITE_P(
    Table, LookUpBuilderShows,
    ::testing::Values(NoticeCase{"someVisible", 3, 1, false, "child"},
                      NoticeCase{"emptyListKeepsTheChild", 0, 0, false, "child"},
                      NoticeCase{"noneVisible", 3, 0, false, "notice"},
                      NoticeCase{"noneVisibleWithPlaceholder", 3, 0, true, "placeholder"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::components::lookup
