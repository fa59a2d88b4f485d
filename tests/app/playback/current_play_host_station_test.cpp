// Stations on the real host dispatcher and the simulated player: a station
// started from current play, and an endless queue that runs on into the
// station of its last song. The simulated player holds a station as one
// endless entry; the test stands in for the station's song generator, which
// turns that entry into its first song and keeps one song queued ahead, as a
// real player's station does.
#include "app/apple/song/song_relationships.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/playback_link.h"
#include "host/platform/music_item.h"
#include "host/platform/music_player.h"
#include "host/platform/simulated_music_player.h"
#include "tests/app/playback/current_play_continuity_rig.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "toolkit/value.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lirva::app::playback::rig {
namespace {

namespace platform = host::platform;

// Sends the forward through the bloc's transport command instead of calling the service directly,
// so the bloc takes part in the skip. Both pointers are used after the caller has returned and
// must outlive the spawned task.
QCoro::Task<void> hostStationSkip(CurrentPlayBloc *bloc, services::common::AudioService *audio) {
    services::common::PlaybackLink::TransportAction action =
        [audio]() -> QCoro::Task<toolkit::Value> {
        co_await audio->forwardAsync();
        co_return toolkit::Value();
    };
    (void)co_await bloc->runNativeTransportCommandAsync(std::move(action));
}

// Joins a bloc and audio service to the simulated host and plays the station's generator itself. A
// test fills the catalogues with addSongs(), names the station with addStation(), lists what it
// will play in `stationSongs`, then starts playback and calls run(). Clock steps drive the skips,
// while the player's queue signal drives the generator and the `heard` list.
class CurrentPlayHostStation : public ::testing::Test {
protected:
    CurrentPlayHostStation()
        : audio(hostEnd.appEnd, scheduler, utils::LoggerDi::logger(QStringLiteral("hostStation")),
                {}) {
        CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        deps.audio = &audio;
        deps.manager = &manager;
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        // An unset key gives no value instead of false, so the bloc can tell "not set" from "off".
        deps.boolSetting = [this](const QString &key) -> std::optional<bool> {
            if (settings.contains(key)) {
                return settings.value(key);
            }
            return std::nullopt;
        };
        auto &hooks = deps.continuity;
        // A null song, one without an id or one the test never added ends in an exception, so a
        // wrong id shows as an error and not as an empty song.
        hooks.refreshSong = [this](apple::SongPtr song) -> QCoro::Task<apple::SongPtr> {
            const QString id = song && song->id ? *song->id : QString();
            if (!catalogue.contains(id)) {
                throw std::runtime_error("unknown song " + id.toStdString());
            }
            co_return catalogue.value(id);
        };
        // Read through `this` at each call, so a test may still change `onlyNew` after the fixture
        // is built.
        hooks.onlyNew = [this]() { return onlyNew; };
        // No song counts as known from outside, so a repeat within a station can't be recognised
        // through this hook.
        hooks.knownIsrcKeys = []() { return QSet<QString>(); };
        // Only songs entered in `songStations` have a station; any other gets no value, which is a
        // normal answer and not an error.
        hooks.songStation = [this](QString songId,
                                   QString) -> QCoro::Task<std::optional<apple::Station>> {
            if (!songStations.contains(songId)) {
                co_return std::nullopt;
            }
            apple::Station station;
            station.id = songStations.value(songId);
            station.attributes.emplace();
            station.attributes->name = QStringLiteral("Station of ") + songId;
            co_return station;
        };
        // A cleared now-playing song is noted as an empty id, so it would show up as an extra
        // entry when the list is compared.
        hooks.publishNowPlaying = [this](const std::optional<QString> &id) {
            published << id.value_or(QString());
        };
        bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), true);
        audio.setPlaybackLink(bloc.get());
        audio.listen();
        // Direct: the station turns into its song before the host looks at
        // the queue, so the station entry itself is never reported.
        feeder = QObject::connect(&hostEnd.player, &platform::MusicPlayer::queueChanged,
                                  &hostEnd.player, [this]() { feedStation(); });
        pump();
    }

    ~CurrentPlayHostStation() override {
        // Comes first because the feeder would otherwise go on queueing songs if the teardown
        // steps below change the player's queue.
        QObject::disconnect(feeder);
        audio.dispose();
        hostEnd.player.releaseHungCalls();
        auto closing = bloc->closeAsync();
        pump();
        audio.setPlaybackLink(nullptr);
        // The bloc's hooks read maps and flags declared after it, which are destroyed before it
        // would be. Resetting it here ends the hooks while those members still exist.
        bloc.reset();
        hostEnd.disconnect();
        pump();
    }

    void pump() {
        for (int round = 0; round < 16; ++round) {
            scheduler.runPending();
        }
    }

    // Virtual time in 10 ms steps; after each, a due skip is made.
    void run(qint64 ms) {
        for (qint64 step = 0; step < ms; step += 10) {
            scheduler.advance(10);
            pump();
            // Checked after the pump, so the skip is judged on the song and position this step has
            // settled on.
            skipWhenDue();
        }
    }

    void skipWhenDue() {
        const auto entry = hostEnd.player.currentEntry();
        const QString id = entry ? entry->itemId().value_or(QString()) : QString();
        if (id.isEmpty() || hostEnd.player.state().status != platform::PlaybackStatus::Playing) {
            return;
        }
        // A listener skips these songs five seconds in, once each.
        if (skipAt.contains(id) && !skipped.contains(id) && hostEnd.player.playbackTime() >= 5.0) {
            // Marked before the skip is sent: the song may stay current for several more steps,
            // and each would otherwise send another forward. The mark is by song id, so a song the
            // station repeats is skipped by the listener at most once.
            skipped << id;
            utils::spawn(hostStationSkip(bloc.get(), &audio));
        }
    }

    // Songs "<prefix>0".."<prefix>n-1", twenty seconds each, in the host's
    // catalogue and in the app's.
    QStringList addSongs(const QString &prefix, int count) {
        // With prefix "r" and count 12 this gives r0 to r11. Each song goes into three maps of its
        // own kind: the host's catalogue, `hostSongs` for the generator and `catalogue` for the
        // app's hooks.
        QStringList ids;
        for (int i = 0; i < count; ++i) {
            const QString id = prefix + QString::number(i);
            platform::Song song;
            song.id = id;
            song.title = QStringLiteral("Song ") + id;
            song.artistName = QStringLiteral("Artist");
            song.albumTitle = QStringLiteral("Album");
            song.isrc = QStringLiteral("US") + id.toUpper();
            song.durationSeconds = 20.0;
            hostEnd.catalog.addSong(song);
            hostSongs.insert(id, song);
            catalogue.insert(id, rigSong(id, *song.isrc));
            ids << id;
        }
        return ids;
    }

    void addStation(const QString &id, const QString &name) {
        platform::Station station;
        station.id = id;
        station.name = name;
        hostEnd.catalog.addStation(station);
        // The generator serves one station at a time; adding a second makes it follow that one
        // instead.
        stationId = id;
    }

    // The station's generator: once its entry plays, it becomes the first
    // song, and whenever the last queued song plays the next one is queued.
    void feedStation() {
        // Traced for a station r0, r1, r2: the queue starts as the station entry alone, r0 is
        // appended and made current, and as r0 is now last, r1 is appended too. When the player
        // moves onto r1, r2 follows. Once `offered` reaches the end of the list nothing more is
        // queued and the player runs out.
        auto &player = hostEnd.player;
        // Stands before the early return so that songs of an ordinary queue, and changes made
        // while feeding, are noted as well.
        noteCurrent();
        const auto entries = player.entries();
        // The station entry stays at the front of the queue after its songs are appended, and that
        // is how a station play is told from a plain queue. While h0 to h4 play, the front is h0
        // and nothing is fed.
        if (feeding || stationId.isEmpty() || entries.isEmpty() ||
            entries.front().itemId() != stationId) {
            return;
        }
        // Appending and moving change the queue, which can signal this method again before it
        // returns. Without the flag the nested call would find the station entry still current and
        // hand out another song.
        feeding = true;
        const auto current = player.currentEntry();
        if (current && current->itemId() == stationId && offered < stationSongs.size()) {
            player.appendEntry(hostSongs.value(stationSongs[offered++]));
            player.setCurrentEntry(player.entries().back().id);
        }
        // Read afresh, because the step above may just have moved the player onto the first song.
        const auto now = player.currentEntry();
        // Compares entry ids, not song ids: a station may hold the same song twice, and only the
        // entry tells whether this one is the last.
        if (now && now->id == player.entries().back().id && now->itemId() != stationId &&
            offered < stationSongs.size()) {
            player.appendEntry(hostSongs.value(stationSongs[offered++]));
        }
        feeding = false;
    }

    // Every song the player moves onto, however briefly: a forward may
    // leave it within one step of the clock.
    void noteCurrent() {
        // Runs on the queue signal and not on the clock, so a song left within the same 10 ms is
        // still caught. The station entry is left out, as it is no song.
        const auto entry = hostEnd.player.currentEntry();
        const QString id = entry ? entry->itemId().value_or(QString()) : QString();
        if (!id.isEmpty() && id != stationId && (heard.isEmpty() || heard.back() != id)) {
            heard << id;
        }
    }

    [[nodiscard]] QStringList historyIds() const {
        QStringList ids;
        // No state, model or song list gives an empty list. A null song or one without an id gives
        // an empty string, so the positions of the others stay right.
        const auto vm = bloc->state().data();
        if (vm && vm->currentPlayModel && vm->currentPlayModel->songs()) {
            for (const auto &song : *vm->currentPlayModel->songs()) {
                ids << (song && song->id ? *song->id : QString());
            }
        }
        return ids;
    }

    // The scheduler and host come before the service that is built from them, so they also outlive
    // it.
    utils::VirtualScheduler scheduler;
    CurrentPlayManager manager;
    host_fixture::CurrentPlayHostEnd hostEnd{scheduler};
    services::common::AudioService audio;
    std::unique_ptr<CurrentPlayBloc> bloc;

    QHash<QString, bool> settings;
    QHash<QString, apple::SongPtr> catalogue;
    QHash<QString, platform::Song> hostSongs;
    QHash<QString, QString> songStations;
    bool onlyNew = false;
    QStringList published;

    QString stationId;
    QStringList stationSongs;
    // Index of the next station song to hand out. It is never set back, so one fixture instance
    // plays its list through once.
    int offered = 0;
    bool feeding = false;
    QMetaObject::Connection feeder;

    QStringList heard;
    QStringList skipAt;
    QStringList skipped;
};

// Thirteen plays of twelve songs: r2 comes round again after r5, and with `onlyNew` set the bloc
// has to move past it without adding it to the history.
TEST_F(CurrentPlayHostStation, AStationRecordsEachNewSongOnceOnTheSimulatedPlayer) {
    const QStringList ids = addSongs(QStringLiteral("r"), 12);
    addStation(QStringLiteral("st-1"), QStringLiteral("Radio One"));
    onlyNew = true;
    // The station comes back to r2 once; only new songs are wanted.
    stationSongs = QStringList{QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"),
                               QStringLiteral("r3"), QStringLiteral("r4"), QStringLiteral("r5"),
                               QStringLiteral("r2"), QStringLiteral("r6"), QStringLiteral("r7"),
                               QStringLiteral("r8"), QStringLiteral("r9"), QStringLiteral("r10"),
                               QStringLiteral("r11")};
    skipAt = QStringList{QStringLiteral("r1"), QStringLiteral("r8")};

    auto event = std::make_shared<PlayStationCurrentPlayEvent>();
    event->stationId = QStringLiteral("st-1");
    event->storefront = QStringLiteral("us");
    event->title = QStringLiteral("Radio One");
    bloc->add(event);
    // Ten songs in full and two left at five seconds take about 210 s, so 300 s reach the end even
    // if the repeat of r2 were to play out.
    run(300'000);

    EXPECT_EQ(heard, (QStringList{QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"),
                                  QStringLiteral("r3"), QStringLiteral("r4"), QStringLiteral("r5"),
                                  QStringLiteral("r2"), QStringLiteral("r6"), QStringLiteral("r7"),
                                  QStringLiteral("r8"), QStringLiteral("r9"), QStringLiteral("r10"),
                                  QStringLiteral("r11")}));
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("r1"), QStringLiteral("r8")}));
    // The history is the queue: every song that played, once, in order; the
    // repeat was forwarded and not recorded.
    EXPECT_EQ(historyIds(), ids);
    // One publication for each new song: neither the repeat of r2 nor a cleared song may add an
    // entry.
    EXPECT_EQ(published, ids);
    const auto vm = bloc->state().data();
    ASSERT_TRUE(vm.has_value());
    EXPECT_EQ(vm->stationId.value_or(QString()), QStringLiteral("st-1"));
    // Counted from zero over the history, so 11 is r11; the repeat takes no place of its own.
    EXPECT_EQ(vm->currentPlayModel->current(), 11);
    EXPECT_FALSE(vm->stationSearchSkippedCount.has_value());
    EXPECT_EQ(bloc->state().error(), nullptr);
    EXPECT_EQ(bloc->activeNativeTransportCommands(), 0);
    EXPECT_LE(bloc->maxRunningHandlers(), 1);
}

// Covers the change from a finite queue to a station in one run, with one listener skip on each
// side of it: h1 in the queue and r2 in the station.
TEST_F(CurrentPlayHostStation, AnEndlessQueueRunsOnIntoItsSongStationOnTheSimulatedPlayer) {
    const QStringList queue = addSongs(QStringLiteral("h"), 5);
    const QStringList station = addSongs(QStringLiteral("r"), 6);
    addStation(QStringLiteral("st-h4"), QStringLiteral("Station of h4"));
    // Only the last song has a station, so asking for the station of any earlier song would find
    // none and the r songs would not be heard.
    songStations.insert(QStringLiteral("h4"), QStringLiteral("st-h4"));
    settings.insert(QStringLiteral("infinitePlayback"), true);
    stationSongs = station;
    skipAt = QStringList{QStringLiteral("h1"), QStringLiteral("r2")};

    std::vector<apple::SongPtr> songs;
    std::vector<QString> sent;
    // One loop fills both lists, so the bloc's queue and the ids sent to the host have the same
    // order.
    for (const QString &id : queue) {
        songs.push_back(catalogue.value(id));
        sent.push_back(id);
    }
    CurrentPlayViewModel model;
    model.currentPlayModel = CurrentPlayModel(QStringLiteral("Queue"),
                                              CurrentPlayModel::Args{.current = 0, .songs = songs});
    model.playerStateType = PlayerStateType::play;
    model.repeatState = RepeatState::none;
    // All five songs are already with the host, so none is left to top up and only the station can
    // carry playback past h4.
    model.loadedSongsCount = 5;
    model.infinitePlayback = true;
    bloc->add(std::make_shared<RigSeedEvent>(model));
    auto started = [](services::common::AudioService *service,
                      std::vector<QString> ids) -> QCoro::Task<void> {
        auto play = service->playAsync(std::move(ids));
        (void)co_await std::move(play);
    }(&audio, sent);
    // The queue takes about 85 s (four songs of 20 s and h1 cut at five) and the station about 105
    // s, so 240 s cover both.
    run(240'000);
    ASSERT_TRUE(started.isReady());

    EXPECT_EQ(heard, (QStringList{QStringLiteral("h0"), QStringLiteral("h1"), QStringLiteral("h2"),
                                  QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("r0"),
                                  QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"),
                                  QStringLiteral("r4"), QStringLiteral("r5")}));
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("h1"), QStringLiteral("r2")}));
    // The station took over from the queue's last song: its history holds
    // every station song that played, once.
    EXPECT_EQ(historyIds(), station);
    const auto vm = bloc->state().data();
    ASSERT_TRUE(vm.has_value());
    // The state has to name the station found for h4, which shows that it came from the queue's
    // last song.
    EXPECT_EQ(vm->stationId.value_or(QString()), QStringLiteral("st-h4"));
    // The index restarts with the station's history: 5 is r5 among r0 to r5, not a place counted
    // on from the five queue songs.
    EXPECT_EQ(vm->currentPlayModel->current(), 5);
    EXPECT_TRUE(vm->infinitePlayback);
    EXPECT_EQ(bloc->state().error(), nullptr);
    EXPECT_EQ(bloc->activeNativeTransportCommands(), 0);
    EXPECT_LE(bloc->maxRunningHandlers(), 1);
}

} // namespace
} // namespace lirva::app::playback::rig
