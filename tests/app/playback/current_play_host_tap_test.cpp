// A song tap end to end against the real host dispatcher and the simulated
// player: the port, the bloc and the playback services on one end of the
// messenger pair, the host's "/music" and "/player" on the other. The host
// pushes what plays on "/player", so the app asks it only what it must.
#include "app/playback/current_play_song_play_port.h"
#include "app/services/common/audio_service.h"
#include "host/platform/music_item.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/playback/current_play_playback_fixture.h"
#include "utils/logger_di.h"

#include <gtest/gtest.h>

namespace lirva::app::playback::harness {
namespace {

namespace platform = host::platform;

class CurrentPlayHostTap : public ::testing::Test {
protected:
    CurrentPlayHostTap() {
        for (int i = 0; i < 5; ++i) {
            platform::Song song;
            song.id = QStringLiteral("t") + QString::number(i);
            song.title = QStringLiteral("Song ") + song.id;
            song.artistName = QStringLiteral("Artist");
            song.albumTitle = QStringLiteral("Album");
            song.isrc = QStringLiteral("US") + song.id;
            song.durationSeconds = 200.0;
            host.catalog.addSong(song);
            songs.push_back(harnessSong(song.id, *song.isrc));
        }
        audio = std::make_unique<services::common::AudioService>(
            host.appEnd, scheduler, utils::LoggerDi::logger(QStringLiteral("hostTap")),
            services::common::AudioServiceHooks{});
        CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        deps.audio = audio.get();
        deps.manager = &manager;
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        deps.playback.songs = &rules;
        deps.playback.settings = &settings;
        deps.playback.artists = &artists;
        bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), true);
        audio->setPlaybackLink(bloc.get());
        audio->listen();
        run(0);
    }

    ~CurrentPlayHostTap() override {
        audio->dispose();
        // The host goes on building the queue's tail: let it end on the
        // virtual clock so no suspended step outlives the scheduler.
        run(30'000);
        host.player.releaseHungCalls();
        auto closing = bloc->closeAsync();
        run(0);
        audio->setPlaybackLink(nullptr);
        bloc.reset();
        host.disconnect();
        run(0);
    }

    void run(qint64 ms) {
        for (qint64 step = 0; step < ms; step += 10) {
            scheduler.advance(10);
            pump();
        }
        pump();
    }
    void pump() {
        for (int round = 0; round < 16; ++round) {
            scheduler.runPending();
        }
    }

    utils::VirtualScheduler scheduler;
    host_fixture::CurrentPlayHostEnd host{scheduler};
    CurrentPlayManager manager;
    FakePlaybackSongRules rules;
    FakePlaybackSettings settings;
    FakePlaybackArtists artists;
    std::vector<apple::SongPtr> songs;
    std::unique_ptr<services::common::AudioService> audio;
    std::unique_ptr<CurrentPlayBloc> bloc;
};

TEST_F(CurrentPlayHostTap, ATapTakesThreeRoundTripsAndTheStateComesFromThePlayerEvents) {
    CurrentPlaySongPlayPort port({.bloc = [this]() -> std::shared_ptr<CurrentPlayBloc> {
                                      return {bloc.get(), [](CurrentPlayBloc *) {}};
                                  },
                                  .openNowPlaying = {},
                                  .scheduler = scheduler});
    port.playSongs(CurrentPlayModel(QStringLiteral("Album"), {.current = 0, .songs = songs}),
                   songs[2]);
    // The start, the settle and the first seconds of the song.
    run(5'000);

    EXPECT_EQ(host.musicMethods(), (QStringList{QStringLiteral("getRepeatMode"),
                                                QStringLiteral("pause"), QStringLiteral("play")}));
    EXPECT_EQ(host.musicCalls.size(), 3U)
        << host.musicMethods().join(QLatin1Char(' ')).toStdString();

    ASSERT_TRUE(host.player.currentEntry().has_value());
    EXPECT_EQ(host.player.currentEntry()->itemId(), QStringLiteral("t2"));
    const auto &data = bloc->state().data();
    ASSERT_TRUE(data && data->currentPlayModel && data->currentPlayModel->currentSong());
    EXPECT_EQ(data->currentPlayModel->currentSong()->id, QStringLiteral("t2"));
    EXPECT_EQ(data->playerStateType, PlayerStateType::play);
    ASSERT_TRUE(data->nowPlayingItem.has_value());
    EXPECT_EQ(data->nowPlayingItem->id, QStringLiteral("t2"));
    // From the event's item map: the title and the entry the host plays.
    EXPECT_EQ(data->nowPlayingItem->title, QStringLiteral("Song t2"));
    EXPECT_EQ(data->nowPlayingItem->playbackEntryId, host.player.currentEntry()->id);
    ASSERT_TRUE(data->playbackPosition.has_value());
    EXPECT_GE(*data->playbackPosition, 0.0);
    EXPECT_LT(*data->playbackPosition, 5.0);
    EXPECT_FALSE(data->loadingSongCatalogId.has_value());

    // A pause on the host (a media key, say) reaches the app without a
    // question back.
    host.musicCalls.clear();
    host.player.pause();
    run(1'000);
    EXPECT_EQ(bloc->state().data()->playerStateType, PlayerStateType::pause);
    EXPECT_TRUE(host.musicMethods().isEmpty())
        << host.musicMethods().join(QLatin1Char(' ')).toStdString();
}

// Transport pressed the moment each new song shows, starting right after a
// play: every press applies to the queue that play asked for.
struct HostTapEarlyTransportCase {
    const char *name;
    // "next" or "previous", each pressed once the song before shows.
    std::vector<const char *> presses;
    QString landsOn;
};

class CurrentPlayHostTapEarlyTransport
    : public CurrentPlayHostTap
    , public ::testing::WithParamInterface<HostTapEarlyTransportCase> {
protected:
    [[nodiscard]] std::optional<QString> shownSongId() const {
        const auto &data = bloc->state().data();
        if (!data || !data->currentPlayModel || !data->currentPlayModel->currentSong()) {
            return std::nullopt;
        }
        return data->currentPlayModel->currentSong()->id;
    }
    // Moves the virtual clock on 1 ms at a time until `id` shows.
    bool runUntilShown(const QString &id, qint64 limitMs) {
        for (qint64 waited = 0; waited <= limitMs; ++waited) {
            pump();
            if (shownSongId() == id) {
                return true;
            }
            scheduler.advance(1);
        }
        return false;
    }
};

TEST_P(CurrentPlayHostTapEarlyTransport, LandsWhereThePressesLead) {
    const HostTapEarlyTransportCase &c = GetParam();
    CurrentPlaySongPlayPort port({.bloc = [this]() -> std::shared_ptr<CurrentPlayBloc> {
                                      return {bloc.get(), [](CurrentPlayBloc *) {}};
                                  },
                                  .openNowPlaying = {},
                                  .scheduler = scheduler});
    port.playSongs(CurrentPlayModel(QStringLiteral("Album"), {.current = 0, .songs = songs}),
                   songs[0]);
    // The new queue shows its first song before the host has started it.
    ASSERT_TRUE(runUntilShown(QStringLiteral("t0"), 100));
    int index = 0;
    for (const char *press : c.presses) {
        const bool next = QLatin1String(press) == QLatin1String("next");
        if (next) {
            bloc->add(std::make_shared<ForwardCurrentPlayEvent>());
        } else {
            bloc->add(std::make_shared<PreviousCurrentPlayEvent>());
        }
        index = next ? index + 1 : std::max(0, index - 1);
        ASSERT_TRUE(runUntilShown(QStringLiteral("t") + QString::number(index), 5'000))
            << press << " to t" << index;
    }
    // Once the host's queue is complete the player stays where the presses
    // led, and the play's own queue never took it back.
    run(12'000);
    ASSERT_TRUE(host.player.currentEntry().has_value());
    EXPECT_EQ(host.player.currentEntry()->itemId(), c.landsOn);
    EXPECT_EQ(shownSongId(), c.landsOn);
    EXPECT_EQ(host.player.entries().size(), 5);
    EXPECT_EQ(host.player.callLog().count(QStringLiteral("setQueue")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, CurrentPlayHostTapEarlyTransport,
    ::testing::Values(
        HostTapEarlyTransportCase{"next", {"next"}, QStringLiteral("t1")},
        HostTapEarlyTransportCase{"nextTwice", {"next", "next"}, QStringLiteral("t2")},
        HostTapEarlyTransportCase{"nextThenPrevious", {"next", "previous"}, QStringLiteral("t0")}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::playback::harness
