/*
 * Builds a bloc and an audio service joined by two in-memory messenger ends to a scripted host,
 * all on one virtual clock, so playback runs without real time or a network. A test fills the
 * public maps and sets, seeds a queue or hands ids to the host, adds events, then advances the
 * clock with run(). The bloc reads those containers through its hooks at the moment of each call,
 * so a change takes effect at the next call. Its transitions, lookups and published ids collect in
 * lists that the test inspects afterwards.
 */
#pragma once

// A primary bloc wired to the playback services and the scriptable "/music"
// and "/player" peer, with the catalogue and settings hooks of the native
// sync, stations and endless playback under the test's control.
#include "app/apple/song/song_relationships.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "tests/support/music_channel_peer.h"
#include "toolkit/binary_messenger.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lirva::app::playback::rig {

// A resolved, playable song: ISRC, album, duration and play parameters.
inline apple::SongPtr rigSong(const QString &id, const QString &isrc) {
    apple::Json map = {
        {"id", id.toStdString()},
        {"type", "songs"},
        {"attributes",
         {{"name", ("Song " + id).toStdString()},
          {"artistName", "Artist"},
          {"isrc", isrc.toStdString()},
          {"durationInMillis", 180000},
          {"playParams", {{"id", id.toStdString()}, {"kind", "song"}}}}},
        {"relationships", {{"albums", {{"data", {{{"id", "al-1"}, {"type", "albums"}}}}}}}}};
    apple::ReadContext context;
    context.currentStoreFront = QStringLiteral("us");
    context.userStoreFront = QStringLiteral("us");
    auto song = apple::Song::fromMap(map, context);
    song->loadedIsrc = apple::LoadedState::loaded;
    return song;
}

// Songs "<prefix>0".."<prefix>n-1" with ISRCs "US<prefix>0"...
inline std::vector<apple::SongPtr> rigSongs(int count,
                                            const QString &prefix = QStringLiteral("s")) {
    std::vector<apple::SongPtr> songs;
    for (int i = 0; i < count; ++i) {
        const QString id = prefix + QString::number(i);
        // With the prefix "s" and i = 0 the id is "s0" and the ISRC "USS0", so distinct ids give
        // distinct ISRCs as long as they differ by more than letter case.
        songs.push_back(rigSong(id, QStringLiteral("US") + id.toUpper()));
    }
    return songs;
}

// Puts a given view model into the state, as a finished handler would.
class RigSeedEvent final : public CurrentPlayEvent {
public:
    explicit RigSeedEvent(CurrentPlayViewModel model, bool loading = false)
        : model(std::move(model)), loading(loading) {}
    CurrentPlayViewModel model;
    bool loading;

protected:
    QCoro::Task<void> handleAsync(CurrentPlayBloc &,
                                  bloc::Emitter<CurrentPlayState> emitter) override {
        // With no current state there is nothing to copy from, and the event passes without
        // emitting.
        if (const auto state = emitter.state()) {
            emitter(state->copyWithoutError(model, loading));
        }
        // This is the only coroutine keyword in the body. Without it the function would be an
        // ordinary one that returns no Task.
        co_return;
    }
};

// A flat copy of the state one event led to. The optional fields stay empty when that state has no
// data, and current also when there is no play model.
struct RigTransition {
    QString event;
    bool isLoading = false;
    std::optional<int> current;
    bool hasError = false;
    std::optional<PlayerStateType> playerState;
    std::optional<int> stationSkipped;
};

class ContinuityRig {
public:
    // The audio service is built in the initializer list from appEnd and the scheduler, so both
    // must stay declared above it. The bloc comes later, in the body, because its deps point to
    // the finished service.
    explicit ContinuityRig(cache::DriftManager *cache = nullptr)
        : audio(appEnd, scheduler, utils::LoggerDi::logger(QStringLiteral("continuityRig")), {}) {
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        peer = std::make_unique<lirva::test::MusicChannelPeer>(hostEnd, scheduler);
        CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        deps.audio = &audio;
        deps.manager = &manager;
        deps.cache = cache;
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        // A key that was never set gives no value, which the bloc can tell apart from a stored
        // false.
        deps.boolSetting = [this](const QString &key) -> std::optional<bool> {
            if (settings.contains(key)) {
                return settings.value(key);
            }
            return std::nullopt;
        };
        // This is a reference, so the hooks assigned below are already inside deps when it is
        // moved into the bloc.
        auto &hooks = deps.continuity;
        // A null song, a song without an id and a blocked id are all unplayable. The two flags are
        // ignored.
        hooks.canPlaySong = [this](const apple::SongPtr &song, bool, bool) {
            return song && song->id && !blocked.contains(*song->id);
        };
        // The counter rises before the lookup, so failed resolutions count too. An id absent from
        // the catalogue throws inside the coroutine, and the exception reaches whoever awaits the
        // task.
        hooks.refreshSong = [this](apple::SongPtr song) -> QCoro::Task<apple::SongPtr> {
            ++resolutions;
            const QString id = song && song->id ? *song->id : QString();
            if (!catalogue.contains(id)) {
                throw std::runtime_error("unknown song " + id.toStdString());
            }
            co_return catalogue.value(id);
        };
        hooks.onlyNew = [this]() { return onlyNew; };
        hooks.knownIsrcKeys = [this]() { return known; };
        hooks.songStation = [this](QString songId,
                                   QString) -> QCoro::Task<std::optional<apple::Station>> {
            // Recorded before the check, so lookups that find no station are listed as well.
            stationLookups << songId;
            if (!songStations.contains(songId)) {
                co_return std::nullopt;
            }
            apple::Station station;
            station.id = songStations.value(songId);
            station.attributes.emplace();
            station.attributes->name = QStringLiteral("Station of ") + songId;
            co_return station;
        };
        hooks.setInfinitePlayback = [this](bool enabled) {
            // Writes into the same map that boolSetting reads, so the bloc sees its own change at
            // the next read and a test can check it under this key.
            settings.insert(QStringLiteral("infinitePlayback"), enabled);
        };
        hooks.publishNowPlaying = [this](const std::optional<QString> &id) {
            // A cleared id is recorded as an empty string, which keeps the order of publishing and
            // clearing visible in one list.
            published << id.value_or(QString());
        };
        bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), true);
        bloc->transitionListener = [this](const CurrentPlayEvent &event, const CurrentPlayState &,
                                          const CurrentPlayState &next) {
            RigTransition transition;
            transition.event = event.typeName();
            transition.isLoading = next.isLoading();
            transition.hasError = next.error() != nullptr;
            if (next.data()) {
                transition.playerState = next.data()->playerStateType;
                transition.stationSkipped = next.data()->stationSearchSkippedCount;
                if (next.data()->currentPlayModel) {
                    transition.current = next.data()->currentPlayModel->current();
                }
            }
            transitions.push_back(transition);
        };
        // The link is set before listening starts, so whatever listening brings in already has a
        // bloc to go to. The pump then works off what the start has posted.
        audio.setPlaybackLink(bloc.get());
        audio.listen();
        pump();
    }

    // The order matters. Calls the peer still holds are released first, so a handler waiting on
    // one can end and closing need not wait for it. The listener goes before the close, which
    // keeps closing out of the transitions. The close task stays in a local while run(0) drives
    // it, and the audio service drops its raw pointer before the bloc is destroyed, since the
    // service outlives it.
    ~ContinuityRig() {
        audio.dispose();
        peer->releasePending();
        pump();
        bloc->transitionListener = nullptr;
        auto closing = bloc->closeAsync();
        run(0);
        audio.setPlaybackLink(nullptr);
        bloc.reset();
        pump();
    }

    // Work that runs may post more work, hence several rounds. The fixed bound means that a
    // callback which keeps reposting itself cannot hang the test.
    void pump() {
        for (int round = 0; round < 16; ++round) {
            scheduler.runPending();
        }
    }
    // Virtual time in 10 ms steps, everything posted handled between them.
    void run(qint64 ms) {
        // Time moves in whole steps, so run(25) advances 30 ms. run(0) skips the loop and only
        // handles what is already posted.
        for (qint64 step = 0; step < ms; step += 10) {
            scheduler.advance(10);
            pump();
        }
        pump();
    }

    void seed(CurrentPlayViewModel model, bool loading = false) {
        // The model goes in as an event and not by direct assignment, so it takes its turn in the
        // bloc's queue behind a handler that is still running.
        bloc->add(std::make_shared<RigSeedEvent>(std::move(model), loading));
        run(0);
    }
    // A queue playing at `current`, the host holding the same ids.
    CurrentPlayViewModel queueModel(const std::vector<apple::SongPtr> &songs, int current = 0,
                                    bool keepDuplicates = false) const {
        CurrentPlayViewModel model;
        model.currentPlayModel = CurrentPlayModel(
            QStringLiteral("Queue"),
            CurrentPlayModel::Args{
                .current = current, .songs = songs, .preserveDuplicateTracks = keepDuplicates});
        model.playerStateType = PlayerStateType::play;
        model.repeatState = RepeatState::all;
        model.showControlPanel = true;
        return model;
    }
    // Hands ids to the host as a play request would.
    void hostPlays(const std::vector<apple::SongPtr> &songs, int count) {
        std::vector<QString> ids;
        // A count above the number of songs is cut to that number: with 3 songs and a count of 5,
        // three ids are sent. Each song used must have an id.
        for (int i = 0; i < count && i < static_cast<int>(songs.size()); ++i) {
            ids.push_back(*songs[static_cast<std::size_t>(i)]->id);
        }
        // The lambda captures nothing and takes its values as parameters. Parameters are copied
        // into the coroutine frame, while captures would vanish with the temporary lambda at the
        // end of this statement, before the play call resumes.
        auto task = [](services::common::AudioService *service,
                       std::vector<QString> sent) -> QCoro::Task<void> {
            auto play = service->playAsync(std::move(sent));
            (void)co_await std::move(play);
        }(&audio, std::move(ids));
        // This is 150 steps of virtual time, within which the play call must have completed.
        run(1'500);
        EXPECT_TRUE(task.isReady());
    }
    void sync(services::common::NowPlayingItem item) {
        // Only adds the event. Unlike seed(), it leaves running the clock to the caller, so
        // several syncs can be queued back to back.
        bloc->add(std::make_shared<SyncNativeCurrentPlayEvent>(std::move(item)));
    }
    // Call this only once the state holds data, for example after seed().
    [[nodiscard]] const CurrentPlayViewModel &vm() const { return *bloc->state().data(); }
    [[nodiscard]] int handled(const QString &type) const { return bloc->handledCount(type); }
    // The peer's commands, without the reads of its state.
    [[nodiscard]] QStringList commands() const {
        static const QStringList reads{
            QStringLiteral("nowPlayingInfo"), QStringLiteral("currentPlayerState"),
            QStringLiteral("currentPlaybackPosition"), QStringLiteral("currentTrackDuration"),
            QStringLiteral("getRepeatMode")};
        QStringList list;
        // Order and repeats are kept: play, nowPlayingInfo, pause, pause becomes play, pause,
        // pause.
        for (const QString &method : peer->methods()) {
            if (!reads.contains(method)) {
                list << method;
            }
        }
        return list;
    }
    // Meant for a rig that has come to rest, as no handler or native command may still be open.
    // The maximum covers the bloc's whole life, so an earlier overlap fails here too.
    void expectInvariants() const {
        EXPECT_LE(bloc->maxRunningHandlers(), 1);
        EXPECT_EQ(bloc->runningHandlers(), 0);
        EXPECT_EQ(bloc->activeNativeTransportCommands(), 0);
    }

    // Members are destroyed in reverse order, so the scheduler, the manager and the messengers
    // outlive the service and the bloc that hold pointers or references to them.
    utils::VirtualScheduler scheduler;
    CurrentPlayManager manager;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    std::unique_ptr<lirva::test::MusicChannelPeer> peer;
    services::common::AudioService audio;
    std::unique_ptr<CurrentPlayBloc> bloc;
    std::vector<RigTransition> transitions;

    // From here on come the values a test scripts, followed by the records of what the bloc asked
    // for or published.
    QHash<QString, bool> settings;
    QSet<QString> blocked;
    QHash<QString, apple::SongPtr> catalogue;
    bool onlyNew = false;
    QSet<QString> known;
    QHash<QString, QString> songStations;
    QStringList stationLookups;
    QStringList published;
    int resolutions = 0;
};

// The title equals the name rigSong gives a song with the same id. The entry id stays empty unless
// a test passes one.
inline services::common::NowPlayingItem rigItem(const QString &id,
                                                std::optional<QString> entry = std::nullopt) {
    services::common::NowPlayingItem item;
    item.id = id;
    item.title = QStringLiteral("Song ") + id;
    item.mediaType = services::common::MediaType::audio;
    item.playbackEntryId = std::move(entry);
    return item;
}

} // namespace lirva::app::playback::rig
