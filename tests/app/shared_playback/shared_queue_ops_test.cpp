/*
 * Checks queue change sets: working them out from two queues, applying them to slots that may be
 * empty, reading and writing them as JSON, and planning whether one may be sent instead of the
 * whole queue. Queues are written as short texts of ids, so each table row shows its input and
 * result directly. The tables fix single cases and limits, and a seeded random test at the end
 * ties the parts together by replaying the operations on the base.
 */
#include "app/shared_playback/shared_queue_ops.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace lirva::app::shared_playback {
namespace {

// Turns "A B" into two items with the catalog ids cat-A and cat-B. The catalog id follows from the
// track id, so the same letter gives equal items in the base and the target. An empty text gives
// an empty queue, because empty parts are skipped.
std::vector<SharedQueueItem> queueOf(const QString &ids) {
    std::vector<SharedQueueItem> queue;
    for (const QString &id : ids.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        SharedQueueItem item;
        item.trackInstanceId = id;
        item.catalogId = QStringLiteral("cat-") + id;
        queue.push_back(item);
    }
    return queue;
}

// The reverse of queueOf for the ids alone. Comparing these texts checks order and identity but
// not the catalog ids.
QString idsOf(const std::vector<SharedQueueItem> &queue) {
    QStringList ids;
    for (const SharedQueueItem &item : queue) {
        ids << item.trackInstanceId;
    }
    return ids.join(QLatin1Char(' '));
}

// Writes an empty slot as "_", the same sign slotsOf reads, so expected results can be written
// like the input.
QString slotsText(const std::vector<SharedQueueSlot> &cells) {
    QStringList ids;
    for (const SharedQueueSlot &slot : cells) {
        ids << (slot ? slot->trackInstanceId : QStringLiteral("_"));
    }
    return ids.join(QLatin1Char(' '));
}

// Builds a partly loaded queue: "A _ C" is three slots whose middle one has a position but no
// known item.
std::vector<SharedQueueSlot> slotsOf(const QString &ids) {
    std::vector<SharedQueueSlot> cells;
    for (const QString &id : ids.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (id == u"_") {
            cells.emplace_back();
        } else {
            cells.emplace_back(queueOf(id).front());
        }
    }
    return cells;
}

// "remove(3,[D])", "move(1,[B],to 2)", "insert(3,[F])", "replace(1,[B],[X])".
QString opsText(const std::vector<SharedQueueOp> &ops) {
    QStringList parts;
    for (const SharedQueueOp &op : ops) {
        QString text = valueName(op.op) + QLatin1Char('(') + QString::number(op.index);
        // Parts that are empty are left out, and ids come before items. A replace therefore shows
        // first what goes and then what comes.
        if (!op.ids.empty()) {
            QStringList ids(op.ids.begin(), op.ids.end());
            text += QStringLiteral(",[") + ids.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
        if (!op.items.empty()) {
            text += QStringLiteral(",[") + idsOf(op.items) + QLatin1Char(']');
        }
        // Tests whether a destination is set, not whether it is above zero, so a move to the front
        // still prints "to 0".
        if (op.to) {
            text += QStringLiteral(",to ") + QString::number(*op.to);
        }
        parts << text + QLatin1Char(')');
    }
    return parts.join(QLatin1Char(' '));
}

// Applies operations to a fully loaded queue. The revisions 1 and 2 are only there to complete the
// change set; `count` must be the length of the result, or the change set is refused and nothing
// is returned.
std::optional<std::vector<SharedQueueItem>> replay(const std::vector<SharedQueueItem> &base,
                                                   const std::vector<SharedQueueOp> &ops,
                                                   qint64 count) {
    const SharedQueueOps change{1, 2, count, ops};
    const std::optional<std::vector<SharedQueueSlot>> cells =
        change.applyTo(std::vector<SharedQueueSlot>(base.begin(), base.end()));
    if (!cells) {
        return std::nullopt;
    }
    std::vector<SharedQueueItem> out;
    for (const SharedQueueSlot &slot : *cells) {
        // Reading the slot without a check is fine because the base has no gaps and inserted or
        // replacing entries bring whole items.
        out.push_back(*slot);
    }
    return out;
}

// A pair of queues and the exact operations expected, in the text form of opsText. An empty text
// means that the queues are equal, which is a different answer from giving up.
struct DiffCase {
    const char *name;
    const char *base;
    const char *target;
    // "none" when the diff gives up.
    const char *ops;
};

class SharedQueueDiffTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(SharedQueueDiffTest, GivesTheOperationsAndTheyReplayToTheTarget) {
    const DiffCase &param = GetParam();
    const auto base = queueOf(QString::fromLatin1(param.base));
    const auto target = queueOf(QString::fromLatin1(param.target));
    const std::optional<std::vector<SharedQueueOp>> ops = diffSharedQueue(base, target);
    if (QString::fromLatin1(param.ops) == u"none") {
        // The streamed text is evaluated only when the expectation fails, and then the operations
        // exist, so reading them here does not touch an empty optional.
        EXPECT_FALSE(ops.has_value()) << opsText(*ops).toStdString();
        return;
    }
    ASSERT_TRUE(ops.has_value());
    EXPECT_EQ(opsText(*ops), QString::fromLatin1(param.ops));
    // An empty list has nothing to replay, and the comparison above has already shown that no
    // operation was expected.
    if (!ops->empty()) {
        const auto replayed = replay(base, *ops, qint64(target.size()));
        ASSERT_TRUE(replayed.has_value());
        EXPECT_EQ(idsOf(*replayed), QString::fromLatin1(param.target));
    }
}

// Each operation counts positions in the queue left by the one before. In the worked example,
// removing D gives A B C E. B is then taken out and put at index 2 of the shortened queue, giving
// A C B E, and F at index 3 gives A C B F E. Removals run from the back, so with two runs the
// removal at 4 leaves index 1 valid for the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedQueueDiffTest,
    ::testing::Values(DiffCase{"Equal", "A B C", "A B C", ""},
                      DiffCase{"WorkedExample", "A B C D E", "A C B F E",
                               "remove(3,[D]) move(1,[B],to 2) insert(3,[F])"},
                      DiffCase{"RotationByOne", "A B C D E", "E A B C D", "move(4,[E],to 0)"},
                      DiffCase{"GrowsAtTheEnd", "A B C", "A B C D E", "insert(3,[D E])"},
                      DiffCase{"ShrinksAtTheEnd", "A B C D", "A B", "remove(2,[C D])"},
                      DiffCase{"MiddleReplaced", "A B C D", "A X Y D", "replace(1,[B C],[X Y])"},
                      DiffCase{"EverythingReplaced", "A B", "X Y Z", "replace(0,[A B],[X Y Z])"},
                      DiffCase{"TwoRemoveRuns", "A B C D E F G", "A D G",
                               "remove(4,[E F]) remove(1,[B C])"},
                      DiffCase{"SwapOfTwo", "A B C D", "A C B D", "move(1,[B],to 2)"},
                      DiffCase{"Reversed", "A B C D", "D C B A",
                               "move(2,[C],to 3) move(1,[B],to 3) move(0,[A],to 3)"}),
    [](const auto &info) { return std::string(info.param.name); });

// The limit covers removes and moves together. The two calls differ by one move, 64 against 65, so
// the test fixes the exact border.
TEST(SharedQueueDiffLimitTest, SixtyFiveRemovesAndMovesTogetherGiveNone) {
    std::vector<SharedQueueItem> base;
    for (int k = 0; k < 300; ++k) {
        base.push_back(queueOf(QStringLiteral("i%1").arg(k)).front());
    }
    const auto withEdits = [&base](int removes, int moves) {
        std::vector<SharedQueueItem> target = base;
        // Every third item from the front goes; `moves` items from the back
        // each move to the front half, kept apart so each is one move.
        for (int r = removes - 1; r >= 0; --r) {
            // Erasing from the back keeps the smaller positions valid, so 3 * r + 1 is still an
            // index of the base. 40 removals take 118, 115 and so on down to 1, with two kept
            // items between neighbours, so no two join into one run.
            target.erase(target.begin() + 3 * r + 1);
        }
        for (int m = 0; m < moves; ++m) {
            // A copy, because pop_back destroys the element before it is inserted again.
            const SharedQueueItem item = target.back();
            target.pop_back();
            // Steps of two leave an unmoved item between the moved ones: they land at 150, 152,
            // 154 and so on.
            target.insert(target.begin() + 2 * m + 150, item);
        }
        return target;
    };
    // 40 removes and 24 moves: 64 may still go as a change set.
    const auto ok = diffSharedQueue(base, withEdits(40, 24));
    ASSERT_TRUE(ok.has_value());
    // 40 removes (run together, one remove each) and 25 moves: 65.
    EXPECT_FALSE(diffSharedQueue(base, withEdits(40, 25)).has_value());
}

// The operations are given as JSON, so each case takes the same way as a received change set: it
// is read first and applied afterwards.
struct ApplyCase {
    const char *name;
    const char *cells;
    Json ops;
    qint64 count;
    // "none" when the change set does not apply.
    const char *expected;
};

class SharedQueueApplyTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(SharedQueueApplyTest, AppliesOnSlotsWithGaps) {
    const ApplyCase &param = GetParam();
    const std::optional<SharedQueueOps> change =
        SharedQueueOps::fromJson(Json{{"baseQueueRevision", 1},
                                      {"queueRevision", 2},
                                      {"count", param.count},
                                      {"ops", param.ops}});
    // Even the cases that must fail have to be readable, a negative index included. This shows
    // that the refusal comes from applying the change set and not from reading it.
    ASSERT_TRUE(change.has_value());
    const auto result = change->applyTo(slotsOf(QString::fromLatin1(param.cells)));
    if (QString::fromLatin1(param.expected) == u"none") {
        EXPECT_FALSE(result.has_value()) << slotsText(*result).toStdString();
    } else {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(slotsText(*result), QString::fromLatin1(param.expected));
    }
}

// The smallest item the cases need. An empty id can be passed on purpose, to show that inserting
// it is refused.
Json itemJson(const char *id) {
    return Json{{"trackInstanceId", id}, {"catalogId", "1"}};
}

// An empty slot may stand for an id that is not loaded, but not for one that is loaded elsewhere:
// in "A _ C" the middle can be B and cannot be C. A move takes its slot out first, so in a queue
// of three the highest destination is 2 and 3 is refused. Inserting at the length itself appends.
// An id must not appear twice after an insert or a replace, and the final length must equal the
// count: removing one of three leaves 2, not 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedQueueApplyTest,
    ::testing::Values(
        ApplyCase{"RemoveOfAnIdNotLoadedTakesAnEmptySlot", "A _ C",
                  Json::array({Json{{"op", "remove"}, {"index", 1}, {"ids", {"B"}}}}), 2, "A C"},
        ApplyCase{"RemoveOfAnIdLoadedElsewhereFails", "A _ C",
                  Json::array({Json{{"op", "remove"}, {"index", 1}, {"ids", {"C"}}}}), 2, "none"},
        ApplyCase{"MoveOfAnEmptySlot", "A _ C",
                  Json::array({Json{{"op", "move"}, {"index", 1}, {"ids", {"B"}}, {"to", 0}}}), 3,
                  "_ A C"},
        ApplyCase{"MovePastTheEndFails", "A B C",
                  Json::array({Json{{"op", "move"}, {"index", 0}, {"ids", {"A"}}, {"to", 3}}}), 3,
                  "none"},
        ApplyCase{"InsertOfALoadedIdFails", "A _ C",
                  Json::array({Json{{"op", "insert"}, {"index", 0}, {"items", {itemJson("C")}}}}),
                  4, "none"},
        ApplyCase{"InsertOfAnEmptyIdFails", "A",
                  Json::array({Json{{"op", "insert"}, {"index", 0}, {"items", {itemJson("")}}}}), 2,
                  "none"},
        ApplyCase{"InsertAtTheEnd", "A _",
                  Json::array({Json{{"op", "insert"}, {"index", 2}, {"items", {itemJson("D")}}}}),
                  3, "A _ D"},
        ApplyCase{
            "ReplaceNeedsBothHalves", "A B C",
            Json::array({Json{
                {"op", "replace"}, {"index", 1}, {"ids", {"B"}}, {"items", {itemJson("X")}}}}),
            3, "A X C"},
        ApplyCase{
            "ReplaceByAnIdStillLoadedFails", "A B C",
            Json::array({Json{
                {"op", "replace"}, {"index", 1}, {"ids", {"B"}}, {"items", {itemJson("C")}}}}),
            3, "none"},
        ApplyCase{"AWrongFinalCountFails", "A B C",
                  Json::array({Json{{"op", "remove"}, {"index", 0}, {"ids", {"A"}}}}), 3, "none"},
        ApplyCase{"ANegativeIndexFails", "A B C",
                  Json::array({Json{{"op", "remove"}, {"index", -1}, {"ids", {"A"}}}}), 2, "none"}),
    [](const auto &info) { return std::string(info.param.name); });

// The expectation is only whether the JSON can be read; the values that come out are not compared
// here.
struct ReadCase {
    const char *name;
    Json json;
    bool reads;
};

class SharedQueueOpsReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SharedQueueOpsReadTest, ReadsOnlyWholeChangeSets) {
    EXPECT_EQ(SharedQueueOps::fromJson(GetParam().json).has_value(), GetParam().reads);
}

// Everything around the operations is valid, so a refusal in these cases can only come from the
// operations themselves.
Json changeWith(Json ops) {
    return Json{{"baseQueueRevision", 3}, {"queueRevision", 4}, {"count", 2}, {"ops", ops}};
}

// One bad entry makes the whole change set unreadable, since applying the rest would give a
// different queue. A remove without ids is still readable. Numbers may have fractions but must be
// in range and must not be text. For revisions the highest accepted value is 9007199254740991,
// which is 2^53 - 1; one more is refused. The lowest 64-bit value is written as a subtraction
// because its positive counterpart does not fit the literal's type.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedQueueOpsReadTest,
    ::testing::Values(
        ReadCase{"Plain", changeWith(Json::array({Json{{"op", "remove"}, {"index", 0}}})), true},
        ReadCase{"FractionsAreTruncated",
                 Json{{"baseQueueRevision", 3.9},
                      {"queueRevision", 4.2},
                      {"count", 2.5},
                      {"ops", Json::array({Json{{"op", "move"}, {"index", 1.7}, {"to", 0.2}}})}},
                 true},
        ReadCase{"ANullEntry",
                 changeWith(Json::array({Json{{"op", "remove"}, {"index", 0}}, nullptr})), false},
        ReadCase{"AnUnknownOp", changeWith(Json::array({Json{{"op", "shuffle"}, {"index", 0}}})),
                 false},
        ReadCase{"AMissingIndex", changeWith(Json::array({Json{{"op", "remove"}}})), false},
        ReadCase{"AnIndexOutOfRange",
                 changeWith(Json::array({Json{{"op", "remove"}, {"index", 1e300}}})), false},
        ReadCase{"NoOps", changeWith(Json::array()), false},
        ReadCase{"ACountAsText",
                 Json{{"baseQueueRevision", 3},
                      {"queueRevision", 4},
                      {"count", "2"},
                      {"ops", Json::array({Json{{"op", "remove"}, {"index", 0}}})}},
                 false},
        ReadCase{"NotAMap", Json::array({1, 2}), false},
        // Revisions are counted on: one that "+ 1" would overflow is malformed.
        ReadCase{"ARevisionAtTheLimit",
                 Json{{"baseQueueRevision", 9007199254740990LL},
                      {"queueRevision", 9007199254740991LL},
                      {"count", 2},
                      {"ops", Json::array({Json{{"op", "remove"}, {"index", 0}}})}},
                 true},
        ReadCase{"ABaseRevisionAtTheTopOfTheRange",
                 Json{{"baseQueueRevision", 9223372036854775807LL},
                      {"queueRevision", 4},
                      {"count", 2},
                      {"ops", Json::array({Json{{"op", "remove"}, {"index", 0}}})}},
                 false},
        ReadCase{"ARevisionPastTheLimit",
                 Json{{"baseQueueRevision", 3},
                      {"queueRevision", 9007199254740992LL},
                      {"count", 2},
                      {"ops", Json::array({Json{{"op", "remove"}, {"index", 0}}})}},
                 false},
        ReadCase{"ARevisionAtTheBottomOfTheRange",
                 Json{{"baseQueueRevision", -9223372036854775807LL - 1},
                      {"queueRevision", 4},
                      {"count", 2},
                      {"ops", Json::array({Json{{"op", "remove"}, {"index", 0}}})}},
                 false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SharedQueueOpsJsonTest, WritesKeysInOrderAndOnlyWhatIsSet) {
    // Nothing is applied in this test, so the count of 3 and the revisions need not belong to a
    // real queue.
    SharedQueueOps change{7, 8, 3, {}};
    SharedQueueOp move;
    move.op = SharedQueueOpType::move;
    move.index = 2;
    move.ids = {QStringLiteral("C")};
    // Zero is a valid destination and has to be written out. The insert below sets no destination,
    // and its JSON must not have the key.
    move.to = 0;
    SharedQueueOp insert;
    insert.op = SharedQueueOpType::insert;
    insert.index = 1;
    insert.items = queueOf(QStringLiteral("X"));
    change.ops = {move, insert};
    EXPECT_EQ(
        change.toJson().dump(),
        R"({"baseQueueRevision":7,"queueRevision":8,"count":3,"ops":[)"
        R"({"op":"move","index":2,"ids":["C"],"to":0},)"
        R"({"op":"insert","index":1,"items":[{"trackInstanceId":"X","catalogId":"cat-X"}]}]})");
    // Counts inserted items, not operations; here one insert brings one item and the move adds
    // nothing.
    EXPECT_EQ(change.insertedCount(), 1);
    // Reading the written form and writing it again must give the same JSON, so no field is lost
    // on the way.
    const auto back = SharedQueueOps::fromJson(change.toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->toJson(), change.toJson());
    EXPECT_EQ(enumText(SharedQueueOpType::replace), QStringLiteral("SharedQueueOpType.replace"));
}

// The expected queue is kept apart from the target because a plan may commit a rotation of what
// was asked for. "none" means that no change set is planned and the queue has to be sent whole.
struct PlanCase {
    const char *name;
    const char *base;
    qint64 baseRevision;
    const char *target;
    // "none", or the queue the plan commits.
    const char *committed;
};

class SharedQueuePlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(SharedQueuePlanTest, PlansOnlyWithinTheLimits) {
    const PlanCase &param = GetParam();
    const auto plan =
        planSharedQueueOps(queueOf(QString::fromLatin1(param.base)), param.baseRevision,
                           queueOf(QString::fromLatin1(param.target)));
    if (QString::fromLatin1(param.committed) == u"none") {
        EXPECT_FALSE(plan.has_value());
        return;
    }
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->ops.baseQueueRevision, param.baseRevision);
    // A change set always leads to the revision directly after its base, which is why a base
    // revision without a successor gives no plan.
    EXPECT_EQ(plan->ops.queueRevision, param.baseRevision + 1);
    EXPECT_EQ(idsOf(*plan->queue), QString::fromLatin1(param.committed));
    EXPECT_EQ(plan->ops.count, qint64(plan->queue->size()));
}

// Inserted items, those of a replace included, may make up at most half of the target. One new
// item among five passes, as 2 * 1 is not above 5; three among five do not, as 2 * 3 is. Two
// replaced among four sit exactly on the border and pass. Equal queues, a base revision of 0, a
// repeated id and an empty target give no plan either.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedQueuePlanTest,
    ::testing::Values(
        PlanCase{"EqualQueuesGoWhole", "A B C", 4, "A B C", "none"},
        PlanCase{"ASmallGrowth", "A B C D", 4, "A B C D E", "A B C D E"},
        PlanCase{"InsertsOverHalfTheQueueGoWhole", "A B", 4, "A B C D E", "none"},
        PlanCase{"ReplacingHalfTheQueue", "A B C D", 4, "A X Y D", "A X Y D"},
        PlanCase{"ReplacingMostOfTheQueueGoesWhole", "A B C D", 4, "A X Y Z D", "none"},
        PlanCase{"NoBaseRevision", "A B C", 0, "A C B", "none"},
        PlanCase{"ABaseRevisionWithoutANextOne", "A B C", 9223372036854775807LL, "A C B", "none"},
        PlanCase{"ARepeatedId", "A B C", 4, "A C C", "none"},
        PlanCase{"AnEmptyTarget", "A B C", 4, "", "none"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SharedQueuePlanRotationTest, RetriesWithTheTargetRotatedToTheFirstKeptBaseItem) {
    // 130 items; the target starts with the last 10 and then keeps every
    // other one of the first 120: 60 removes and 10 moves are too many for
    // a plain diff, the rotated target needs only the 60 removes.
    QStringList ids;
    // The ids follow the base order, so i0 to i119 are the part that gets thinned out and i120 to
    // i129 the block that the target puts first.
    for (int k = 0; k < 130; ++k) {
        ids << QStringLiteral("i%1").arg(k);
    }
    QStringList target;
    for (int k = 120; k < 130; ++k) {
        target << ids[k];
    }
    for (int k = 0; k < 120; ++k) {
        // The odd items go, each between two kept ones, so the 60 removals cannot join into runs.
        // With the 10 moves that makes 70 operations, over the limit of 64.
        if (k % 2 == 0) {
            target << ids[k];
        }
    }
    const auto base = queueOf(ids.join(QLatin1Char(' ')));
    const auto wanted = queueOf(target.join(QLatin1Char(' ')));
    // Shows that the plain diff really gives up; otherwise the plan below would not need the
    // rotation and the test would prove nothing.
    EXPECT_FALSE(diffSharedQueue(base, wanted).has_value());
    const auto plan = planSharedQueueOps(base, 9, wanted);
    ASSERT_TRUE(plan.has_value());
    // The committed queue starts where the base's first kept item (i0) is.
    EXPECT_EQ(plan->queue->front().trackInstanceId, QStringLiteral("i0"));
    // Rotating changes only where the queue starts: all 70 wanted items are still there, now from
    // i0 through i118 and then i120 to i129.
    EXPECT_EQ(plan->queue->size(), wanted.size());
    EXPECT_EQ(plan->queue->back().trackInstanceId, QStringLiteral("i129"));
    EXPECT_EQ(plan->ops.ops.size(), 60U);
}

// Seeded random queues up to 10,000 items, edited by random inserts,
// removes, moves and rotations: every diff that gives operations replays to
// the target, a few edits always give operations, and every plan keeps
// every limit and commits the queue its change set produces.
TEST(SharedQueueOpsPropertyTest, DiffsReplayToTheirTargetsAndPlansKeepEveryLimit) {
    // The counter runs on through all sizes and seeds, so no id is ever used twice and an inserted
    // item cannot be confused with one of the base.
    int next = 0;
    const auto fresh = [&next]() {
        SharedQueueItem item;
        item.trackInstanceId = QStringLiteral("t%1").arg(next++);
        item.catalogId = QString::number(next);
        return item;
    };
    int diffs = 0;
    int plans = 0;
    for (const int size : {1, 2, 5, 40, 300, 2'000, 10'000}) {
        // The large queues get 6 seeds instead of 60, which keeps the run time down while still
        // covering them.
        for (std::uint32_t seed = 1; seed <= (size >= 2'000 ? 6U : 60U); ++seed) {
            // The size is part of the seed, so the same seed number gives different edits for
            // different sizes. The standard fixes the output of this generator, and the code takes
            // plain remainders of it, so a failing size and seed can be repeated on another
            // platform.
            std::mt19937 random(seed * 7919U + std::uint32_t(size));
            std::vector<SharedQueueItem> base;
            for (int k = 0; k < size; ++k) {
                base.push_back(fresh());
            }
            std::vector<SharedQueueItem> target = base;
            const int edits = int(random() % 14U);
            int rotations = 0;
            for (int e = 0; e < edits; ++e) {
                // Gives a position from 0 to n with n included. Inserting can therefore pass the
                // length, while picking an existing item has to pass the length minus one.
                const auto at = [&random](std::size_t n) {
                    return std::size_t(random() % (n + 1));
                };
                switch (random() % 5U) {
                case 0:
                    target.insert(target.begin() + qint64(at(target.size())), fresh());
                    break;
                case 1:
                    // Needed for more than the erase: on an empty queue the length minus one wraps
                    // to the largest value, at() adds one to get 0, and the remainder would be a
                    // division by zero.
                    if (!target.empty()) {
                        target.erase(target.begin() + qint64(at(target.size() - 1)));
                    }
                    break;
                case 2:
                    if (target.size() > 1) {
                        const std::size_t from = at(target.size() - 1);
                        // Copied before the erase, which would leave a reference pointing at
                        // another item or past the end.
                        const SharedQueueItem item = target[from];
                        target.erase(target.begin() + qint64(from));
                        // The position is drawn after the erase, so it counts in the shortened
                        // queue, and its full length means the end.
                        target.insert(target.begin() + qint64(at(target.size())), item);
                    }
                    break;
                case 3:
                    if (!target.empty()) {
                        // Counted even if the drawn shift is 0 and nothing moves; the check on
                        // given-up diffs then merely asks for less.
                        ++rotations;
                        std::rotate(target.begin(), target.begin() + qint64(at(target.size() - 1)),
                                    target.end());
                    }
                    break;
                default: {
                    // A run of removals.
                    const std::size_t from = at(target.size());
                    // Cuts the run at the end of the queue. With 5 items, a start of 3 and a draw
                    // of 20, two are removed; a start at the end removes none, which is a valid
                    // empty range.
                    const std::size_t n =
                        std::min<std::size_t>(random() % 30U, target.size() - from);
                    target.erase(target.begin() + qint64(from), target.begin() + qint64(from + n));
                    break;
                }
                }
            }
            const auto ops = diffSharedQueue(base, target);
            if (ops) {
                ++diffs;
                EXPECT_LE(ops->size(), 64U);
                if (ops->empty()) {
                    // An empty list claims that nothing changed. Edits can cancel each other out,
                    // so this may happen after several of them, but only if the order is the same
                    // again.
                    EXPECT_EQ(idsOf(base), idsOf(target));
                } else {
                    const auto replayed = replay(base, *ops, qint64(target.size()));
                    ASSERT_TRUE(replayed.has_value()) << "size " << size << " seed " << seed;
                    EXPECT_EQ(idsOf(*replayed), idsOf(target))
                        << "size " << size << " seed " << seed;
                }
            } else {
                // A few edits without a rotation always make a change set.
                EXPECT_TRUE(rotations > 0 || edits > 8) << "size " << size << " seed " << seed;
            }
            const auto plan = planSharedQueueOps(base, 5, target);
            // No plan is a legitimate answer, for instance when the edits left the queue unchanged
            // or emptied it, so the round is skipped and not failed.
            if (!plan) {
                continue;
            }
            ++plans;
            EXPECT_EQ(plan->ops.baseQueueRevision, 5);
            EXPECT_EQ(plan->ops.queueRevision, 6);
            EXPECT_LE(plan->ops.ops.size(), 64U);
            EXPECT_FALSE(plan->ops.ops.empty());
            EXPECT_LE(2 * plan->ops.insertedCount(), qint64(target.size()));
            // The limit is on the serialised text in bytes, apart from the number of operations,
            // because one operation can carry many ids or items.
            EXPECT_LE(plan->ops.toJson().dump().size(), 65'536U);
            EXPECT_EQ(plan->ops.count, qint64(target.size()));
            const auto replayed = replay(base, plan->ops.ops, plan->ops.count);
            ASSERT_TRUE(replayed.has_value());
            // Compared with the queue the plan commits and not with the target, since the two may
            // differ by a rotation.
            EXPECT_EQ(idsOf(*replayed), idsOf(*plan->queue));
            // The committed queue is the target, or the target rotated.
            std::vector<SharedQueueItem> doubled = target;
            // Any rotation of a list is a stretch of the list written twice: A B C A B C contains
            // C A B. Together with the equal count checked above, this covers the unrotated and
            // the rotated case in one search.
            doubled.insert(doubled.end(), target.begin(), target.end());
            EXPECT_TRUE(idsOf(doubled).contains(idsOf(*plan->queue)));
        }
    }
    // The checks above ran on real change sets, not only on given-up diffs.
    EXPECT_GT(diffs, 200);
    // There are 312 rounds, from five sizes with 60 seeds and two with 6. Fewer plans than diffs
    // are asked for because a plan also needs a real change and has limits on inserts and size.
    EXPECT_GT(plans, 150);
}

} // namespace
} // namespace lirva::app::shared_playback
