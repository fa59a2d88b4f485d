#include "app/catalogue/music_link.h"
#include "app/catalogue/music_link_provider.h"
#include "cache/feature_databases.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

namespace lirva::app::catalogue {
namespace {

const QString kLinkHost = QStringLiteral("music.example");

struct MusicLinkParseCase {
    const char *name;
    QString text;
    // Empty: refused.
    QString historyKey;
    QString slug{};
};

class MusicLinkParseTest : public ::testing::TestWithParam<MusicLinkParseCase> {};

TEST_P(MusicLinkParseTest, AcceptsOnlyTheServicesOwnLinks) {
    const MusicLinkParseCase &c = GetParam();
    const std::optional<AppleMusicLinkTarget> target =
        AppleMusicLinkTarget::tryParse(c.text, kLinkHost);
    if (c.historyKey.isEmpty()) {
        EXPECT_FALSE(target.has_value()) << target->historyKey().toStdString();
        return;
    }
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->historyKey(), c.historyKey);
    EXPECT_EQ(target->url, c.text.trimmed());
    if (!c.slug.isEmpty()) {
        EXPECT_EQ(target->slug, c.slug);
    }
}

QString longLink() {
    return QStringLiteral("https://music.example/us/album/x/") +
           QString(10 * 1024, QLatin1Char('1'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MusicLinkParseTest,
    ::testing::Values(
        MusicLinkParseCase{"Song", "https://music.example/us/song/night-drive/456", "song:us:456"},
        MusicLinkParseCase{"Album", "https://music.example/us/album/long-way-home/800100001",
                           "album:us:800100001"},
        MusicLinkParseCase{"AlbumWithSong",
                           "https://music.example/us/album/long-way-home/800?i=456", "song:us:456"},
        MusicLinkParseCase{"AlbumWithEmptySong",
                           "https://music.example/us/album/long-way-home/800?i=", "album:us:800"},
        MusicLinkParseCase{"AlbumWithBlankSong", "https://music.example/us/album/x/800?i=%20",
                           "album:us:800"},
        MusicLinkParseCase{"Playlist", "https://music.example/gb/playlist/chill/pl.u-abc123",
                           "playlist:gb:pl.u-abc123"},
        MusicLinkParseCase{"StationRa", "https://music.example/us/station/late-night-radio/ra.123",
                           "station:us:ra.123", "late-night-radio"},
        MusicLinkParseCase{"StationSt", "https://music.example/us/station/x/st.ab-9",
                           "station:us:st.ab-9"},
        MusicLinkParseCase{"WwwHost", "https://www.music.example/us/song/x/1", "song:us:1"},
        MusicLinkParseCase{"UpperCaseHost", "https://MUSIC.Example/us/song/x/1", "song:us:1"},
        MusicLinkParseCase{"UpperCaseStorefront", "https://music.example/US/song/x/1", "song:us:1"},
        MusicLinkParseCase{"PlainHttp", "http://music.example/us/song/x/1", "song:us:1"},
        MusicLinkParseCase{"SpacesAround", "  https://music.example/us/song/x/1 \n", "song:us:1"},
        MusicLinkParseCase{"EmptySegmentsDropped", "https://music.example//us//song/x/1",
                           "song:us:1"},
        MusicLinkParseCase{"FragmentIgnored", "https://music.example/us/song/x/1#top", "song:us:1"},
        MusicLinkParseCase{"OtherHost", "https://music.example.evil/us/song/x/1", ""},
        MusicLinkParseCase{"OtherSubdomain", "https://beta.music.example/us/song/x/1", ""},
        MusicLinkParseCase{"HostAsUserInfo", "https://music.example@evil.example/us/song/x/1", ""},
        MusicLinkParseCase{"UserInfo", "https://user:pass@music.example/us/song/x/1", ""},
        MusicLinkParseCase{"Port", "https://music.example:8443/us/song/x/1", ""},
        MusicLinkParseCase{"DefaultPortWritten", "https://music.example:443/us/song/x/1", ""},
        MusicLinkParseCase{"EncodedSlash", "https://music.example/us/song/x%2F..%2F/1", ""},
        MusicLinkParseCase{"EncodedSlashInId", "https://music.example/us/song/x/1%2F2", ""},
        MusicLinkParseCase{"EncodedBackslash", "https://music.example/us/song/x%5Cy/1", ""},
        MusicLinkParseCase{"OtherScheme", "ftp://music.example/us/song/x/1", ""},
        MusicLinkParseCase{"JavascriptScheme", "javascript:alert(1)", ""},
        MusicLinkParseCase{"NoScheme", "music.example/us/song/x/1", ""},
        MusicLinkParseCase{"ThreeSegments", "https://music.example/us/song/1", ""},
        MusicLinkParseCase{"StorefrontOfThreeLetters", "https://music.example/usa/song/x/1", ""},
        MusicLinkParseCase{"StorefrontOfDigits", "https://music.example/12/song/x/1", ""},
        MusicLinkParseCase{"UnknownKind", "https://music.example/us/artist/x/1", ""},
        MusicLinkParseCase{"SongIdNotDigits", "https://music.example/us/song/x/1a", ""},
        MusicLinkParseCase{"SongIdOfOtherDigits",
                           QStringLiteral("https://music.example/us/song/x/\u0661\u0662"), ""},
        MusicLinkParseCase{"AlbumSongNotDigits", "https://music.example/us/album/x/800?i=45a", ""},
        MusicLinkParseCase{"PlaylistIdUpperCasePrefix",
                           "https://music.example/us/playlist/x/PL.abc", ""},
        MusicLinkParseCase{"PlaylistIdWithoutPrefix", "https://music.example/us/playlist/x/abc",
                           ""},
        MusicLinkParseCase{"StationIdWithoutPrefix", "https://music.example/us/station/x/123", ""},
        MusicLinkParseCase{"StationIdWithDot", "https://music.example/us/station/x/ra.1.2", ""},
        MusicLinkParseCase{"Empty", "", ""}, MusicLinkParseCase{"Blank", "   ", ""},
        MusicLinkParseCase{"NotALink", "hello there", ""},
        MusicLinkParseCase{"TenKilobytes", longLink(), ""}),
    [](const ::testing::TestParamInfo<MusicLinkParseCase> &info) {
        return std::string(info.param.name);
    });

TEST(MusicLinkTarget, StationTitleFallbackCapitalisesTheSlugPieces) {
    const auto station = AppleMusicLinkTarget::tryParse(
        "https://music.example/us/station/late--night-radio/ra.1", kLinkHost);
    ASSERT_TRUE(station);
    EXPECT_EQ(station->stationTitleFallback(), QStringLiteral("Late Night Radio"));
    AppleMusicLinkTarget bare = *station;
    bare.slug.reset();
    EXPECT_EQ(bare.stationTitleFallback(), QStringLiteral("ra.1"));
}

struct StationTitleCase {
    const char *name;
    const char *link;
    const char *title;
};

class StationTitleFallbackTable : public ::testing::TestWithParam<StationTitleCase> {};

TEST_P(StationTitleFallbackTable, NamesTheStationFromItsSlugOrItsId) {
    const auto station = AppleMusicLinkTarget::tryParse(GetParam().link, kLinkHost);
    ASSERT_TRUE(station);
    EXPECT_EQ(station->stationTitleFallback(), QString::fromUtf8(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(
    Slugs, StationTitleFallbackTable,
    ::testing::Values(
        StationTitleCase{"Words", "https://music.example/us/station/late-night/ra.7", "Late Night"},
        StationTitleCase{"DashAlone", "https://music.example/us/station/-/ra.7", "ra.7"},
        StationTitleCase{"Dashes", "https://music.example/us/station/---/st.9", "st.9"},
        StationTitleCase{"BlankPieces", "https://music.example/us/station/%20-%20/ra.7", "ra.7"}),
    [](const ::testing::TestParamInfo<StationTitleCase> &info) {
        return std::string(info.param.name);
    });

TEST(MusicLinkHistoryItem, ReadsOnlyValidLinksAndFallsBackToTheId) {
    EXPECT_FALSE(AppleMusicLinkHistoryItem::fromJson({{"url", "https://evil.example/us/song/x/1"}},
                                                     kLinkHost));
    EXPECT_FALSE(AppleMusicLinkHistoryItem::fromJson({{"url", 5}}, kLinkHost));
    const auto item = AppleMusicLinkHistoryItem::fromJson(
        {{"url", "https://music.example/us/song/x/7"}, {"title", "  "}}, kLinkHost);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, QStringLiteral("7"));
}

// A song catalogue where every numeric id exists except "404", and "500"
// fails; the history lives in a real settings database in `folder`.
class MusicLinkProviderTest : public ::testing::Test {
protected:
    std::unique_ptr<AppleMusicLinkProvider> makeProvider() {
        AppleMusicLinkLoaders loaders;
        loaders.songs = [this](QString id, QString) -> QCoro::Task<std::vector<apple::SongPtr>> {
            ++songLoads;
            co_await scheduler.sleepAsync(100);
            if (id == QStringLiteral("500")) {
                throw std::runtime_error("catalogue down");
            }
            if (id == QStringLiteral("404")) {
                co_return std::vector<apple::SongPtr>{};
            }
            auto song = std::make_shared<apple::Song>();
            song->id = id;
            apple::SongAttributes attributes;
            attributes.name = QStringLiteral("Song ") + id;
            song->attributes = attributes;
            co_return std::vector<apple::SongPtr>{song};
        };
        loaders.station = [](QString, QString) -> QCoro::Task<std::optional<apple::Station>> {
            throw std::runtime_error("no station");
            co_return std::nullopt;
        };
        repository = std::make_unique<AppleMusicLinkRepository>(*settings, kLinkHost);
        loaders.loadHistory = [this]() { return repository->loadHistory(); };
        loaders.saveHistory = [this](std::vector<AppleMusicLinkHistoryItem> items) {
            return repository->saveHistory(std::move(items));
        };
        return std::make_unique<AppleMusicLinkProvider>(std::move(loaders), kLinkHost);
    }

    void submit(AppleMusicLinkProvider &provider, const QString &text) {
        test::runTaskAdvancing(provider.submit(text), scheduler);
        test::runTaskAdvancing(provider.flushHistory(), scheduler);
    }

    static QString songLink(int id) {
        return QStringLiteral("https://music.example/us/song/x/") + QString::number(id);
    }

    QTemporaryDir folder;
    utils::VirtualScheduler scheduler;
    std::unique_ptr<cache::SettingsDriftManager> settings =
        std::make_unique<cache::SettingsDriftManager>(folder.path(), scheduler);
    std::unique_ptr<AppleMusicLinkRepository> repository;
    int songLoads = 0;
};

TEST_F(MusicLinkProviderTest, InvalidLinkIsAnErrorWithoutARequest) {
    auto provider = makeProvider();
    submit(*provider, QStringLiteral("https://evil.example/us/song/x/1"));
    EXPECT_EQ(provider->error(), AppleMusicLinkError::invalid);
    EXPECT_EQ(songLoads, 0);
    EXPECT_TRUE(provider->history().empty());
}

TEST_F(MusicLinkProviderTest, OutcomesOfALoad) {
    auto provider = makeProvider();
    submit(*provider, songLink(404));
    EXPECT_EQ(provider->error(), AppleMusicLinkError::notFound);
    submit(*provider, songLink(500));
    EXPECT_EQ(provider->error(), AppleMusicLinkError::loadFailed);
    EXPECT_FALSE(provider->isLoading());
    submit(*provider, songLink(7));
    EXPECT_FALSE(provider->error());
    ASSERT_TRUE(provider->result());
    EXPECT_EQ(provider->result()->title(), QStringLiteral("Song 7"));
    ASSERT_EQ(provider->history().size(), 1U);
}

TEST_F(MusicLinkProviderTest, UnknownStationStillPreviewsFromItsLink) {
    auto provider = makeProvider();
    submit(*provider, QStringLiteral("https://music.example/us/station/late-night/ra.9"));
    ASSERT_TRUE(provider->result() && provider->result()->station);
    EXPECT_EQ(provider->result()->title(), QStringLiteral("Late Night"));
    EXPECT_EQ(provider->result()->station->attributes->url,
              QStringLiteral("https://music.example/us/station/late-night/ra.9"));
}

TEST_F(MusicLinkProviderTest, NewerInputWinsOverALoadInFlight) {
    auto provider = makeProvider();
    test::runTaskAdvancing(provider->initialize(), scheduler);
    auto first = provider->submit(songLink(1));
    // The same link again while it loads is ignored.
    auto repeat = provider->submit(songLink(1));
    test::runTaskAdvancing(std::move(repeat), scheduler);
    EXPECT_TRUE(provider->isLoading());
    provider->changeInput(QStringLiteral("https://music.example/us/song/x/2"));
    test::runTaskAdvancing(std::move(first), scheduler);
    EXPECT_FALSE(provider->result());
    EXPECT_FALSE(provider->isLoading());
    EXPECT_EQ(songLoads, 1);
    EXPECT_TRUE(provider->history().empty());
}

TEST_F(MusicLinkProviderTest, HistoryMovesRepeatsToTheTopAndKeeps50) {
    auto provider = makeProvider();
    for (int id = 1; id <= 51; ++id) {
        submit(*provider, songLink(id));
    }
    ASSERT_EQ(provider->history().size(), 50U);
    EXPECT_EQ(provider->history().front().target.id, QStringLiteral("51"));
    EXPECT_EQ(provider->history().back().target.id, QStringLiteral("2"));
    // The same song through an album link counts as the same entry and keeps
    // the newer link.
    submit(*provider, QStringLiteral("https://music.example/us/album/x/9?i=10"));
    ASSERT_EQ(provider->history().size(), 50U);
    EXPECT_EQ(provider->history().front().target.id, QStringLiteral("10"));
    EXPECT_EQ(provider->history().front().target.url,
              QStringLiteral("https://music.example/us/album/x/9?i=10"));
}

TEST_F(MusicLinkProviderTest, HistorySurvivesARestart) {
    {
        auto provider = makeProvider();
        submit(*provider, songLink(1));
        submit(*provider, songLink(2));
    }
    settings.reset();
    settings = std::make_unique<cache::SettingsDriftManager>(folder.path(), scheduler);
    auto provider = makeProvider();
    test::runTaskAdvancing(provider->initialize(), scheduler);
    ASSERT_EQ(provider->history().size(), 2U);
    EXPECT_EQ(provider->history()[0].target.id, QStringLiteral("2"));
    EXPECT_EQ(provider->history()[1].title, QStringLiteral("Song 1"));
    test::runTaskAdvancing(provider->clearHistory(), scheduler);
    test::runTaskAdvancing(provider->flushHistory(), scheduler);
    auto again = makeProvider();
    test::runTaskAdvancing(again->initialize(), scheduler);
    EXPECT_TRUE(again->history().empty());
}

TEST_F(MusicLinkProviderTest, FailedReadNeverOverwritesTheStoredHistory) {
    {
        auto provider = makeProvider();
        submit(*provider, songLink(1));
    }
    AppleMusicLinkLoaders loaders;
    loaders.songs = [](QString id, QString) -> QCoro::Task<std::vector<apple::SongPtr>> {
        auto song = std::make_shared<apple::Song>();
        song->id = id;
        co_return std::vector<apple::SongPtr>{song};
    };
    loaders.loadHistory = []() -> QCoro::Task<std::vector<AppleMusicLinkHistoryItem>> {
        throw std::runtime_error("disk unreadable");
        co_return std::vector<AppleMusicLinkHistoryItem>{};
    };
    int writes = 0;
    loaders.saveHistory = [&writes](std::vector<AppleMusicLinkHistoryItem>) -> QCoro::Task<void> {
        ++writes;
        co_return;
    };
    AppleMusicLinkProvider broken(std::move(loaders), kLinkHost);
    test::runTaskAdvancing(broken.submit(songLink(3)), scheduler);
    test::runTaskAdvancing(broken.flushHistory(), scheduler);
    EXPECT_TRUE(broken.historyStorageError());
    EXPECT_TRUE(broken.result().has_value());
    EXPECT_EQ(writes, 0);
    auto provider = makeProvider();
    test::runTaskAdvancing(provider->initialize(), scheduler);
    ASSERT_EQ(provider->history().size(), 1U);
}

} // namespace
} // namespace lirva::app::catalogue
