#include "app/apple/album/album_relationships.h"
#include "app/apple/song/song.h"
#include "app/apple/song/song_attributes.h"
#include "app/apple/song/song_lists.h"
#include "app/apple/song/song_relationships.h"
#include "app/catalogue/album_repository.h"
#include "cache/feature_databases.h"
#include "tests/app/catalogue/recording_genre_sink.h"
#include "tests/support/run_task.h"
#include "utils/logger.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <mutex>

namespace lirva::app::catalogue {
namespace {

using Json = nlohmann::ordered_json;
using test::runTask;

class AlbumRepositoryTestLogger final : public utils::Logger {
public:
    [[nodiscard]] QString name() const override { return QStringLiteral("flowAlbum"); }
    void log(const utils::LogRecord &record) override { lines.push_back(record.message); }
    void setLogLevel(utils::LogLevel) override {}
    QStringList lines;
};

// A stored row as earlier builds wrote it (the text is put as it is) and
// what reading it back gives.
struct StoredAlbumCase {
    const char *name;
    const char *stored;
    // None: the row reads as no album.
    std::optional<const char *> albumName;
    int tracks;
};

// A row's text with two songs, non-ASCII names and a song without
// attributes; the album's own storefront is not in it.
constexpr const char *kFullAlbum =
    R"({"id":"1440","type":"albums","href":"/v1/catalog/gb/albums/1440",)"
    R"("attributes":{"name":"Ça ira — 東京 🎵","artistName":"Zoë",)"
    R"("genreNames":["Chanson","Pop"],"trackCount":2,)"
    R"("releaseDate":"2020-02-29","isSingle":false},)"
    R"("relationships":{"artists":{"data":[{"id":"5","type":"artists",)"
    R"("attributes":{"name":"Zoë"}}]},"tracks":{"data":[)"
    R"({"id":"11","type":"songs","attributes":{"name":"Über — ü",)"
    R"("genreNames":["Pop"],"durationInMillis":1800000}},)"
    R"({"id":"12","type":"songs"}]}}})";

class AlbumRepositoryTest : public ::testing::Test {
protected:
    AlbumRepositoryTest() {
        db = std::make_unique<cache::AlbumDriftManager>(folder.path(), scheduler);
        repository = std::make_unique<AlbumRepository>(*db, logger);
    }

    ~AlbumRepositoryTest() override {
        repository.reset();
        runTask(db->close());
    }

    void storeText(const QString &key, const char *text) {
        runTask(db->putStringItemAsync(key, QString::fromUtf8(text)));
    }

    std::optional<apple::Album> read(const QString &key) {
        return runTask(repository->getAlbumCacheAsync(key, QStringLiteral("gb")));
    }

    QTemporaryDir folder;
    utils::VirtualScheduler scheduler;
    AlbumRepositoryTestLogger logger;
    std::unique_ptr<cache::DriftManager> db;
    std::unique_ptr<AlbumRepository> repository;
};

class StoredAlbumTest
    : public AlbumRepositoryTest
    , public ::testing::WithParamInterface<StoredAlbumCase> {};

TEST_P(StoredAlbumTest, AStoredRowReadsBackAsTheAlbumItsJsonDescribes) {
    const StoredAlbumCase &c = GetParam();
    storeText(QStringLiteral("gb.1440"), c.stored);
    const std::optional<apple::Album> album = read(QStringLiteral("gb.1440"));
    ASSERT_EQ(album.has_value(), c.albumName.has_value());
    if (!album) {
        return;
    }
    // The same album the parsed text gives, songs and all.
    apple::ReadContext context;
    context.currentStoreFront = QStringLiteral("gb");
    const std::optional<apple::Album> expected =
        apple::Album::fromMap(Json::parse(c.stored), context);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(*album, *expected);
    const QString name =
        album->attributes ? album->attributes->name.value_or(QString()) : QString();
    EXPECT_EQ(name, QString::fromUtf8(*c.albumName));
    const bool hasTracks =
        album->relationships && album->relationships->tracks && album->relationships->tracks->data;
    const std::vector<apple::SongPtr> none;
    const std::vector<apple::SongPtr> &tracks =
        hasTracks ? *album->relationships->tracks->data : none;
    ASSERT_EQ(static_cast<int>(tracks.size()), c.tracks);
    for (std::size_t index = 0; index < tracks.size(); ++index) {
        EXPECT_EQ(*tracks[index], *(*expected->relationships->tracks->data)[index]);
        // Each track points back at the album it was listed in.
        ASSERT_TRUE(tracks[index]->relationships && tracks[index]->relationships->albums);
        ASSERT_EQ(tracks[index]->relationships->albums->data.size(), 1U);
        EXPECT_EQ(tracks[index]->relationships->albums->data.front().id,
                  std::optional<QString>(QStringLiteral("1440")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    StoredRows, StoredAlbumTest,
    ::testing::Values(StoredAlbumCase{"nonAsciiWithSongs", kFullAlbum, "Ça ira — 東京 🎵", 2},
                      StoredAlbumCase{"idAlone", R"({"id":"1440","type":"albums"})", "", 0},
                      StoredAlbumCase{"attributesWithGenresAlone",
                                      R"({"id":"1440","attributes":{"genreNames":[]}})", "", 0},
                      StoredAlbumCase{"tracksWithoutData",
                                      R"({"id":"1440","attributes":{"name":"ß","genreNames":[]},)"
                                      R"("relationships":{"tracks":{"href":"/t"}}})",
                                      "ß", 0},
                      StoredAlbumCase{"storedNull", "null", std::nullopt, 0},
                      StoredAlbumCase{"notJson", R"({"id":"1440",)", std::nullopt, 0},
                      StoredAlbumCase{"aList", R"([{"id":"1440"}])", std::nullopt, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AlbumRepositoryTest, TheFullAlbumsSongNamesAndStorefrontSurviveTheRead) {
    storeText(QStringLiteral("gb.1440"), kFullAlbum);
    const std::optional<apple::Album> album = read(QStringLiteral("gb.1440"));
    ASSERT_TRUE(album && album->relationships && album->relationships->tracks &&
                album->relationships->tracks->data);
    const apple::SongPtr &first = album->relationships->tracks->data->front();
    ASSERT_TRUE(first->attributes.has_value());
    EXPECT_EQ(first->attributes->name, std::optional<QString>(QStringLiteral("Über — ü")));
    EXPECT_EQ(first->currentStoreFront, std::optional<QString>(QStringLiteral("gb")));
    EXPECT_EQ(
        album->attributes->genreNames,
        std::optional<QStringList>(QStringList{QStringLiteral("Chanson"), QStringLiteral("Pop")}));
    // The back-reference carries the album's attributes, not its tracks.
    const apple::Album &back = first->relationships->albums->data.front();
    EXPECT_EQ(back.attributes->name, std::optional<QString>(QStringLiteral("Ça ira — 東京 🎵")));
    EXPECT_EQ(back.relationships, nullptr);
}

TEST_F(AlbumRepositoryTest, ARowTheAlbumCannotBeBuiltFromThrowsToTheCaller) {
    // "genreNames" must be a list of texts.
    storeText(QStringLiteral("gb.1440"), R"({"id":"1440","attributes":{"genreNames":"Pop"}})");
    EXPECT_ANY_THROW(read(QStringLiteral("gb.1440")));
}

TEST_F(AlbumRepositoryTest, AnAbsentKeyIsNoAlbum) {
    EXPECT_FALSE(read(QStringLiteral("gb.404")).has_value());
}

TEST_F(AlbumRepositoryTest, AReadReleasesTheStorefrontTextItWasGivenOnce) {
    // A text of its own (not a literal), held here twice: a read that
    // released one of its copies twice would leave it with one holder.
    const QString storeFront = QString::fromLatin1("gb");
    const QString held = storeFront;
    ASSERT_FALSE(held.isDetached());
    EXPECT_FALSE(
        runTask(repository->getAlbumCacheAsync(QStringLiteral("gb.404"), storeFront)).has_value());
    const bool stillShared = !held.isDetached();
    if (!stillShared) {
        // Keeps the text alive past the test's two holders, so that the
        // fault is reported rather than the text freed twice.
        static const QString *const keptAlive = new QString(held);
        Q_UNUSED(keptAlive);
    }
    EXPECT_TRUE(stillShared);
}

// A row's text with the same album under another name, as a later fetch
// would store it.
constexpr const char *kRenamedAlbum = R"({"id":"1440","type":"albums",)"
                                      R"("attributes":{"name":"Renamed","genreNames":[]}})";

TEST_F(AlbumRepositoryTest, AnAlbumReadAgainIsTheKeptOneWithSongsOfItsOwn) {
    storeText(QStringLiteral("gb.1440"), kFullAlbum);
    const std::optional<apple::Album> first = read(QStringLiteral("gb.1440"));
    ASSERT_TRUE(first && first->relationships && first->relationships->tracks &&
                first->relationships->tracks->data);
    // The page rates and fills the songs it shows.
    apple::SongPtr shown = first->relationships->tracks->data->front();
    shown->attributes->name = QStringLiteral("changed by the page");
    // A row written behind the repository's back is not parsed again: the
    // album kept from the first read is handed out.
    storeText(QStringLiteral("gb.1440"), kRenamedAlbum);

    const std::optional<apple::Album> again = read(QStringLiteral("gb.1440"));
    ASSERT_TRUE(again && again->attributes && again->relationships &&
                again->relationships->tracks && again->relationships->tracks->data);
    EXPECT_EQ(again->attributes->name,
              std::optional<QString>(QString::fromUtf8("Ça ira — 東京 🎵")));
    ASSERT_EQ(again->relationships->tracks->data->size(), 2U);
    const apple::SongPtr &song = again->relationships->tracks->data->front();
    EXPECT_NE(song, shown);
    EXPECT_EQ(song->attributes->name, std::optional<QString>(QString::fromUtf8("Über — ü")));
    EXPECT_EQ(song->currentStoreFront, std::optional<QString>(QStringLiteral("gb")));
}

TEST_F(AlbumRepositoryTest, AKeptAlbumGoesWithItsRow) {
    storeText(QStringLiteral("gb.1440"), kFullAlbum);
    ASSERT_TRUE(read(QStringLiteral("gb.1440")).has_value());
    runTask(db->deleteItemAsync(QStringLiteral("gb.1440")));
    EXPECT_FALSE(read(QStringLiteral("gb.1440")).has_value());
    // A row stored again afterwards is read from the row.
    storeText(QStringLiteral("gb.1440"), kRenamedAlbum);
    const std::optional<apple::Album> album = read(QStringLiteral("gb.1440"));
    ASSERT_TRUE(album && album->attributes);
    EXPECT_EQ(album->attributes->name, std::optional<QString>(QStringLiteral("Renamed")));
}

TEST_F(AlbumRepositoryTest, AnAlbumTheCatalogueNoLongerAnswersIsNotKept) {
    storeText(QStringLiteral("gb.1440"), kFullAlbum);
    ASSERT_TRUE(read(QStringLiteral("gb.1440")).has_value());
    runTask(repository->saveEmptyAlbumCache(QStringLiteral("1440"), QStringLiteral("gb")));
    EXPECT_FALSE(read(QStringLiteral("gb.1440")).has_value());
}

TEST_F(AlbumRepositoryTest, ASavedAlbumIsWhatTheNextReadGives) {
    storeText(QStringLiteral("gb.1440"), kFullAlbum);
    ASSERT_TRUE(read(QStringLiteral("gb.1440")).has_value());
    apple::ReadContext context;
    context.currentStoreFront = QStringLiteral("gb");
    const std::optional<apple::Album> renamed =
        apple::Album::fromMap(Json::parse(kRenamedAlbum), context);
    ASSERT_TRUE(renamed.has_value());
    repository->saveAlbumCache(*renamed, QStringLiteral("gb"));
    const std::optional<apple::Album> album = read(QStringLiteral("gb.1440"));
    ASSERT_TRUE(album && album->attributes);
    EXPECT_EQ(album->attributes->name, std::optional<QString>(QStringLiteral("Renamed")));
}

// Holds the cache's thread on a job of its own until released (or the test
// ends), so that a read started meanwhile is still on that thread.
class AlbumRepositoryTestGate {
public:
    explicit AlbumRepositoryTestGate(cache::DriftManager &db)
        : m_hold(db.transactAsync(
              [open = m_open.get_future().share()](cache::CacheTransaction &) { open.wait(); })) {}
    ~AlbumRepositoryTestGate() { release(); }

    void release() {
        if (!m_released) {
            m_released = true;
            m_open.set_value();
            runTask(std::move(m_hold));
        }
    }

private:
    std::promise<void> m_open;
    QCoro::Task<void> m_hold;
    bool m_released = false;
};

TEST_F(AlbumRepositoryTest, TheSongsGenreNamesReachTheAppsSinkOnceOnItsOwnThread) {
    storeText(QStringLiteral("gb.1440"), kFullAlbum);
    test::RecordingGenreSink genres;
    ASSERT_TRUE(read(QStringLiteral("gb.1440")).has_value());
    // The album's own genres are not a song's.
    EXPECT_EQ(genres.received(), QStringList{QStringLiteral("Pop")});
    EXPECT_FALSE(genres.offThread());
}

TEST_F(AlbumRepositoryTest, ASinkTakenOutWhileTheRowIsOnTheCachesThreadIsNotCalled) {
    storeText(QStringLiteral("gb.1440"), kFullAlbum);
    test::RecordingGenreSink genres;
    AlbumRepositoryTestGate gate(*db);
    auto reading = repository->getAlbumCacheAsync(QStringLiteral("gb.1440"), QStringLiteral("gb"));
    // The app quits (or its filter goes) while the read waits: the sink goes.
    genres.takeOut();
    gate.release();
    const std::optional<apple::Album> album = runTask(std::move(reading));
    ASSERT_TRUE(album.has_value());
    EXPECT_EQ(genres.afterTakenOut(), QStringList());
    EXPECT_EQ(genres.received(), QStringList());
}

TEST_F(AlbumRepositoryTest, ARepositoryThatGoesWhileItsReadIsOnTheCachesThreadIsLeftAlone) {
    storeText(QStringLiteral("gb.1440"), kFullAlbum);
    std::optional<QCoro::Task<std::optional<apple::Album>>> reading;
    {
        AlbumRepositoryTestGate gate(*db);
        reading = repository->getAlbumCacheAsync(QStringLiteral("gb.1440"), QStringLiteral("gb"));
        repository.reset();
    }
    // The album still comes back; the repository it would have been kept
    // in is gone (an address sanitizer build sees any touch of it).
    const std::optional<apple::Album> album = runTask(std::move(*reading));
    ASSERT_TRUE(album && album->attributes);
    EXPECT_EQ(album->attributes->name,
              std::optional<QString>(QString::fromUtf8("Ça ira — 東京 🎵")));
}

} // namespace
} // namespace lirva::app::catalogue
