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

} // namespace
} // namespace lirva::app::playback::harness
