#include "app/apple/song/song.h"
#include "app/playback/listening_filter/genres_store.h"
#include "cache/feature_databases.h"
#include "tests/app/playback/listening_filter/listening_filter_songs.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace lirva::app::playback::listening_filter {
namespace {

using Json = nlohmann::ordered_json;
using test::runTask;
using test_songs::filterSong;

// The store over a real "genres" database in a temporary folder; `restart`
// opens the same file again, as the next start of the app does.
class GenresStoreTest : public ::testing::Test {
protected:
    GenresStoreTest() { restart(); }
    ~GenresStoreTest() override { close(); }

    void close() {
        store.reset();
        repository.reset();
        if (db) {
            settle();
            runTask(db->close());
            db.reset();
        }
    }
    void restart() {
        close();
        db = std::make_unique<cache::GenresDriftManager>(folder.path(), scheduler);
        repository = std::make_unique<GenresRepository>(*db, logger);
        store = std::make_unique<GenresStore>(*repository);
        runTask(store->init());
    }
    // Lets the writes the store started without waiting end.
    void settle() { runTask(db->containsKeyAsync(QStringLiteral("settle"))); }
    std::optional<Json> row(const QString &key) {
        settle();
        return runTask(db->getItemAsync(key));
    }
    [[nodiscard]] QStringList names() const {
        QStringList list;
        for (const GenresModel &model : store->all()) {
            list << model.name + (model.enabled ? QString() : QStringLiteral(" (off)"));
        }
        return list;
    }
    // The cache's order changes as rows are rewritten; the editor sorts.
    [[nodiscard]] QStringList sortedNames() const {
        QStringList list = names();
        list.sort();
        return list;
    }

    QTemporaryDir folder;
    utils::VirtualScheduler scheduler;
    test::RecordingLogger logger{QStringLiteral("flowGenres")};
    std::unique_ptr<cache::GenresDriftManager> db;
    std::unique_ptr<GenresRepository> repository;
    std::unique_ptr<GenresStore> store;
};

struct PrimaryCase {
    const char *label;
    std::optional<QString> primary;
    QString name;
    bool expected;
};

class GenresPrimary
    : public GenresStoreTest
    , public ::testing::WithParamInterface<PrimaryCase> {};

TEST_P(GenresPrimary, NamesCountAsPrimaryInAnyCaseAndWithBlanks) {
    const PrimaryCase &c = GetParam();
    runTask(store->music(c.primary));
    EXPECT_EQ(store->isPrimaryGenre(c.name), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GenresPrimary,
    ::testing::Values(
        PrimaryCase{"musicAlways", std::nullopt, QStringLiteral("Music"), true},
        PrimaryCase{"musicAnyCaseBlanks", std::nullopt, QStringLiteral("  mUSIC "), true},
        PrimaryCase{"musicBesideOtherPrimary", QStringLiteral("Musik"), QStringLiteral("music"),
                    true},
        PrimaryCase{"storedPrimary", QStringLiteral("Musik"), QStringLiteral(" MUSIK "), true},
        PrimaryCase{"otherGenre", QStringLiteral("Musik"), QStringLiteral("Rock"), false},
        PrimaryCase{"noPrimaryNoMatch", std::nullopt, QStringLiteral("Rock"), false},
        PrimaryCase{"blankPrimaryIsMusic", QStringLiteral("   "), QStringLiteral("music"), true}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(GenresStoreTest, AddStoresANewNameOnceEnabledAndSkipsThePrimary) {
    QSignalSpy changes(store.get(), &GenresStore::changed);
    runTask(
        store->add({QStringLiteral("Indie"), QStringLiteral("Indie"), QStringLiteral("Music")}));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Indie")});
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(row(QStringLiteral("Indie")), (Json{{"name", "Indie"}, {"enabled", true}}));
    EXPECT_FALSE(row(QStringLiteral("Music")).has_value());
    // A known name costs nothing: no emission, no write.
    runTask(store->add({QStringLiteral("Indie")}));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(GenresStoreTest, ASwitchAppliesAtOnceAndSurvivesARestart) {
    runTask(store->add({QStringLiteral("Rock"), QStringLiteral("rock"), QStringLiteral("Pop")}));
    runTask(store->disable(QStringLiteral("Rock")));
    const auto rock = filterSong({.genres = {QStringLiteral("Rock")}});
    const auto lowerRock = filterSong({.genres = {QStringLiteral("rock")}});
    // In memory before the write has ended.
    EXPECT_FALSE(store->isGood(*rock));
    // Two names that differ in case are two genres.
    EXPECT_TRUE(store->isGood(*lowerRock));

    restart();
    // In the cache's order, which the editor sorts by name anyway.
    QStringList known = names();
    known.sort();
    EXPECT_EQ(known, (QStringList{QStringLiteral("Pop"), QStringLiteral("Rock (off)"),
                                  QStringLiteral("rock")}));
    EXPECT_FALSE(store->isGood(*rock));
    runTask(store->enable(QStringLiteral("Rock")));
    EXPECT_TRUE(store->isGood(*rock));
    EXPECT_EQ(row(QStringLiteral("Rock")), (Json{{"name", "Rock"}, {"enabled", true}}));
}

TEST_F(GenresStoreTest, APrimaryGenreNeverFiltersASong) {
    runTask(store->add({QStringLiteral("Jazz")}));
    runTask(store->disable(QStringLiteral("Jazz")));
    runTask(store->disable(QStringLiteral("Music")));
    EXPECT_TRUE(store->isGood(*filterSong({.genres = {QStringLiteral("Music")}})));
    EXPECT_FALSE(
        store->isGood(*filterSong({.genres = {QStringLiteral("Music"), QStringLiteral("Jazz")}})));
    EXPECT_TRUE(store->isGood(*filterSong({})));
    EXPECT_EQ(row(QStringLiteral("Music")), (Json{{"name", "Music"}, {"enabled", true}}));
}

TEST_F(GenresStoreTest, ANewPrimaryLeavesTheListsAndIsRewrittenEnabled) {
    runTask(store->add({QStringLiteral("Musik"), QStringLiteral("Pop")}));
    runTask(store->disable(QStringLiteral("Musik")));
    QSignalSpy changes(store.get(), &GenresStore::changed);
    runTask(store->music(QStringLiteral(" musik ")));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Pop")});
    EXPECT_TRUE(store->disabled().isEmpty());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(row(QStringLiteral("Musik")), (Json{{"name", "Musik"}, {"enabled", true}}));
    EXPECT_EQ(runTask(db->getStringItemAsync(QStringLiteral("MusicKey"))), QStringLiteral("musik"));
    // The primary survives a restart; a row of it that says "off" is mended.
    runTask(db->putItemAsync(QStringLiteral("MUSIK"), Json{{"name", "MUSIK"}, {"enabled", false}}));
    restart();
    EXPECT_EQ(store->primaryName(), QStringLiteral("musik"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Pop")});
    EXPECT_EQ(row(QStringLiteral("MUSIK")), (Json{{"name", "MUSIK"}, {"enabled", true}}));
}

TEST_F(GenresStoreTest, NoneChangesNothingAndBlanksSetMusic) {
    runTask(store->music(std::nullopt));
    EXPECT_FALSE(store->primary().has_value());
    runTask(store->music(QStringLiteral("   ")));
    EXPECT_EQ(store->primary(), QStringLiteral("Music"));
}

TEST_F(GenresStoreTest, SwitchingAGenreTheStoreNeverMetChangesNothing) {
    QSignalSpy changes(store.get(), &GenresStore::changed);
    runTask(store->disable(QStringLiteral("Polka")));
    EXPECT_TRUE(store->isGood(*filterSong({.genres = {QStringLiteral("Polka")}})));
    EXPECT_TRUE(store->all().empty());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(row(QStringLiteral("Polka")).has_value());
}

// A row the app never writes (no boolean "enabled", or no name) must not
// stop the store from loading: every start of the app would fail.
struct DamagedRowCase {
    const char *name;
    Json row;
    // What the store lists after the start, and the row afterwards.
    QStringList listed;
    std::optional<Json> rewritten;
};

class GenresDamagedRow
    : public GenresStoreTest
    , public ::testing::WithParamInterface<DamagedRowCase> {};

TEST_P(GenresDamagedRow, IsMendedOrPassedOverAndTheRestLoads) {
    runTask(store->add({QStringLiteral("Pop")}));
    runTask(store->disable(QStringLiteral("Pop")));
    runTask(db->putItemAsync(QStringLiteral("Jazz"), GetParam().row));
    restart();
    QStringList expected{QStringLiteral("Pop (off)")};
    expected << GetParam().listed;
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(row(QStringLiteral("Jazz")), GetParam().rewritten);
    EXPECT_TRUE(store->disabled().contains(QStringLiteral("Pop")));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GenresDamagedRow,
    ::testing::Values(DamagedRowCase{"NoEnabled",
                                     Json{{"name", "Jazz"}},
                                     {"Jazz"},
                                     Json{{"name", "Jazz"}, {"enabled", true}}},
                      DamagedRowCase{"EnabledAsText",
                                     Json{{"name", "Jazz"}, {"enabled", "false"}},
                                     {"Jazz"},
                                     Json{{"name", "Jazz"}, {"enabled", true}}},
                      DamagedRowCase{"EnabledNull",
                                     Json{{"name", "Jazz"}, {"enabled", nullptr}},
                                     {"Jazz"},
                                     Json{{"name", "Jazz"}, {"enabled", true}}},
                      DamagedRowCase{
                          "NoName", Json{{"enabled", false}}, {}, Json{{"enabled", false}}},
                      DamagedRowCase{"NameNotText",
                                     Json{{"name", 7}, {"enabled", true}},
                                     {},
                                     Json{{"name", 7}, {"enabled", true}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Names that the cache's own words could swallow: the text "null" reads as
// no value, and "MusicKey" is the key of the primary genre's row.
struct ReadBackCase {
    const char *label;
    QString primary;
    QStringList names;
};

class GenresReadBack
    : public GenresStoreTest
    , public ::testing::WithParamInterface<ReadBackCase> {};

TEST_P(GenresReadBack, ThePrimaryAndEveryGenreReadBackAfterARestart) {
    const ReadBackCase &c = GetParam();
    runTask(store->music(c.primary));
    runTask(store->add(c.names));
    runTask(store->disable(c.names.last()));
    const QStringList before = sortedNames();
    restart();
    EXPECT_EQ(store->primary(), c.primary);
    EXPECT_EQ(sortedNames(), before);
    EXPECT_EQ(before.size(), c.names.size());
    EXPECT_TRUE(store->disabled().contains(c.names.last()));
}

INSTANTIATE_TEST_SUITE_P(
    Names, GenresReadBack,
    ::testing::Values(ReadBackCase{"primaryNull", QStringLiteral("null"), {QStringLiteral("Rock")}},
                      ReadBackCase{"genreNamedMusicKey",
                                   QStringLiteral("Musik"),
                                   {QStringLiteral("Rock"), QStringLiteral("MusicKey")}},
                      ReadBackCase{"genresNamedLikeItsMovedKey",
                                   QStringLiteral("Musik"),
                                   {QStringLiteral("MusicKey"),
                                    QStringLiteral("MusicKey") + QChar(0x0001),
                                    QStringLiteral("MusicKey") + QChar(0x0001) + QChar(0x0001)}},
                      ReadBackCase{"primaryNamedMusicKey",
                                   QStringLiteral("MusicKey"),
                                   {QStringLiteral("Rock"), QStringLiteral("null")}},
                      ReadBackCase{"primaryLikeAnOverwrittenRow",
                                   QStringLiteral(R"({"name":"MusicKey","enabled":true})"),
                                   {QStringLiteral("MusicKey"), QStringLiteral("Pop")}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(GenresStoreTest, OrdinaryNamesAreStoredAsBefore) {
    runTask(store->music(QStringLiteral("Musik")));
    runTask(store->add({QStringLiteral("Rock")}));
    settle();
    EXPECT_EQ(runTask(db->getStringItemAsync(QStringLiteral("MusicKey"))), QStringLiteral("Musik"));
    EXPECT_EQ(row(QStringLiteral("Rock")), (Json{{"name", "Rock"}, {"enabled", true}}));
}

// A file in which a genre named "MusicKey" was written over the primary genre
// reads without that text as the primary; the genre keeps its switch and
// moves to a row of its own, and the next primary takes the key again.
TEST_F(GenresStoreTest, AGenreWrittenOverThePrimaryIsKeptAndThePrimaryIsSetAgain) {
    runTask(db->putItemAsync(QStringLiteral("Rock"), Json{{"name", "Rock"}, {"enabled", true}}));
    runTask(db->putItemAsync(QStringLiteral("MusicKey"),
                             Json{{"name", "MusicKey"}, {"enabled", false}}));
    restart();
    EXPECT_FALSE(store->primary().has_value());
    EXPECT_EQ(store->primaryName(), QStringLiteral("Music"));
    EXPECT_EQ(sortedNames(),
              (QStringList{QStringLiteral("MusicKey (off)"), QStringLiteral("Rock")}));
    runTask(store->music(QStringLiteral("Musik")));
    restart();
    EXPECT_EQ(store->primary(), QStringLiteral("Musik"));
    EXPECT_EQ(sortedNames(),
              (QStringList{QStringLiteral("MusicKey (off)"), QStringLiteral("Rock")}));
}

// Two rows naming one genre (a file the app never wrote): the row under the
// genre's own key is the one a switch writes, so it is the one read.
TEST_F(GenresStoreTest, TheRowUnderAGenresOwnKeyCountsOverAnotherNamingIt) {
    runTask(db->putItemAsync(QStringLiteral("stray"), Json{{"name", "Rock"}, {"enabled", false}}));
    runTask(db->putItemAsync(QStringLiteral("Rock"), Json{{"name", "Rock"}, {"enabled", true}}));
    restart();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Rock")});
    runTask(store->disable(QStringLiteral("Rock")));
    runTask(store->enable(QStringLiteral("Rock")));
    restart();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Rock")});
    // Alone, the stray row stands in and is written under the genre's key.
    runTask(db->deleteItemAsync(QStringLiteral("Rock")));
    restart();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Rock (off)")});
    EXPECT_EQ(row(QStringLiteral("Rock")), (Json{{"name", "Rock"}, {"enabled", false}}));
}

// Every song the app reads hands its genres to the store through the app's
// sink, on the store's thread, also when the read runs on a worker.
TEST_F(GenresStoreTest, SongsReadAnywhereTeachTheStoreTheirGenres) {
    ASSERT_EQ(apple::GenreNameSink::app(), nullptr);
    {
        GenresNameSink sink(*store);
        EXPECT_EQ(apple::GenreNameSink::app(), &sink);
        const Json map{
            {"id", "1"},
            {"type", "songs"},
            {"attributes", {{"name", "A"}, {"genreNames", Json::array({"Jazz", "Music"})}}}};
        // A reader that names no sink feeds the app's.
        (void)apple::Song::fromMap(map, apple::ReadContext{});
        EXPECT_EQ(names(), QStringList{QStringLiteral("Jazz")});
        // A read on another thread reaches the store on its own.
        const Json other{{"id", "2"},
                         {"type", "songs"},
                         {"attributes", {{"name", "B"}, {"genreNames", Json::array({"Soul"})}}}};
        std::thread worker([&other]() { (void)apple::Song::fromMap(other, apple::ReadContext{}); });
        worker.join();
        EXPECT_EQ(names(), QStringList{QStringLiteral("Jazz")});
        QCoreApplication::processEvents();
        EXPECT_EQ(names(), (QStringList{"Jazz", "Soul"}));
        // A copy that says none teaches nothing.
        const Json copy{{"id", "3"},
                        {"type", "songs"},
                        {"attributes", {{"name", "C"}, {"genreNames", Json::array({"Folk"})}}}};
        (void)apple::Song::fromMap(copy, apple::ReadContext{std::nullopt, std::nullopt, nullptr});
        EXPECT_EQ(names(), (QStringList{"Jazz", "Soul"}));
    }
    EXPECT_EQ(apple::GenreNameSink::app(), nullptr);
    EXPECT_EQ(row(QStringLiteral("Soul")), (Json{{"name", "Soul"}, {"enabled", true}}));
}

} // namespace
} // namespace lirva::app::playback::listening_filter
