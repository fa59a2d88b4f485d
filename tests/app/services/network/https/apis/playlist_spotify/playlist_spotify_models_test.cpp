/*
 * Exercises the value code behind playlist imports without any network: turning an id or link into
 * a playlist id, reading a status object out of JSON, and keeping playlists in a bounded memory
 * cache. The parsing tests mostly run tables of inputs through static functions, printing the
 * input on failure. The cache tests each own a VirtualScheduler and pass it to the cache, so an
 * entry ages only when the test advances that clock. One helper builds the playlists they store,
 * with a size the test can choose.
 */
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_memory_cache.h"
#include "app/services/network/https/apis/playlist_spotify/spotify_playlist_status.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::services::network {
namespace {

// An empty expected string differs from nullptr: "spotify:playlist:" yields an id that is present
// but empty, while "" yields no id at all.
struct PlaylistIdCase {
    const char *input;
    const char *expected; // nullptr: none
};

TEST(PlaylistSpotifyIdTest, ChannelNamesLinksAndBareIdsGiveTheSameId) {
    const PlaylistIdCase cases[] = {
        {"37i9dQZF1DX", "37i9dQZF1DX"},
        {"spotify:playlist:37i9dQZF1DX", "37i9dQZF1DX"},
        {"spotify:playlist:37i9dQZF1DX?si=1", "37i9dQZF1DX"},
        {"https://open.spotify.com/playlist/37i9dQZF1DX?si=abc&x=1", "37i9dQZF1DX"},
        {"https://open.spotify.com/playlist/37i9dQZF1DX", "37i9dQZF1DX"},
        // Another scheme or none: only the query goes.
        {"http://open.spotify.com/playlist/37i9dQZF1DX?si=1",
         "http://open.spotify.com/playlist/37i9dQZF1DX"},
        {"open.spotify.com/playlist/37i9dQZF1DX?si=1", "open.spotify.com/playlist/37i9dQZF1DX"},
        // Not a playlist address: taken as it is, query and all.
        {"abc?def", "abc?def"},
        {"spotify:playlist:", ""},
        {"", nullptr},
    };
    for (const PlaylistIdCase &each : cases) {
        const std::optional<QString> id =
            normalizeSpotifyPlaylistId(QString::fromLatin1(each.input));
        if (each.expected == nullptr) {
            EXPECT_FALSE(id) << each.input;
        } else {
            // Compares the optional itself with the string, so a missing id fails here instead of
            // being dereferenced.
            EXPECT_EQ(id, QString::fromLatin1(each.expected)) << each.input;
        }
    }
}

// The exact key wins over the capitalised one, so "PlaylistId" is ignored here, but a null counts
// as missing, so "status": null falls through to "Status". Values are converted leniently: 3 and
// false become text, "TRUE" and 1 become true, and " 42 " becomes 42 despite its spaces.
TEST(SpotifyPlaylistStatusTest, ReadsEveryFieldFromItsKeyOrItsCapitalisedKey) {
    const auto status = SpotifyPlaylistStatus::fromMap(utils::Json::parse(R"({
        "RequestKind": "spotify.playlist", "playlistId": "abc", "PlaylistId": "ignored",
        "Channel": "spotify:playlist:abc", "status": null, "Status": "Success",
        "TaskStatus": 3, "Queued": "TRUE", "TrackCount": " 42 ", "HasPayload": 1,
        "LastFetchedAtUtc": "2026-12-16T10:00:00.250Z",
        "NextRefreshAfterUtc": "tomorrow", "LastError": false})"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->requestKind, QStringLiteral("spotify.playlist"));
    EXPECT_EQ(status->playlistId, QStringLiteral("abc"));
    EXPECT_EQ(status->channel, QStringLiteral("spotify:playlist:abc"));
    EXPECT_EQ(status->status, QStringLiteral("Success"));
    EXPECT_EQ(status->taskStatus, QStringLiteral("3"));
    EXPECT_TRUE(status->queued);
    EXPECT_EQ(status->trackCount, 42);
    EXPECT_TRUE(status->hasPayload);
    ASSERT_TRUE(status->lastFetchedAtUtc);
    // The fraction of a second must survive: 10:00:00.250 UTC ends in 250 ms. The unreadable date
    // "tomorrow" below leaves its field empty and does not fail the whole status.
    EXPECT_EQ(status->lastFetchedAtUtc->toMSecsSinceEpoch(), 1'797'415'200'250);
    EXPECT_FALSE(status->nextRefreshAfterUtc);
    EXPECT_EQ(status->lastError, QStringLiteral("false"));
}

TEST(SpotifyPlaylistStatusTest, MissingKeysGiveEmptyValuesAndNonObjectsGiveNone) {
    const auto empty = SpotifyPlaylistStatus::fromMap(utils::Json::object());
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, SpotifyPlaylistStatus{});
    // Each text is valid JSON but not an object. That gives no status, unlike an empty object,
    // which gives one with default values.
    for (const char *text : {"null", "[]", "\"abc\"", "7"}) {
        EXPECT_FALSE(SpotifyPlaylistStatus::fromMap(utils::Json::parse(text))) << text;
    }
    // A value of the wrong kind costs only its own field: the count stays absent and the flags
    // stay false. "yes" is not among the texts read as true.
    const auto wrong = SpotifyPlaylistStatus::fromMap(
        utils::Json::parse(R"({"trackCount": "many", "queued": {"a": 1}, "hasPayload": "yes"})"));
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->trackCount);
    EXPECT_FALSE(wrong->queued);
    EXPECT_FALSE(wrong->hasPayload);
}

struct StatusOutcomeCase {
    const char *json;
    bool completed;
    bool failed;
};

// A payload completes a status even while its text is still "queued", and a failed taskStatus
// fails it in the same way. "queued" alone is neither. Only letter case is forgiven: "not found"
// with a space does not match "NotFound".
TEST(SpotifyPlaylistStatusTest, CompletedAndFailedIgnoreLetterCase) {
    const StatusOutcomeCase cases[] = {
        {R"({"status": "SUCCESS"})", true, false},
        {R"({"hasPayload": true, "status": "queued"})", true, false},
        {R"({"status": "queued"})", false, false},
        {R"({"status": "NotFound"})", false, true},
        {R"({"status": "ACCESSDENIED"})", false, true},
        {R"({"status": "ratelimited"})", false, true},
        {R"({"status": "Failed"})", false, true},
        {R"({"status": "queued", "taskStatus": "FAILED"})", false, true},
        {R"({"status": "not found"})", false, false},
    };
    for (const StatusOutcomeCase &each : cases) {
        const auto status = SpotifyPlaylistStatus::fromMap(utils::Json::parse(each.json));
        ASSERT_TRUE(status) << each.json;
        EXPECT_EQ(status->isCompleted(), each.completed) << each.json;
        EXPECT_EQ(status->isFailed(), each.failed) << each.json;
    }
}

// Each unit of padding adds one ASCII character to the description and so two bytes to the size
// the cache counts.
PlaylistSpotify playlistCacheEntry(const QString &id, int padding = 0) {
    utils::Json map = utils::Json::object();
    map["uri"] = ("spotify:playlist:" + id).toStdString();
    map["description"] = std::string(static_cast<std::size_t>(padding), 'x');
    return *PlaylistSpotify::fromMap(map);
}

TEST(PlaylistSpotifyMemoryCacheTest, TheHundredAndFirstEntryDropsTheLeastRecentlyUsed) {
    utils::VirtualScheduler clock;
    // The first limit counts entries and the second counts bytes; nullopt switches a limit off, so
    // each test meets only the one it is about.
    PlaylistSpotifyMemoryCache cache(clock, 100, std::nullopt);
    for (int n = 0; n < 100; ++n) {
        cache.set(QString::number(n), playlistCacheEntry(QString::number(n)));
    }
    // Used now, so no longer the oldest.
    EXPECT_TRUE(cache.get(QStringLiteral("0")));
    // The read of "0" made "1" the least recently used, so this entry pushes out "1" although "0"
    // was stored first.
    cache.set(QStringLiteral("100"), playlistCacheEntry(QStringLiteral("100")));
    EXPECT_EQ(cache.size(), 100);
    EXPECT_TRUE(cache.get(QStringLiteral("0")));
    EXPECT_FALSE(cache.get(QStringLiteral("1")));
    EXPECT_TRUE(cache.get(QStringLiteral("100")));
}

TEST(PlaylistSpotifyMemoryCacheTest, EntriesExpireAfterADayAndTheirBytesGoWithThem) {
    utils::VirtualScheduler clock;
    PlaylistSpotifyMemoryCache cache(clock, std::nullopt, 209'715'200);
    const PlaylistSpotify playlist = playlistCacheEntry(QStringLiteral("a"));
    cache.set(QStringLiteral("a"), playlist);
    // Twice the UTF-16 length of the JSON text.
    EXPECT_EQ(cache.totalBytes(), 2 * playlist.toJson().size());
    // 86,400,000 ms is exactly 24 hours, and at that age the entry is still served. One
    // millisecond later it is gone, which also shows that the read in between did not renew its
    // lifetime.
    clock.advance(86'400'000);
    EXPECT_TRUE(cache.get(QStringLiteral("a")));
    clock.advance(1);
    EXPECT_FALSE(cache.get(QStringLiteral("a")));
    EXPECT_EQ(cache.totalBytes(), 0);
}

TEST(PlaylistSpotifyMemoryCacheTest, ByteLimitDropsOldestAndRefusesOneTooLarge) {
    utils::VirtualScheduler clock;
    // The ids "a", "b" and "c" are equally long, so all three entries have this size. The limit
    // below then holds exactly two, and storing the third must drop "a".
    const qint64 entryBytes =
        PlaylistSpotifyMemoryCache::sizeOf(playlistCacheEntry(QStringLiteral("a"), 100));
    PlaylistSpotifyMemoryCache cache(clock, std::nullopt, 2 * entryBytes);
    cache.set(QStringLiteral("a"), playlistCacheEntry(QStringLiteral("a"), 100));
    cache.set(QStringLiteral("b"), playlistCacheEntry(QStringLiteral("b"), 100));
    cache.set(QStringLiteral("c"), playlistCacheEntry(QStringLiteral("c"), 100));
    EXPECT_FALSE(cache.get(QStringLiteral("a")));
    EXPECT_TRUE(cache.get(QStringLiteral("b")));
    // Larger than the whole limit: not kept, and the older "b" stays.
    cache.set(QStringLiteral("b"), playlistCacheEntry(QStringLiteral("b"), 1000));
    // The copy with padding 100 must come back, which proves that the refused entry neither
    // replaced nor removed the one under the same key. The total is then still that of "b" and
    // "c".
    EXPECT_EQ(cache.get(QStringLiteral("b")), playlistCacheEntry(QStringLiteral("b"), 100));
    EXPECT_EQ(cache.totalBytes(), 2 * entryBytes);
}

} // namespace
} // namespace lirva::app::services::network
