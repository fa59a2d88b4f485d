/*
 * Checks two aspects of song lookups: the progress texts they hand to a caller, and the storefront
 * in which ids and ISRCs are requested. The shared fixture puts songs on the scripted server,
 * warms the cache with a chosen part of them and restarts before the lookup under test. Progress
 * is collected by a recorder whose sink is passed into the lookup, while storefronts are read from
 * the paths of the requests the server received.
 */
#include "tests/app/catalogue/song_provider_test_support.h"

namespace lirva::app::catalogue {
namespace {

// What a screen's progress bloc is handed by a lookup.
class SongProgressRecorder {
public:
    // The sink keeps a pointer to this recorder, so the recorder must outlive the lookup. A report
    // without text is stored as "<end>" so that the final report can be told from a missing one.
    [[nodiscard]] SongLookupProgress sink() {
        return [this](std::optional<QString> text) {
            texts.push_back(text.value_or(QStringLiteral("<end>")));
        };
    }
    QStringList texts;
};

class SongLookupStorefrontTest : public SongProviderFixture {
protected:
    void TearDown() override { settle(); }

    // The number is padded with zeros to seven digits: 11 gives USPRG0000011.
    static QString isrcOf(int n) { return QStringLiteral("USPRG%1").arg(n, 7, 10, QChar(u'0')); }

    // `count` songs of which those `cached` accepts are in the song cache.
    QStringList prepare(int count, const std::function<bool(int)> &cached) {
        QStringList isrcs;
        QStringList warm;
        for (int i = 0; i < count; ++i) {
            // Every song is known to the server, cached or not, and the index can be read back
            // from the id: index 11 has id 5011.
            addSong(QString::number(5000 + i), isrcOf(i));
            isrcs.push_back(isrcOf(i));
            if (cached(i)) {
                warm.push_back(isrcOf(i));
            }
        }
        (void)drive(provider->lookup().getIsrcResultsAsync(warm, false, true));
        restart();
        // Drops the batches of the warm-up, so that a test sees those of its own lookup.
        isrcBatches.clear();
        return isrcs;
    }
};

struct SongProgressCase {
    const char *name;
    int keys;
    // Which keys the caches hold: every key, or every other one.
    bool everyOther;
    bool onlyCache;
    QStringList texts;
};

class SongLookupProgressTest
    : public SongLookupStorefrontTest
    , public ::testing::WithParamInterface<SongProgressCase> {};

// The count of keys found so far, reported at keys 0, 10, 20, ...; a lookup
// from the caches alone ends with a report without text.
TEST_P(SongLookupProgressTest, ReportsFoundKeysEveryTenKeys) {
    const SongProgressCase &c = GetParam();
    // With everyOther the even indexes are cached, beginning with key 0.
    const QStringList isrcs = prepare(c.keys, [&c](int i) { return !c.everyOther || i % 2 == 0; });
    SongProgressRecorder progress;
    const std::vector<IsrcSong> results =
        drive(provider->lookup().getIsrcResultsAsync(isrcs, c.onlyCache, true, progress.sink()));
    EXPECT_EQ(progress.texts, c.texts);
    // From the caches alone, 25 keys with every other one held give (25 + 1) / 2 = 13 results, the
    // even indexes 0 to 24. With the network allowed, all 25 are found.
    const int expected = c.onlyCache && c.everyOther ? (c.keys + 1) / 2 : c.keys;
    EXPECT_EQ(static_cast<int>(results.size()), expected);
}

// The first number is what was found before the reporting key, not the key's position. In
// "halfCached", five of the keys 0 to 9 are held, so key 10 reports 5/25 and key 20 reports 10/25.
// "ten" has no second report because its last index is 9, whereas "eleven" reaches index 10.
INSTANTIATE_TEST_SUITE_P(
    Lookups, SongLookupProgressTest,
    ::testing::Values(
        SongProgressCase{
            "one", 1, false, true, {QStringLiteral("♬: 0/1"), QStringLiteral("<end>")}},
        SongProgressCase{
            "ten", 10, false, true, {QStringLiteral("♬: 0/10"), QStringLiteral("<end>")}},
        SongProgressCase{
            "eleven",
            11,
            false,
            true,
            {QStringLiteral("♬: 0/11"), QStringLiteral("♬: 10/11"), QStringLiteral("<end>")}},
        SongProgressCase{"twentyFive",
                         25,
                         false,
                         true,
                         {QStringLiteral("♬: 0/25"), QStringLiteral("♬: 10/25"),
                          QStringLiteral("♬: 20/25"), QStringLiteral("<end>")}},
        SongProgressCase{"halfCached",
                         25,
                         true,
                         true,
                         {QStringLiteral("♬: 0/25"), QStringLiteral("♬: 5/25"),
                          QStringLiteral("♬: 10/25"), QStringLiteral("<end>")}},
        // The catalogue answers the rest; only the cache step reports.
        SongProgressCase{
            "withTheNetwork",
            25,
            true,
            false,
            {QStringLiteral("♬: 0/25"), QStringLiteral("♬: 5/25"), QStringLiteral("♬: 10/25")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SongLookupStorefrontTest, ListsReportTheirProgressWhileFilledWithRatings) {
    const QStringList isrcs = prepare(12, [](int) { return true; });
    std::vector<apple::SongPtr> songs;
    // Placeholders carry nothing but their ISRC, so the id checked at the end must come from the
    // lookup.
    for (const QString &isrc : isrcs) {
        songs.push_back(apple::Song::placeholder(isrc));
    }
    SongProgressRecorder progress;
    const std::vector<apple::SongPtr> filled =
        drive(provider->ratings().getSongsWithRatingAsync(songs, true, progress.sink()));
    EXPECT_EQ(progress.texts, (QStringList{QStringLiteral("♬: 0/12"), QStringLiteral("♬: 10/12"),
                                           QStringLiteral("<end>")}));
    ASSERT_EQ(filled.size(), 12U);
    // The result keeps the order of the request: the last of twelve songs has index 11 and so id
    // 5011.
    EXPECT_EQ(filled.back()->id, QStringLiteral("5011"));
}

TEST_F(SongLookupStorefrontTest, WithoutAProgressNothingIsReported) {
    const QStringList isrcs = prepare(3, [](int) { return true; });
    // The progress argument is left out, and the lookup must cope with having no sink to call.
    EXPECT_EQ(drive(provider->lookup().getIsrcResultsAsync(isrcs, true, true)).size(), 3U);
}

// ---- The storefront of an id lookup --------------------------------------------

struct SongIdStorefrontCase {
    const char *name;
    // The storefront being browsed. Without one, the user's own "us" is expected.
    std::optional<QString> selected;
    std::optional<QString> given;
    const char *idPath;
};

class SongIdStorefrontTest
    : public SongLookupStorefrontTest
    , public ::testing::WithParamInterface<SongIdStorefrontCase> {};

// Ids are asked where the user browses unless the caller names a storefront;
// the ISRC that resolves them is always asked in the user's own.
TEST_P(SongIdStorefrontTest, IdsAreAskedInTheBrowsedStorefront) {
    const SongIdStorefrontCase &c = GetParam();
    // Set before the lookup, which takes the browsed storefront from the sign-in state.
    auth.selectedStorefront = c.selected;
    addSong(QStringLiteral("6000"), QStringLiteral("USSTF0000001"));
    const std::vector<apple::SongPtr> songs =
        drive(provider->lookup().getSongsByIdAsync({QStringLiteral("6000")}, c.given));
    ASSERT_EQ(songs.size(), 1U);
    EXPECT_EQ(songs.front()->id, QStringLiteral("6000"));
    QStringList idPaths;
    QStringList isrcPaths;
    for (const test::ScriptedRequest &request : server.requests()) {
        if (!request.path.startsWith(QStringLiteral("/v1/catalog/"))) {
            continue;
        }
        // Both kinds of request go to the same sort of path, so they are told apart by what the
        // target asks for: the id or the ISRC.
        if (request.target.contains("ids=6000")) {
            idPaths.push_back(request.path);
        } else if (request.target.contains("USSTF0000001")) {
            isrcPaths.push_back(request.path);
        }
    }
    // Comparing whole lists also fixes the number of requests: one for the id and one for the
    // ISRC.
    EXPECT_EQ(idPaths, QStringList{QString::fromLatin1(c.idPath)});
    EXPECT_EQ(isrcPaths, QStringList{QStringLiteral("/v1/catalog/us/songs")});
}

// In the last case the caller's "us" wins over the browsed "de". In the second, the id goes to
// "de" while the ISRC request still goes to "us".
INSTANTIATE_TEST_SUITE_P(
    Storefronts, SongIdStorefrontTest,
    ::testing::Values(SongIdStorefrontCase{"noneSelected", std::nullopt, std::nullopt,
                                           "/v1/catalog/us/songs"},
                      SongIdStorefrontCase{"browsingAnother", QStringLiteral("de"), std::nullopt,
                                           "/v1/catalog/de/songs"},
                      SongIdStorefrontCase{"givenByTheCaller", QStringLiteral("de"),
                                           QStringLiteral("us"), "/v1/catalog/us/songs"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::catalogue
