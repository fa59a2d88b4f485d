/*
 * Exercises DriftManager on real SQLite files in a temporary directory, under a clock the tests
 * move by hand. A put writes the value and, where an expiry applies, a second row with the second
 * it ends; a read compares that with the current time and deletes what is over, unless told to
 * ignore expiry. A sweep every thirty minutes removes expired entries nobody reads. The tests run
 * each asynchronous call to its end with runTask, then often look into the file with the raw
 * helpers. Parameterised suites cover text decoding, JSON reads of unfit values and the table of
 * feature databases.
 */
#include "cache/drift_manager.h"
#include "cache/feature_databases.h"

#include "tests/cache/cache_test_support.h"
#include "tests/cache/category_log_capture.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace lirva::cache {
namespace {

using test::runTask;
using testing::rawCount;
using testing::rawPut;
using testing::rawRow;
using testing::rawValue;
using Json = nlohmann::ordered_json;
using std::chrono::seconds;

// The half second makes the dropped fraction visible: a ten second expiry ends at
// 1'700'000'010'500 ms and is stored as 1'700'000'010.
constexpr qint64 kStartMs = 1'700'000'000'500; // half a second past a whole second

// Tests create their managers as locals, so these are gone before the directory, pool and clock
// they use.
class DriftManagerTest : public ::testing::Test {
protected:
    // An empty expiry makes a store whose entries last unless a put names an expiry of its own.
    std::unique_ptr<DriftManager> manager(DriftManager::Expiry expiry,
                                          const QString &name = QStringLiteral("store")) {
        return std::make_unique<DriftManager>(
            std::make_unique<CacheDatabase>(name, m_dir.path(), m_pool), expiry, m_scheduler);
    }
    // Must give the path the store itself uses for that name, since the raw helpers open the file
    // by it.
    QString file(const QString &name = QStringLiteral("store")) const {
        return m_dir.filePath(name + QStringLiteral(".sqlite"));
    }

    QTemporaryDir m_dir;
    SharedIsolatePool m_pool;
    utils::VirtualScheduler m_scheduler{kStartMs};
};

TEST_F(DriftManagerTest, NullTextIsStoredAsNullWordAndReadsAbsent) {
    auto store = manager(std::nullopt);
    runTask(store->putStringItemAsync(QStringLiteral("k"), std::nullopt));
    // The row is there, yet both reads below answer as if it were not: a row alone does not make a
    // key contained.
    EXPECT_EQ(rawRow(file(), QStringLiteral("k"))->value, QStringLiteral("null"));
    EXPECT_EQ(runTask(store->getStringItemAsync(QStringLiteral("k"))), std::nullopt);
    EXPECT_FALSE(runTask(store->containsKeyAsync(QStringLiteral("k"))));
}

TEST_F(DriftManagerTest, NullJsonBoolAndIntDeleteTheEntry) {
    auto store = manager(std::nullopt);
    // Real rows are planted first, otherwise a put that did nothing would also leave the count at
    // 0.
    for (const char *key : {"json", "bool", "int"}) {
        runTask(store->putStringItemAsync(QString::fromLatin1(key), QStringLiteral("x")));
    }
    // A default-constructed Json is null.
    runTask(store->putItemAsync(QStringLiteral("json"), Json()));
    runTask(store->putBoolItemAsync(QStringLiteral("bool"), std::nullopt));
    runTask(store->putIntItemAsync(QStringLiteral("int"), std::nullopt));
    EXPECT_EQ(rawCount(file(), "cache"), 0);
}

TEST_F(DriftManagerTest, TypedValuesRoundTrip) {
    auto store = manager(std::nullopt);
    const Json object = {{"id", "1"}, {"n", 2}, {"nested", {{"a", Json::array({1, 2})}}}};
    runTask(store->putItemAsync(QStringLiteral("obj"), object));
    runTask(store->putItemAsync(QStringLiteral("list"), Json::array({"a", "b"})));
    runTask(store->putBoolItemAsync(QStringLiteral("b"), true));
    runTask(store->putIntItemAsync(QStringLiteral("i"), -42));
    runTask(store->putDoubleItemAsync(QStringLiteral("d"), 320.0));

    EXPECT_EQ(runTask(store->getItemAsync(QStringLiteral("obj"))), object);
    EXPECT_EQ(runTask(store->getListItemAsync(QStringLiteral("list"))), Json::array({"a", "b"}));
    EXPECT_EQ(runTask(store->getBoolItemAsync(QStringLiteral("b"))), true);
    EXPECT_EQ(runTask(store->getIntItemAsync(QStringLiteral("i"))), -42);
    // The text keeps its fraction: "320.0", not "320".
    EXPECT_EQ(rawRow(file(), QStringLiteral("d"))->value, QStringLiteral("320.0"));
    EXPECT_EQ(runTask(store->getDoubleItemAsync(QStringLiteral("d"))), 320.0);
    // Shape mismatch reads as absent.
    EXPECT_EQ(runTask(store->getItemAsync(QStringLiteral("list"))), std::nullopt);
    EXPECT_EQ(runTask(store->getListItemAsync(QStringLiteral("obj"))), std::nullopt);
}

struct TextCase {
    const char *name;
    const char *stored;
    // False, not absent, for a text that is no boolean: "abc" and "1" both read as false.
    std::optional<bool> asBool;
    // A fraction is not cut to a whole number: "2.5" reads as absent here and as 2.5 for a double.
    std::optional<qint64> asInt;
    std::optional<double> asDouble;
};

// Joins the fixture with the parameter interface, because TestWithParam would bring in a second
// Test base.
class DriftManagerDecodeTest
    : public DriftManagerTest
    , public ::testing::WithParamInterface<TextCase> {};

// One stored text is read as three types, so none of the reads may change or remove it.
TEST_P(DriftManagerDecodeTest, StoredTextDecodes) {
    auto store = manager(std::nullopt);
    const QString key = QStringLiteral("k");
    runTask(store->putStringItemAsync(key, QString::fromUtf8(GetParam().stored)));
    EXPECT_EQ(runTask(store->getBoolItemAsync(key)), GetParam().asBool);
    EXPECT_EQ(runTask(store->getIntItemAsync(key)), GetParam().asInt);
    EXPECT_EQ(runTask(store->getDoubleItemAsync(key)), GetParam().asDouble);
}

// Blanks around a number are ignored, " 17 " giving 17, and the case of "TrUe" does not matter.
INSTANTIATE_TEST_SUITE_P(
    Texts, DriftManagerDecodeTest,
    ::testing::Values(TextCase{"mixedCaseTrue", "TrUe", true, std::nullopt, std::nullopt},
                      TextCase{"digitOneIsFalse", "1", false, 1, 1.0},
                      TextCase{"paddedNumber", " 17 ", false, 17, 17.0},
                      TextCase{"fraction", "2.5", false, std::nullopt, 2.5},
                      TextCase{"garbage", "abc", false, std::nullopt, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Whether a key is held is answered without reading its value, and must
// agree with a read of it in every case.
TEST_F(DriftManagerTest, ContainsAgreesWithTheRead) {
    auto store = manager(std::nullopt);
    runTask(store->putStringItemAsync(QStringLiteral("text"), QStringLiteral("v")));
    runTask(store->putStringItemAsync(QStringLiteral("empty"), QString()));
    runTask(store->putStringItemAsync(QStringLiteral("absentValue"), std::nullopt));
    runTask(store->putItemAsync(QStringLiteral("object"), Json{{"title", "Café ☕ 東京"}}));
    // Covers a plain text, an empty one, the stored null word, JSON beyond ASCII and a key without
    // a row.
    for (const char *key : {"text", "empty", "absentValue", "object", "neverStored"}) {
        SCOPED_TRACE(key);
        const QString name = QString::fromUtf8(key);
        EXPECT_EQ(runTask(store->containsKeyAsync(name)),
                  runTask(store->getStringItemAsync(name)).has_value());
    }
    // Agreement alone would also hold if both answers were wrong together, so two keys are pinned
    // to a fixed answer.
    EXPECT_TRUE(runTask(store->containsKeyAsync(QStringLiteral("object"))));
    EXPECT_FALSE(runTask(store->containsKeyAsync(QStringLiteral("absentValue"))));
    // The stored bytes reach the parser as they are: text beyond ASCII
    // reads back the same.
    EXPECT_EQ(runTask(store->getItemAsync(QStringLiteral("object"))),
              (Json{{"title", "Café ☕ 東京"}}));
}

TEST_F(DriftManagerTest, AnExpiredEntryIsNotContainedAndGoes) {
    auto store = manager(seconds(10));
    runTask(store->putStringItemAsync(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_TRUE(runTask(store->containsKeyAsync(QStringLiteral("k"))));
    // The clock now stands at 1'700'000'011'000 ms, a second past the stored 1'700'000'010.
    m_scheduler.advance(10'500);
    EXPECT_FALSE(runTask(store->containsKeyAsync(QStringLiteral("k"))));
    // The question itself deleted the entry; no sweep was due yet.
    EXPECT_FALSE(rawRow(file(), QStringLiteral("k")).has_value());
}

TEST_F(DriftManagerTest, ExpiryIsStoredInWholeSecondsAndHonouredToTheSecond) {
    auto store = manager(seconds(10));
    runTask(store->putStringItemAsync(QStringLiteral("k"), QStringLiteral("v")));
    const auto row = rawRow(file(), QStringLiteral("k"));
    ASSERT_TRUE(row && row->expireAt);
    // 1'700'000'010'500 divided by 1000 gives 1'700'000'010.
    EXPECT_EQ(*row->expireAt, (kStartMs + 10'000) / 1000); // fraction dropped: up to 1 s early

    // The clock reads 1'700'000'010'000 ms. An entry ends after its stored second, not at it.
    m_scheduler.advance(9'500); // exactly at the stored second: still live
    EXPECT_EQ(runTask(store->getStringItemAsync(QStringLiteral("k"))), QStringLiteral("v"));
    m_scheduler.advance(1); // "now" is memoised for a second: still the same instant
    EXPECT_EQ(runTask(store->getStringItemAsync(QStringLiteral("k"))), QStringLiteral("v"));
    // Brings the clock to 1'700'000'011'000 ms, a full second after the memo was taken.
    m_scheduler.advance(999); // memo gone; now past the stored second
    // The false argument ignores expiry and leaves the entry alone. This read has to come before
    // the next one, which deletes it.
    EXPECT_EQ(runTask(store->getStringItemAsync(QStringLiteral("k"), false)), QStringLiteral("v"));
    EXPECT_EQ(runTask(store->getStringItemAsync(QStringLiteral("k"))), std::nullopt);
    EXPECT_FALSE(rawRow(file(), QStringLiteral("k")).has_value()); // the read deleted it
    // The expiry row goes together with the value.
    EXPECT_EQ(rawCount(file(), "cache_time"), 0);
}

TEST_F(DriftManagerTest, CallExpiryOverridesTheDefault) {
    auto store = manager(seconds(3600));
    runTask(store->putStringItemAsync(QStringLiteral("k"), QStringLiteral("v"), seconds(5)));
    // Five seconds from the start, 1'700'000'005, and not the hour the store was given.
    EXPECT_EQ(*rawRow(file(), QStringLiteral("k"))->expireAt, (kStartMs + 5'000) / 1000);
}

TEST_F(DriftManagerTest, MissingExpiryRowReadsAbsentInDatabaseWithDefaultExpiryButStays) {
    auto store = manager(seconds(60));
    // A put through the store comes first, so that the tables exist when rawPut writes to the file
    // directly.
    runTask(store->putStringItemAsync(QStringLiteral("warm"), QStringLiteral("up")));
    // Plants a value without a row in cache_time, a state the store's own puts do not leave in a
    // database with a default expiry.
    rawPut(file(), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(runTask(store->getStringItemAsync(QStringLiteral("k"))), std::nullopt);
    // The value is still there: the read before it answered absent without deleting.
    EXPECT_EQ(runTask(store->getStringItemAsync(QStringLiteral("k"), false)), QStringLiteral("v"));
    // A sweep goes by stored expiries, so an entry that has none is not its business.
    m_scheduler.advance(5'400'000); // three sweeps
    EXPECT_EQ(runTask(store->getStringItemAsync(QStringLiteral("k"), false)), QStringLiteral("v"));
}

TEST_F(DriftManagerTest, WriteWithoutExpiryClearsEarlierExpiryInDatabaseWithoutDefault) {
    auto store = manager(std::nullopt);
    runTask(store->putStringItemAsync(QStringLiteral("k"), QStringLiteral("a"), seconds(5)));
    runTask(store->putStringItemAsync(QStringLiteral("k"), QStringLiteral("b")));
    // The second put removed the first one's expiry row. Had it stayed, "b" would have ended after
    // the five seconds meant for "a".
    EXPECT_FALSE(rawRow(file(), QStringLiteral("k"))->hasTimeRow);
    m_scheduler.advance(60'000);
    EXPECT_EQ(runTask(store->getStringItemAsync(QStringLiteral("k"))), QStringLiteral("b"));
}

TEST_F(DriftManagerTest, NullExpireAtNeverExpires) {
    auto store = manager(seconds(1));
    runTask(store->putStringItemAsync(QStringLiteral("warm"), QStringLiteral("up")));
    // The time row exists but its expiry is NULL. That means no end, whereas a missing row reads
    // as absent in a store with a default expiry.
    rawPut(file(), QStringLiteral("k"), QStringLiteral("v"), std::nullopt, /*timeRow=*/true);
    // Far past the default of one second, and past a sweep that might have taken the entry.
    m_scheduler.advance(1'800'000); // one sweep
    EXPECT_EQ(runTask(store->getStringItemAsync(QStringLiteral("k"))), QStringLiteral("v"));
}

TEST_F(DriftManagerTest, PeriodicSweepRunsEveryThirtyMinutesNotAtStart) {
    auto store = manager(seconds(60));
    for (int i = 0; i < 5; ++i) {
        runTask(store->putStringItemAsync(QStringLiteral("old%1").arg(i), QStringLiteral("v")));
    }
    // Puts the five old entries past their sixty seconds, half an hour before anything but a read
    // would remove them.
    m_scheduler.advance(61'000);
    runTask(store->putStringItemAsync(QStringLiteral("fresh"), QStringLiteral("v")));
    EXPECT_EQ(rawCount(file(), "cache"), 6);

    // Stops one millisecond short of the thirty minutes, counted from the construction of the
    // store.
    m_scheduler.advance(1'800'000 - 61'000 - 1);
    runTask(store->getStringItemAsync(QStringLiteral("fresh"), false)); // drains the worker queue
    EXPECT_EQ(rawCount(file(), "cache"), 6);

    m_scheduler.advance(1); // first sweep, 30 minutes after construction
    runTask(store->getStringItemAsync(QStringLiteral("fresh"), false));
    // It was written at 61 s and ended about a minute later, long before the sweep at 1'800 s.
    EXPECT_EQ(rawCount(file(), "cache"), 0); // "fresh" expired by then too
    EXPECT_EQ(rawCount(file(), "cache_time"), 0);

    // Written just after the first sweep, so it expires well before the second.
    runTask(store->putStringItemAsync(QStringLiteral("later"), QStringLiteral("v")));
    m_scheduler.advance(1'800'000 - 1);
    // Expiry is ignored here because a normal read would delete the entry itself, and the count
    // could not show what the sweep did.
    runTask(store->getStringItemAsync(QStringLiteral("later"), false));
    EXPECT_EQ(rawCount(file(), "cache"), 1);
    m_scheduler.advance(1); // second sweep, 30 minutes after the first
    runTask(store->getStringItemAsync(QStringLiteral("later"), false));
    EXPECT_EQ(rawCount(file(), "cache"), 0);
}

TEST_F(DriftManagerTest, SweepLeavesLiveAndExpiryLessEntries) {
    auto store = manager(std::nullopt);
    runTask(store->putStringItemAsync(QStringLiteral("short"), QStringLiteral("v"), seconds(1)));
    runTask(store->putStringItemAsync(QStringLiteral("long"), QStringLiteral("v"), seconds(100)));
    runTask(store->putStringItemAsync(QStringLiteral("forever"), QStringLiteral("v")));
    m_scheduler.advance(5'000);
    // Answers with the number of entries removed: "short" ended after one second, five have
    // passed.
    EXPECT_EQ(runTask(store->clearExpiredItemsAsync()), 1);
    EXPECT_EQ(rawCount(file(), "cache"), 2);
    // Of the two entries left, "long" has an expiry row and "forever" has none.
    EXPECT_EQ(rawCount(file(), "cache_time"), 1);
}

TEST_F(DriftManagerTest, ClosedStoreStopsSweeping) {
    auto store = manager(seconds(1));
    runTask(store->putStringItemAsync(QStringLiteral("k"), QStringLiteral("v")));
    runTask(store->close());
    // After the close the pool no longer counts a user of this connection.
    EXPECT_EQ(m_pool.referenceCount(store->database().connectionKey()), -1);
    m_scheduler.advance(3'600'000); // two sweeps
    // The entry expired after one second but remains, since a closed store has nobody to delete
    // it. The count opens its own connection and does not need the store.
    EXPECT_EQ(rawCount(file(), "cache"), 1);
}

TEST_F(DriftManagerTest, ListingsSkipValuesThatAreNotJsonAndKeepThem) {
    auto store = manager(std::nullopt);
    runTask(store->putItemAsync(QStringLiteral("a"), Json{{"n", 1}}));
    runTask(store->putStringItemAsync(QStringLiteral("broken"), QStringLiteral("{not json")));
    runTask(store->putItemAsync(QStringLiteral("list"), Json::array({1})));
    runTask(store->putItemAsync(QStringLiteral("b"), Json{{"n", 2}}));

    // The argument names keys to leave out, so an empty one lists the whole store. "list" is valid
    // JSON but not an object and is passed over like the broken text.
    const std::vector<Json> all = runTask(store->getAllAsync({}));
    EXPECT_EQ(all, (std::vector<Json>{Json{{"n", 1}}, Json{{"n", 2}}}));
    EXPECT_EQ(rawValue(file(), QStringLiteral("broken")), QStringLiteral("{not json"));
    EXPECT_TRUE(rawRow(file(), QStringLiteral("list")).has_value());
    // With "a" left out, the object of "b" remains.
    EXPECT_EQ(runTask(store->getAllAsync({QStringLiteral("a")})),
              (std::vector<Json>{Json{{"n", 2}}}));

    // Same selection as the plain listing, with the key beside each value.
    const std::vector<DriftManager::Entry> entries =
        runTask(store->getAllEntriesAsync({QStringLiteral("b")}));
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].key, QStringLiteral("a"));
    EXPECT_EQ(entries[0].value, (Json{{"n", 1}}));
}

// A JSON read of a key that holds a plain text; true when it found nothing.
struct DriftTextReadCase {
    const char *name;
    // Takes store and key alike for all reads, so that listings, which have no use for the key,
    // fit the same table.
    std::function<bool(DriftManager &, const QString &)> findsNothing;
};

class DriftManagerTextReadTest
    : public DriftManagerTest
    , public ::testing::WithParamInterface<DriftTextReadCase> {};

TEST_P(DriftManagerTextReadTest, JsonReadSkipsAStoredTextLogsItAndLeavesIt) {
    auto store = manager(std::nullopt);
    // Inside the fragment the contains-read looks for by default.
    const QString key = QStringLiteral("sync_rating_songs_note");
    runTask(store->putStringItemAsync(key, QStringLiteral("plain words")));

    // Installed after the put, so the count below covers the reads alone.
    const testing::CategoryLogCapture logs("lirva.cache");
    EXPECT_TRUE(GetParam().findsNothing(*store, key));

    EXPECT_EQ(rawValue(file(), key), QStringLiteral("plain words"));
    // As text the value is still good, and reading it this way adds no warning to the one
    // expected.
    EXPECT_EQ(runTask(store->getStringItemAsync(key)), QStringLiteral("plain words"));
    const std::vector<QString> warnings = logs.texts(QtWarningMsg);
    // Checked first because the lines below index the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains(key)) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("skipped"))) << warnings[0].toStdString();
}

// Every kind of JSON read is expected to treat the text the same way, though each says "nothing"
// in its own form.
INSTANTIATE_TEST_SUITE_P(
    Reads, DriftManagerTextReadTest,
    ::testing::Values(DriftTextReadCase{"object",
                                        [](DriftManager &store, const QString &key) {
                                            return !runTask(store.getItemAsync(key)).has_value();
                                        }},
                      DriftTextReadCase{
                          "list",
                          [](DriftManager &store, const QString &key) {
                              return !runTask(store.getListItemAsync(key)).has_value();
                          }},
                      DriftTextReadCase{"batch",
                                        [](DriftManager &store, const QString &key) {
                                            // A batch keeps a place for the key and leaves it
                                            // absent.
                                            return runTask(store.getItemsAsync({key})) ==
                                                   std::vector<std::optional<Json>>{std::nullopt};
                                        }},
                      DriftTextReadCase{"all",
                                        [](DriftManager &store, const QString &) {
                                            return runTask(store.getAllAsync({})).empty();
                                        }},
                      DriftTextReadCase{"contains",
                                        [](DriftManager &store, const QString &) {
                                            // An empty list, not an absent one: the key does
                                            // contain the fragment, but its value is no object.
                                            return runTask(store.getContainsAsync()) ==
                                                   std::vector<Json>{};
                                        }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DriftManagerTest, GetAllDeletesExpiredEntries) {
    auto store = manager(seconds(10));
    runTask(store->putItemAsync(QStringLiteral("old"), Json{{"n", 1}}));
    // A second past the ten, while "new" is written afterwards and is still live.
    m_scheduler.advance(11'000);
    runTask(store->putItemAsync(QStringLiteral("new"), Json{{"n", 2}}));
    EXPECT_EQ(runTask(store->getAllAsync({})), (std::vector<Json>{Json{{"n", 2}}}));
    // Listing cleans up as a single read does, before any sweep is due.
    EXPECT_FALSE(rawRow(file(), QStringLiteral("old")).has_value());
}

TEST_F(DriftManagerTest, GetContainsAnswersAbsentForNoRowsAndEmptyForNoObjects) {
    auto store = manager(std::nullopt);
    runTask(store->putItemAsync(QStringLiteral("other"), Json{{"n", 1}}));
    // No key contains the fragment, so the answer itself is absent.
    EXPECT_EQ(runTask(store->getContainsAsync()), std::nullopt);

    // The key matches but its value is an array, which turns the answer into an empty list.
    runTask(store->putItemAsync(QStringLiteral("sync_rating_songs_1"), Json::array({1})));
    EXPECT_EQ(runTask(store->getContainsAsync()), std::vector<Json>{});

    // The fragment may stand anywhere in the key, not just at its start.
    runTask(store->putItemAsync(QStringLiteral("x_sync_rating_songs_2"), Json{{"r", 1}}));
    runTask(
        store->putStringItemAsync(QStringLiteral("sync_rating_songs_3"), QStringLiteral("nope")));
    // "_" is no wildcard here: this key does not contain the fragment.
    runTask(store->putItemAsync(QStringLiteral("syncXratingXsongs"), Json{{"r", 2}}));
    EXPECT_EQ(runTask(store->getContainsAsync()), (std::vector<Json>{Json{{"r", 1}}}));
    // A text that is not JSON is skipped in the answer, not deleted.
    EXPECT_TRUE(rawRow(file(), QStringLiteral("sync_rating_songs_3")).has_value());
}

TEST_F(DriftManagerTest, BatchReadAnswersInKeyOrder) {
    auto store = manager(std::nullopt);
    runTask(store->putItemAsync(QStringLiteral("a"), Json{{"n", 1}}));
    runTask(store->putItemAsync(QStringLiteral("c"), Json{{"n", 3}}));
    // Asks in an order that is neither that of the keys nor that of the puts, with a key in the
    // middle that was never stored.
    const auto items = runTask(
        store->getItemsAsync({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (Json{{"n", 3}}));
    // The missing key holds its place, so answers can be matched to keys by position.
    EXPECT_EQ(items[1], std::nullopt);
    EXPECT_EQ(items[2], (Json{{"n", 1}}));
}

TEST_F(DriftManagerTest, UnencodableJsonRaisesBeforeAnythingIsWritten) {
    auto store = manager(std::nullopt);
    runTask(store->putItemAsync(QStringLiteral("k"), Json{{"ok", true}}));
    // The bytes FF and FE occur nowhere in UTF-8, and the JSON library refuses to write such a
    // string.
    const Json bad = {{"s", std::string("\xff\xfe")}}; // not UTF-8
    EXPECT_ANY_THROW(runTask(store->putItemAsync(QStringLiteral("k"), bad)));
    // The earlier value is whole, so the failure came before the row was touched.
    EXPECT_EQ(runTask(store->getItemAsync(QStringLiteral("k"))), (Json{{"ok", true}}));
}

TEST_F(DriftManagerTest, DeleteRemovesValueAndExpiry) {
    auto store = manager(seconds(100));
    runTask(store->putStringItemAsync(QStringLiteral("k"), QStringLiteral("v")));
    runTask(store->deleteItemAsync(QStringLiteral("k")));
    // An absent key is accepted and raises nothing.
    runTask(store->deleteItemAsync(std::nullopt));
    EXPECT_EQ(rawCount(file(), "cache"), 0);
    EXPECT_EQ(rawCount(file(), "cache_time"), 0);
}

TEST_F(DriftManagerTest, TransactionRollsBackWhenTheJobThrows) {
    auto store = manager(std::nullopt);
    // The job writes before it throws, so there is something to roll back, and its exception
    // reaches the caller unchanged in type.
    EXPECT_THROW(runTask(store->transactAsync([](CacheTransaction &t) {
                     t.putString(QStringLiteral("a"), QStringLiteral("1"));
                     throw std::runtime_error("boom");
                 })),
                 std::runtime_error);
    EXPECT_EQ(runTask(store->getStringItemAsync(QStringLiteral("a"))), std::nullopt);
}

struct FeatureCase {
    CacheFeature feature;
    const char *file;
    // Empty where the feature's entries have no default expiry.
    std::optional<qint64> expirySeconds;
};

class FeatureDatabasesTest : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(FeatureDatabasesTest, FileNameAndDefaultExpiry) {
    // The definition holds the bare name; the extension is added to compare it with the file.
    const FeatureDatabaseDef &definition = featureDatabase(GetParam().feature);
    EXPECT_EQ(QString::fromLatin1(definition.name) + QStringLiteral(".sqlite"),
              QString::fromLatin1(GetParam().file));
    EXPECT_EQ(definition.defaultExpiry ? std::optional<qint64>(definition.defaultExpiry->count())
                                       : std::nullopt,
              GetParam().expirySeconds);
}

// In days, 86'400 seconds is 1, 518'400 is 6, 604'800 is 7, 2'592'000 is 30 and 25'920'000 is 300.
// Changing a name here means a different file, so entries stored under the old one would no longer
// be found.
INSTANTIATE_TEST_SUITE_P(
    All, FeatureDatabasesTest,
    ::testing::Values(FeatureCase{CacheFeature::album, "album.sqlite", 604'800},
                      FeatureCase{CacheFeature::allPlaylist, "allPlaylist.sqlite", 604'800},
                      FeatureCase{CacheFeature::artist, "artist.sqlite", 86'400},
                      FeatureCase{CacheFeature::artistRating, "artistRating.sqlite", std::nullopt},
                      FeatureCase{CacheFeature::auth, "auth.sqlite", std::nullopt},
                      FeatureCase{CacheFeature::authLirva, "authLirva.sqlite", 25'920'000},
                      FeatureCase{CacheFeature::basePref, "basePref.sqlite", std::nullopt},
                      FeatureCase{CacheFeature::currentPlay, "currentPlay.sqlite", 2'592'000},
                      FeatureCase{CacheFeature::genres, "genres.sqlite", std::nullopt},
                      FeatureCase{CacheFeature::libraryPlaylist, "libraryPlaylist.sqlite",
                                  std::nullopt},
                      FeatureCase{CacheFeature::playlistDetail, "playlistDetail.sqlite", 518'400},
                      FeatureCase{CacheFeature::settings, "settings.sqlite", std::nullopt},
                      FeatureCase{CacheFeature::song, "song.sqlite", 604'800},
                      FeatureCase{CacheFeature::songId, "songId.sqlite", 604'800},
                      FeatureCase{CacheFeature::songIsrc, "songIsrc.sqlite", 604'800},
                      FeatureCase{CacheFeature::task, "task.sqlite", 604'800}),
    [](const auto &info) { return std::string(featureDatabase(info.param.feature).name); });

TEST_F(DriftManagerTest, FeatureManagerWritesItsOwnFileWithItsExpiry) {
    // No expiry is passed: the feature manager brings its own file name and default.
    TaskDriftManager tasks(m_dir.path(), m_scheduler, m_pool);
    runTask(tasks.putStringItemAsync(QStringLiteral("k"), QStringLiteral("v")));
    // Seven days in milliseconds are added to the start, then the half second is dropped by the
    // division.
    EXPECT_EQ(*rawRow(m_dir.filePath(QStringLiteral("task.sqlite")), QStringLiteral("k"))->expireAt,
              (kStartMs + 604'800'000) / 1000);
    SongDriftManager songs(m_dir.path(), m_scheduler, m_pool);
    EXPECT_EQ(songs.defaultExpiry(), seconds(604'800)); // seven days
}

// A stored list nested deeper than JSON from outside may be is skipped like a
// value that is not JSON, and kept; one level less still reads.
TEST_F(DriftManagerTest, ListNestedBeyondTwoHundredFiftySixLevelsIsSkippedAndKept) {
    auto store = manager(std::nullopt);
    // Repeats each bracket depth times, so the text is valid JSON of empty nested arrays and its
    // depth is the sole reason to refuse it.
    const auto nested = [](int depth) {
        return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
    };
    runTask(store->putStringItemAsync(QStringLiteral("deep"), nested(257)));
    runTask(store->putStringItemAsync(QStringLiteral("fits"), nested(256)));
    EXPECT_EQ(runTask(store->getListItemAsync(QStringLiteral("deep"))), std::nullopt);
    EXPECT_TRUE(runTask(store->getListItemAsync(QStringLiteral("fits"))).has_value());
    // Read as text, the refused value comes back complete.
    EXPECT_EQ(runTask(store->getStringItemAsync(QStringLiteral("deep"))), nested(257));
}

// The decoded read hands its decoder exactly what the object read gives
// and nothing for what that read finds absent.
struct DecodedReadCase {
    const char *name;
    // Written as plain text, so that values a JSON put would not produce can be stored too.
    const char *stored;
    // The decoder's result: the "name" member, or "-" for no call.
    const char *expected;
};

class DriftManagerDecodedReadTest
    : public DriftManagerTest
    , public ::testing::WithParamInterface<DecodedReadCase> {};

TEST_P(DriftManagerDecodedReadTest, DecodesTheStoredObjectInTheSameRead) {
    auto store = manager(std::nullopt);
    runTask(store->putStringItemAsync(QStringLiteral("k"), QString::fromUtf8(GetParam().stored)));
    // The decoder answers "(none)" for an object without the member, which keeps that case apart
    // from a decoder that was not called.
    const std::optional<QString> decoded = runTask(store->getDecodedItemAsync(
        QStringLiteral("k"), [](const Json &map) -> std::optional<QString> {
            return QString::fromStdString(map.value("name", std::string("(none)")));
        }));
    // An absent result becomes "-", the table's mark for no call.
    EXPECT_EQ(decoded.value_or(QStringLiteral("-")), QString::fromUtf8(GetParam().expected));
}

// A stored null, a list, a cut text and an empty one all end before the decoder; an object reaches
// it even when the member is missing.
INSTANTIATE_TEST_SUITE_P(
    StoredTexts, DriftManagerDecodedReadTest,
    ::testing::Values(DecodedReadCase{"object", R"({"name":"Ça — 東京"})", "Ça — 東京"},
                      DecodedReadCase{"objectWithoutTheMember", R"({"id":1})", "(none)"},
                      DecodedReadCase{"storedNull", "null", "-"},
                      DecodedReadCase{"list", R"(["name"])", "-"},
                      DecodedReadCase{"notJson", R"({"name":)", "-"},
                      DecodedReadCase{"empty", "", "-"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DriftManagerTest, TheDecodedReadSkipsAnExpiredEntryAndPassesOnWhatTheDecoderThrows) {
    auto store = manager(seconds(10));
    runTask(store->putItemAsync(QStringLiteral("k"), Json{{"name", "a"}}));
    // Throws on any call, so a read that answers absent proves that the decoder was not reached.
    const auto failing = [](const Json &) -> std::optional<int> {
        throw std::runtime_error("cannot build");
    };
    // The exception comes out of the read instead of being taken for an absent value.
    EXPECT_THROW(runTask(store->getDecodedItemAsync(QStringLiteral("k"), failing)),
                 std::runtime_error);
    // Now past the stored second, the same read answers absent and does not throw.
    m_scheduler.advance(10'500);
    EXPECT_EQ(runTask(store->getDecodedItemAsync(QStringLiteral("k"), failing)), std::nullopt);
}

} // namespace
} // namespace lirva::cache
