/*
 * Tests a fixed-length queue whose cells fill page by page and stay empty until loaded. Most tests
 * create it with empty(), giving a length, revision and session id, write items with merge(), and
 * read it back through cells(), runAround(), nextMissing() or completeQueue(). Change sets go
 * through applyOps(), which returns the pages at the next revision, or null when refused. Two
 * helpers turn space-separated ids into items and cells back into text, so an expectation shows
 * positions and gaps together.
 */
#include "app/shared_playback/shared_queue_pages.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace lirva::app::shared_playback {
namespace {

// Empty parts are skipped, so an empty string gives no items rather than one with an empty id.
std::vector<SharedQueueItem> pageItems(const QString &ids) {
    std::vector<SharedQueueItem> items;
    for (const QString &id : ids.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        SharedQueueItem item;
        item.trackInstanceId = id;
        items.push_back(item);
    }
    return items;
}

// An unloaded cell prints as "_", so C and D at 2 in a queue of 6 read "_ _ C D _ _".
QString pagesText(const SharedQueuePages &pages) {
    QStringList ids;
    for (const SharedQueueSlot &slot : pages.cells()) {
        ids << (slot ? slot->trackInstanceId : QStringLiteral("_"));
    }
    return ids.join(QLatin1Char(' '));
}

TEST(SharedQueuePagesTest, AWildCountFromTheServerIsRefusedBeforeAllocating) {
    EXPECT_EQ(SharedQueuePages::empty(9'000'000'000'000LL, 1, QStringLiteral("s")), nullptr);
    EXPECT_EQ(SharedQueuePages::empty(-1, 1, QStringLiteral("s")), nullptr);
    EXPECT_EQ(SharedQueuePages::empty(100'001, 1, QStringLiteral("s")), nullptr);
    // The limit is inclusive: 100'000 is accepted while 100'001 above gives null.
    const auto pages = SharedQueuePages::empty(100'000, 1, QStringLiteral("s"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->count(), 100'000);
    EXPECT_EQ(pages->loaded(), 0);
}

TEST(SharedQueuePagesTest, MergeChecksEverythingBeforeWriting) {
    const auto pages = SharedQueuePages::empty(6, 3, QStringLiteral("s"));
    EXPECT_TRUE(pages->merge(2, pageItems(QStringLiteral("C D"))));
    EXPECT_EQ(pagesText(*pages), QStringLiteral("_ _ C D _ _"));
    // The same items again merge; an item at another place does not, and
    // the item before it is not written either.
    EXPECT_TRUE(pages->merge(2, pageItems(QStringLiteral("C D"))));
    // Cells 0 and 1 are both free; this fails because C already sits at 2 and would appear twice.
    EXPECT_FALSE(pages->merge(0, pageItems(QStringLiteral("A C"))));
    // Cell 3 already holds D, and a merge does not replace a different item.
    EXPECT_FALSE(pages->merge(3, pageItems(QStringLiteral("X"))));
    // The last cell is 5, so G would fall at 6, outside the queue.
    EXPECT_FALSE(pages->merge(5, pageItems(QStringLiteral("F G"))));
    EXPECT_FALSE(pages->merge(-1, pageItems(QStringLiteral("Z"))));
    // An id repeated within the page itself is refused too.
    EXPECT_FALSE(pages->merge(0, pageItems(QStringLiteral("A A"))));
    EXPECT_TRUE(pages->merge(0, {}));
    EXPECT_EQ(pagesText(*pages), QStringLiteral("_ _ C D _ _"));
    // Merging C and D a second time did not count them again.
    EXPECT_EQ(pages->loaded(), 2);
    EXPECT_EQ(pages->indexOf(QStringLiteral("D")), 3);
    EXPECT_FALSE(pages->indexOf(QStringLiteral("A")).has_value());
    EXPECT_FALSE(pages->completeQueue());

    EXPECT_TRUE(pages->merge(0, pageItems(QStringLiteral("A B"))));
    EXPECT_TRUE(pages->merge(4, pageItems(QStringLiteral("E F"))));
    ASSERT_TRUE(pages->isComplete());
    const auto queue = pages->completeQueue();
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->size(), 6U);
    // The same list every time.
    EXPECT_EQ(pages->completeQueue(), queue);
    // With no gaps left the run spans the whole queue and shares the same list; the comparison is
    // of pointers, not of contents.
    EXPECT_EQ(pages->runAround(QStringLiteral("C"))->items, queue);
}

TEST(SharedQueuePagesTest, TheRunAroundATrackIsItsLoadedNeighbourhood) {
    const auto pages = SharedQueuePages::empty(8, 3, QStringLiteral("s"));
    // With the next merge the cells read "_ B C D _ F _ _": one run at 1 to 3, another at 5.
    ASSERT_TRUE(pages->merge(1, pageItems(QStringLiteral("B C D"))));
    ASSERT_TRUE(pages->merge(5, pageItems(QStringLiteral("F"))));
    const auto run = pages->runAround(QStringLiteral("C"));
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->offset, 1);
    EXPECT_EQ(run->items->size(), 3U);
    // Without a track to look around, the run at 1 is taken, not the one at 5.
    EXPECT_EQ(pages->runAround(std::nullopt)->offset, 1);
    EXPECT_EQ(pages->runAround(QStringLiteral("F"))->items->size(), 1U);
    EXPECT_FALSE(pages->runAround(QStringLiteral("Q")).has_value());
}

// The loaded cells are loadedFrom up to but not including loadedTo; offset and limit are the
// expected answer.
struct GapCase {
    const char *name;
    qint64 count;
    qint64 loadedFrom;
    qint64 loadedTo;
    qint64 from;
    qint64 offset;
    qint64 limit;
};

class SharedQueuePagesGapTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(SharedQueuePagesGapTest, FindsTheNextPageForwardFirst) {
    const GapCase &param = GetParam();
    const auto pages = SharedQueuePages::empty(param.count, 1, QStringLiteral("s"));
    std::vector<SharedQueueItem> items;
    for (qint64 k = param.loadedFrom; k < param.loadedTo; ++k) {
        // The position goes into the id because merge() refuses repeated ids.
        items.push_back(pageItems(QStringLiteral("t%1").arg(k)).front());
    }
    ASSERT_TRUE(pages->merge(param.loadedFrom, items));
    const auto gap = pages->nextMissing(param.from);
    ASSERT_TRUE(gap.has_value());
    EXPECT_EQ(gap->offset, param.offset);
    EXPECT_EQ(gap->limit, param.limit);
}

// With 900 to 1'099 loaded of 2'000, searching from 1'000 reaches the gap at 1'100 and asks for a
// full 500; with 1'300 cells only 200 remain. Once the end is loaded, the page ends where the
// loaded part begins: 1'000 - 500 = 500.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedQueuePagesGapTest,
    ::testing::Values(GapCase{"AfterTheWindowAPageOf500", 2'000, 900, 1'100, 1'000, 1'100, 500},
                      GapCase{"TheTailIsShorter", 1'300, 900, 1'100, 1'000, 1'100, 200},
                      GapCase{"BackwardOnceTheEndIsLoaded", 2'000, 1'000, 2'000, 1'500, 500, 500},
                      GapCase{"BackwardToTheStart", 1'200, 300, 1'200, 900, 0, 300},
                      GapCase{"AFromPastTheEndIsClamped", 1'000, 0, 600, 5'000, 600, 400},
                      GapCase{"ANegativeFromStartsAtZero", 1'000, 0, 10, -4, 10, 500}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SharedQueuePagesTest, ChangeSetsApplyOnlyToTheirBaseRevision) {
    const auto pages = SharedQueuePages::empty(4, 7, QStringLiteral("s"));
    ASSERT_TRUE(pages->merge(0, pageItems(QStringLiteral("A B"))));
    SharedQueueOp remove;
    remove.op = SharedQueueOpType::remove;
    // Cell 2 was never loaded, so removing it shortens the queue to 3 but leaves loaded() at 2.
    remove.index = 2;
    remove.ids = {QStringLiteral("C")};
    const SharedQueueOps ops{7, 8, 3, {remove}};
    const auto next = pages->applyOps(ops);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->queueRevision(), 8);
    EXPECT_EQ(next->sessionId(), QStringLiteral("s"));
    EXPECT_EQ(pagesText(*next), QStringLiteral("A B _"));
    EXPECT_EQ(next->loaded(), 2);
    // Each refusal breaks one thing: a base of 6 against pages at 7, a jump from 7 to 9, and a
    // count of 4 where 4 - 1 = 3.
    EXPECT_EQ(pages->applyOps(SharedQueueOps{6, 7, 3, {remove}}), nullptr);
    EXPECT_EQ(pages->applyOps(SharedQueueOps{7, 9, 3, {remove}}), nullptr);
    EXPECT_EQ(pages->applyOps(SharedQueueOps{7, 8, 4, {remove}}), nullptr);
}

TEST(SharedQueuePagesTest, AChangeSetPastTheLastRevisionIsRefused) {
    // Pages at the highest revision there is have no next one: a change set
    // claiming to follow it is refused (the check itself must not overflow).
    const auto pages = SharedQueuePages::empty(4, 9223372036854775807LL, QStringLiteral("s"));
    ASSERT_TRUE(pages->merge(0, pageItems(QStringLiteral("A B"))));
    SharedQueueOp remove;
    remove.op = SharedQueueOpType::remove;
    remove.index = 1;
    remove.ids = {QStringLiteral("B")};
    // The second number is the lowest 64-bit value, where the highest plus one would land if it
    // wrapped. Base, count and removed id all fit, so the revision is what gets this refused.
    EXPECT_EQ(pages->applyOps(
                  SharedQueueOps{9223372036854775807LL, -9223372036854775807LL - 1, 3, {remove}}),
              nullptr);
}

TEST(SharedQueuePagesTest, ACompleteQueueIsKeptAsGiven) {
    auto queue =
        std::make_shared<const std::vector<SharedQueueItem>>(pageItems(QStringLiteral("A B C")));
    const auto pages = SharedQueuePages::complete(queue, 2, QStringLiteral("s"));
    EXPECT_TRUE(pages->isComplete());
    // Pointer equality: the list handed in comes back, not a copy.
    EXPECT_EQ(pages->completeQueue(), queue);
    EXPECT_FALSE(pages->nextMissing(0).has_value());
}

} // namespace
} // namespace lirva::app::shared_playback
