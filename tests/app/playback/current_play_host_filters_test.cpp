// The listening filters against the real host dispatcher with the simulated
// player: what the host is handed, and the automatic skip of a song that may
// no longer play.
#include "app/apple/artist/artist_lists.h"
#include "app/apple/song/song_relationships.h"
#include "app/playback/current_play_app_playback.h"
#include "app/services/common/audio_service.h"
#include "host/platform/music_item.h"
#include "host/platform/simulated_music_player.h"
#include "tests/app/playback/current_play_continuity_rig.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"

#include <gtest/gtest.h>

namespace lirva::app::playback::rig {
namespace {

namespace platform = host::platform;

// A catalogue song of `artistId`, as lists hand them over.
apple::SongPtr hostFiltersSong(const QString &id, const QString &artistId) {
    auto song = rigSong(id, QStringLiteral("US") + id.toUpper());
    auto relationships = std::make_shared<apple::SongRelationships>(*song->relationships);
    auto artists = std::make_shared<apple::ArtistRelationship>();
    apple::Artist artist;
    artist.id = artistId;
    artists->data = std::vector<apple::Artist>{artist};
    relationships->artists = artists;
    song->relationships = relationships;
    return song;
}

// The host with three songs, the player service and a primary bloc whose
// listening rules read the artist ratings the test sets.
class CurrentPlayHostFilters : public ::testing::Test {
protected:
    CurrentPlayHostFilters() {
        const QString artists[] = {QStringLiteral("art-a"), QStringLiteral("art-b"),
                                   QStringLiteral("art-a")};
        for (int i = 0; i < 3; ++i) {
            const QString id = QStringLiteral("h") + QString::number(i);
            platform::Song song;
            song.id = id;
            song.title = QStringLiteral("Song ") + id;
            song.artistName = artists[i];
            song.albumTitle = QStringLiteral("Album");
            song.isrc = QStringLiteral("US") + id.toUpper();
            song.durationSeconds = 180.0;
            host.catalog.addSong(song);
            songs.push_back(hostFiltersSong(id, artists[i]));
        }
        CurrentPlayListeningFilters filters;
        filters.artistRating = [this](const QString &id) { return artistRatings.value(id); };
        rules = std::make_unique<CurrentPlayListeningRules>(std::move(filters));
        CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        deps.audio = &audio;
        deps.manager = &manager;
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        deps.playback.songs = rules.get();
        bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), true);
        audio.setPlaybackLink(bloc.get());
        audio.listen();
        pump();
    }

    ~CurrentPlayHostFilters() override {
        audio.dispose();
        host.player.releaseHungCalls();
        auto closing = bloc->closeAsync();
        run(1'000);
        audio.setPlaybackLink(nullptr);
        bloc.reset();
        host.disconnect();
        pump();
    }

    void pump() {
        for (int round = 0; round < 16; ++round) {
            scheduler.runPending();
        }
    }
    // Moves virtual time in 10 ms steps, noting each song the host plays.
    void run(qint64 ms) {
        for (qint64 step = 0; step < ms; step += 10) {
            scheduler.advance(10);
            pump();
            const auto entry = host.player.currentEntry();
            const QString id = entry ? entry->itemId().value_or(QString()) : QString();
            if (!id.isEmpty() && (heard.isEmpty() || heard.back() != id)) {
                heard << id;
            }
        }
    }
    void play() {
        auto event = std::make_shared<PlaySongsCurrentPlayEvent>();
        event->currentPlayModel = CurrentPlayModel(
            QStringLiteral("Queue"), CurrentPlayModel::Args{.current = 0, .songs = songs});
        event->song = songs.front();
        bloc->add(std::move(event));
        // The host puts the first song in at once and the others one by one.
        run(6'000);
    }
    [[nodiscard]] QStringList hostQueue() const {
        QStringList ids;
        for (const auto &entry : host.player.entries()) {
            ids << entry.itemId().value_or(QString());
        }
        return ids;
    }

    utils::VirtualScheduler scheduler;
    CurrentPlayManager manager;
    host_fixture::CurrentPlayHostEnd host{scheduler};
    services::common::AudioService audio{
        host.appEnd, scheduler, utils::LoggerDi::logger(QStringLiteral("hostFilters")), {}};
    QHash<QString, int> artistRatings;
    std::unique_ptr<CurrentPlayListeningRules> rules;
    std::unique_ptr<CurrentPlayBloc> bloc;
    std::vector<apple::SongPtr> songs;
    QStringList heard;
};

TEST_F(CurrentPlayHostFilters, ASongOfAnArtistDislikedWhileThePlayRunsIsSkipped) {
    play();
    ASSERT_EQ(hostQueue(),
              (QStringList{QStringLiteral("h0"), QStringLiteral("h1"), QStringLiteral("h2")}));
    ASSERT_EQ(host.player.state().status, platform::PlaybackStatus::Playing);

    // The user dislikes the second song's artist elsewhere, then moves the
    // system player on by itself.
    artistRatings.insert(QStringLiteral("art-b"), -1);
    utils::spawn(host.player.skipToNextEntryAsync());
    run(3'000);

    EXPECT_EQ(heard,
              (QStringList{QStringLiteral("h0"), QStringLiteral("h1"), QStringLiteral("h2")}));
    ASSERT_TRUE(host.player.currentEntry().has_value());
    EXPECT_EQ(host.player.currentEntry()->itemId(), QStringLiteral("h2"));
    EXPECT_EQ(bloc->handledCount(QStringLiteral("ForwardCurrentPlayEvent")), 1);
    EXPECT_EQ(bloc->state().data()->currentPlayModel->current(), 2);
    EXPECT_EQ(bloc->activeNativeTransportCommands(), 0);
    EXPECT_LE(bloc->maxRunningHandlers(), 1);
}

TEST_F(CurrentPlayHostFilters, TheHostIsNeverHandedASongOfADislikedArtist) {
    artistRatings.insert(QStringLiteral("art-b"), -1);
    play();
    EXPECT_EQ(hostQueue(), (QStringList{QStringLiteral("h0"), QStringLiteral("h2")}));
    // The published queue keeps it, after the songs that may play.
    QStringList published;
    for (const auto &song : bloc->state().data()->currentPlayModel->copySongs()) {
        published << song->id.value_or(QString());
    }
    EXPECT_EQ(published,
              (QStringList{QStringLiteral("h0"), QStringLiteral("h2"), QStringLiteral("h1")}));
    run(3'000);
    EXPECT_EQ(heard, QStringList{QStringLiteral("h0")});
}

} // namespace
} // namespace lirva::app::playback::rig
