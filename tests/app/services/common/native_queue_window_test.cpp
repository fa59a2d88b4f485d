/*
 * Exercises an id window that holds at most 25 entries, two decoders that match an answer against
 * the requested ids, a count that turns processed ids back into source positions, and a
 * cancellable operation. The window is filled by reset, then grows through confirmAppend and
 * shrinks through confirmCurrent; planAppend only computes what would fit and leaves the window as
 * it was. The table cases start from a fresh window or a single answer, so no state passes from
 * one row to the next.
 */
#include "app/services/common/native_queue_window.h"
#include "app/services/common/playback_operation.h"
#include "toolkit/value.h"

#include <gtest/gtest.h>

namespace lirva::app::services::common {
namespace {

using toolkit::Value;

// An empty literal becomes an empty id that still takes a place in the list, which is how the
// tests feed entries the window has to skip.
std::vector<QString> windowIds(std::initializer_list<const char *> ids) {
    std::vector<QString> list;
    for (const char *id : ids) {
        list.push_back(QString::fromLatin1(id));
    }
    return list;
}

// The ids run from id0 to id(count - 1), so the last id left in a window tells exactly where it
// was cut.
std::vector<QString> windowNumbered(int count) {
    std::vector<QString> list;
    for (int i = 0; i < count; ++i) {
        list.push_back(QStringLiteral("id") + QString::number(i));
    }
    return list;
}

TEST(NativeQueueWindow, ResetKeepsTheFirst25NonEmptyIds) {
    NativeQueueWindow window;
    window.reset(windowNumbered(30));
    EXPECT_EQ(window.size(), 25);
    EXPECT_EQ(window.ids().front(), QStringLiteral("id0"));
    EXPECT_EQ(window.ids().back(), QStringLiteral("id24"));
    // A reset replaces the former content instead of adding to it: nothing of the 25 ids remains,
    // and the empty id is not stored.
    window.reset(windowIds({"", "a"}));
    EXPECT_EQ(window.ids(), windowIds({"a"}));
    window.reset({});
    EXPECT_TRUE(window.ids().empty());
}

TEST(NativeQueueWindow, PlanAppendFillsOnlyTheRoomLeft) {
    NativeQueueWindow window;
    window.reset(windowNumbered(25));
    EXPECT_TRUE(window.planAppend(windowIds({"x"})).empty());
    window.reset(windowNumbered(23));
    // With 23 of 25 places taken there is room for two. The empty id does not use up a place, so x
    // and y fit and z is left out.
    EXPECT_EQ(window.planAppend(windowIds({"", "x", "y", "z"})), windowIds({"x", "y"}));
    EXPECT_EQ(window.size(), 23);
    // The confirmation gets the same unfiltered list as the plan and applies the same skipping and
    // limit itself, so it ends at y with 25 entries.
    window.confirmAppend(windowIds({"", "x", "y", "z"}));
    EXPECT_EQ(window.size(), 25);
    EXPECT_EQ(window.ids().back(), QStringLiteral("y"));
}

struct ConfirmCase {
    const char *name;
    std::vector<QString> before;
    const char *current;
    std::vector<QString> after;
};

class NativeQueueWindowConfirm : public ::testing::TestWithParam<ConfirmCase> {};

// Everything ahead of the first match goes, while the match itself stays as the new front.
TEST_P(NativeQueueWindowConfirm, DropsThePlayedEntries) {
    NativeQueueWindow window;
    window.reset(GetParam().before);
    window.confirmCurrent(QString::fromLatin1(GetParam().current));
    EXPECT_EQ(window.ids(), GetParam().after);
}

// In "repeated" the first c is at index 1, so only a is dropped and the later c survives. An id
// that is absent or empty matches nothing and must leave the window whole, not clear it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NativeQueueWindowConfirm,
    ::testing::Values(
        ConfirmCase{"middle", windowIds({"a", "b", "c", "d"}), "c", windowIds({"c", "d"})},
        ConfirmCase{"first", windowIds({"c", "d"}), "c", windowIds({"c", "d"})},
        ConfirmCase{"absent", windowIds({"a", "b"}), "c", windowIds({"a", "b"})},
        ConfirmCase{"repeated", windowIds({"a", "c", "b", "c"}), "c", windowIds({"c", "b", "c"})},
        ConfirmCase{"emptyId", windowIds({"a", "c"}), "", windowIds({"a", "c"})}),
    [](const auto &info) { return std::string(info.param.name); });

// One answer goes through both decoders, since they treat the same ids differently.
struct DecodeCase {
    const char *name;
    Value answer;
    std::vector<QString> requested;
    std::vector<QString> accepted;
    std::vector<QString> processed;
};

class NativeQueueDecode : public ::testing::TestWithParam<DecodeCase> {};

// Accepted ids may have gaps and are listed once each, but processed ids count only as an unbroken
// run from the start of the request.
TEST_P(NativeQueueDecode, MatchesTheRequestedIds) {
    const auto &c = GetParam();
    EXPECT_EQ(decodeNativeAcceptedQueueIds(c.answer, c.requested), c.accepted);
    EXPECT_EQ(decodeNativeProcessedQueueIds(c.answer, c.requested), c.processed);
}

// In "gap" the answer a, c against the request a, b, c gives both ids as accepted but only a as
// processed, because b breaks the run. In "repeatedRequest" the second a of the request breaks it
// in the same way. A number such as 12 matches the text "12"; null and empty entries match
// nothing, and an answer of the wrong shape gives empty lists instead of an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, NativeQueueDecode,
    ::testing::Values(
        DecodeCase{"null", Value(nullptr), windowIds({"a"}), {}, {}},
        DecodeCase{"notAMap", Value::array({"a"}), windowIds({"a"}), {}, {}},
        DecodeCase{"missingKeys", Value::object(), windowIds({"a"}), {}, {}},
        DecodeCase{
            "notLists", Value{{"acceptedIds", "a"}, {"processedIds", 1}}, windowIds({"a"}), {}, {}},
        DecodeCase{"gap", Value{{"acceptedIds", {"a", "c"}}, {"processedIds", {"a", "c"}}},
                   windowIds({"a", "b", "c"}), windowIds({"a", "c"}), windowIds({"a"})},
        DecodeCase{"repeatedRequest",
                   Value{{"acceptedIds", {"a", "b"}}, {"processedIds", {"a", "b"}}},
                   windowIds({"a", "a", "b"}), windowIds({"a", "b"}), windowIds({"a"})},
        DecodeCase{"numbersAndNulls",
                   Value{{"acceptedIds", {12, nullptr, ""}}, {"processedIds", {12, nullptr}}},
                   windowIds({"12", ""}), windowIds({"12"}), windowIds({"12"})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NativeQueueWindow, ProcessedSourceCountSpansEmptyEntries) {
    const auto source = [](std::initializer_list<const char *> ids) {
        std::vector<std::optional<QString>> list;
        for (const char *id : ids) {
            // A null pointer stands for an entry without an id, kept apart from an entry whose id
            // is empty.
            list.push_back(id == nullptr ? std::nullopt
                                         : std::optional<QString>(QString::fromLatin1(id)));
        }
        return list;
    };
    // The two processed ids sit at indexes 1 and 3, and the entries without a usable id before
    // them count too, which gives 4. Such entries are also passed over at the start with nothing
    // processed, and after the last processed id; a count larger than the list stops at its end.
    EXPECT_EQ(processedNativeQueueSourceCount(source({"", "a", nullptr, "b", "c"}), 2), 4);
    EXPECT_EQ(processedNativeQueueSourceCount(source({"a"}), 0), 0);
    EXPECT_EQ(processedNativeQueueSourceCount(source({"", "a"}), 0), 1);
    EXPECT_EQ(processedNativeQueueSourceCount(source({"a", ""}), 1), 2);
    EXPECT_EQ(processedNativeQueueSourceCount({}, 3), 0);
}

TEST(PlaybackOperation, CancelIsFinalAndCompletesTheSignalOnce) {
    PlaybackOperation operation(QStringLiteral("op"), []() { return true; });
    EXPECT_TRUE(operation.isActive());
    EXPECT_NO_THROW(operation.checkActive());
    // The predicate still returns true here, so the cancellation alone has to make the operation
    // inactive. The repeated cancel below must do no harm to a signal that is already completed.
    operation.cancel();
    EXPECT_TRUE(operation.cancelSignal().isCompleted());
    operation.cancel();
    EXPECT_TRUE(operation.isCancelled());
    EXPECT_THROW(operation.checkActive(), PlaybackOperationCancelled);
}

TEST(PlaybackOperation, FollowsItsPredicateUntilCancelled) {
    bool wanted = true;
    // The flag is captured by reference, so the change on the next line is seen by the operation.
    // A false predicate makes checkActive throw but is no cancellation, so the signal stays open.
    PlaybackOperation operation(QStringLiteral("op"), [&wanted]() { return wanted; });
    wanted = false;
    EXPECT_FALSE(operation.isActive());
    EXPECT_THROW(operation.checkActive(), PlaybackOperationCancelled);
    EXPECT_FALSE(operation.cancelSignal().isCompleted());
}

} // namespace
} // namespace lirva::app::services::common
