/*
 * Checks the immutable state value on its own, without a bloc: how the status follows from the
 * loading flag, error and data, what a copy keeps, changes or clears, which callback a status
 * selects, and how the state prints. States are built directly or from `initial`, which starts at
 * version 0, and the copies made from them count up from there.
 */
#include "bloc/qv_state.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::bloc {
namespace {

using State = QvState<QString>;

// Makes the exception pointer without a throw and catch.
std::exception_ptr failure(const char *text) {
    return std::make_exception_ptr(std::runtime_error(text));
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct StatusCase {
    std::string name;
    State state;
    QvStateStatus expected;
};

class QvStateStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(QvStateStatusTest, DerivesStatusFromFields) {
    EXPECT_EQ(GetParam().state.status(), GetParam().expected);
}

// The rows fix the order of precedence: loading, error, data, empty. The first has the flag, data
// and error all set and is still loading; each later row drops the field that won before it.
INSTANTIATE_TEST_SUITE_P(
    States, QvStateStatusTest,
    testing::Values(
        StatusCase{"LoadingWins", State(0, true, QStringLiteral("x"), failure("e")),
                   QvStateStatus::loading},
        StatusCase{"ErrorBeforeData", State(0, false, QStringLiteral("x"), failure("e")),
                   QvStateStatus::error},
        StatusCase{"Data", State(0, false, QStringLiteral("x"), {}), QvStateStatus::data},
        StatusCase{"Empty", State(0, false, std::nullopt, {}), QvStateStatus::empty}),
    [](const testing::TestParamInfo<StatusCase> &info) { return info.param.name; });

TEST(QvStateTest, CopyBumpsVersionAndKeepsUnsetFields) {
    const State first = State::initial(true, QStringLiteral("a"));
    const State second = first.copy();
    EXPECT_EQ(second.version(), 1);
    EXPECT_EQ(second.data(), first.data());
    // The data is equal, but the version counts in the comparison: 0 against 1.
    EXPECT_NE(second, first);
    EXPECT_EQ(first.copy({.isLoading = false}).isLoading(), false);
}

TEST(QvStateTest, CopyCannotClearErrorButCopyWithoutErrorDoes) {
    const State failed = State::initial(false).copy({.error = failure("boom")});
    // A null error in a copy means "keep the old one", as it can't be told from a field left
    // unset. Clearing takes `copyWithoutError` or the `clearError` flag.
    EXPECT_TRUE(failed.copy({.error = nullptr}).error());
    EXPECT_FALSE(failed.copyWithoutError().error());
    // `failed` is itself a copy with version 1, so this one is 2.
    EXPECT_EQ(failed.copyWithoutError().version(), 2);
    EXPECT_FALSE(failed.copy({.clearError = true}).error());
    EXPECT_FALSE(State::initial(false, QStringLiteral("a")).copy({.clearData = true}).data());
}

TEST(QvStateTest, WhenCallsOneCallbackPerStatus) {
    const auto pick = [](const State &state) {
        return when(
            state,
            [](const std::optional<QString> &data) {
                // Data is optional here: a reload still has the old value, while a first load has
                // none and would print "-".
                return QStringLiteral("loading:") + data.value_or("-");
            },
            []() { return QStringLiteral("empty"); },
            [](const QString &data) { return QStringLiteral("data:") + data; },
            [](const std::exception_ptr &error) {
                return QStringLiteral("error:") + utils::describeError(error).text;
            });
    };
    EXPECT_EQ(pick(State(0, true, QStringLiteral("old"), {})), QStringLiteral("loading:old"));
    EXPECT_EQ(pick(State(0, false, std::nullopt, {})), QStringLiteral("empty"));
    EXPECT_EQ(pick(State(0, false, QStringLiteral("x"), {})), QStringLiteral("data:x"));
    EXPECT_EQ(pick(State(0, false, std::nullopt, failure("bad"))), QStringLiteral("error:bad"));
}

TEST(QvStateTest, GenericWhenOnEmptyCallsNothing) {
    const QvGenericState<int> empty = QvGenericState<int>::initial(false);
    int calls = 0;
    const QString view = empty.whenView(
        [&calls](int) {
            ++calls;
            return QStringLiteral("data");
        },
        [&calls](const std::optional<int> &) {
            ++calls;
            return QStringLiteral("loading");
        },
        [&calls](const std::exception_ptr &) {
            ++calls;
            return QStringLiteral("error");
        });
    // The generic form takes no callback for the empty status, so the result is a default-made,
    // empty string.
    EXPECT_TRUE(view.isEmpty());
    EXPECT_EQ(calls, 0);
}

TEST(QvStateTest, TextForms) {
    EXPECT_EQ(State(3, false, QStringLiteral("x"), {}).toString(),
              QStringLiteral("State: 3:QvStateStatus.data|false| ,data: x,"));
    // The generic form names each field and writes "null" for a missing error or data.
    EXPECT_EQ(QvGenericState<int>(1, true, std::nullopt, {}).toString(),
              QStringLiteral("State: version: 1, status: QvStateStatus.loading, isLoading: true, "
                             "error: null, data: null"));
}

} // namespace
} // namespace lirva::bloc
