/*
 * Puts a real audio service on one end of a messenger pair and a scripted host on the other, all
 * on one virtual clock. The test link plays the part of the current-play side: its plain fields
 * are the answers a test sets beforehand, and its vectors record what the service sent. Hooks
 * write into lists and counters of the harness in the same way. Nothing moves by itself: a test
 * starts a task or sends an event, calls run(), and then looks at the records.
 */
#pragma once

#include "app/services/common/audio_service.h"
#include "app/services/common/playback_link.h"
#include "tests/support/music_channel_peer.h"
#include "tests/support/recording_logger.h"
#include "toolkit/binary_messenger.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace lirva::app::services::common::audio_tests {

// The current-play side as the service sees it, scripted by the test.
class AudioTestLink final : public PlaybackLink {
public:
    bool isBlocRegistered() const override { return registered; }
    void addSyncNative(const NowPlayingItem &item,
                       std::optional<NativePositionReport> report) override {
        // Item and report are stored together, so the same index in syncs and reports belongs to
        // one call; states and generations are paired likewise.
        syncs.push_back(item);
        reports.push_back(report);
    }
    void addPlayerState(PlayerStateType state, int generation) override {
        states.push_back(state);
        generations.push_back(generation);
    }
    void addRemotePlaybackPosition(double seconds) override { remoteSeeks.push_back(seconds); }
    int activeNativeTransportCommands() const override { return transport; }
    bool isPlaybackCommandRunning() const override { return commandRunning; }
    int playbackCommandGeneration() const override { return commandGeneration; }
    // transport counts the commands now running and must fall again on both ways out, or later
    // events would go on being treated as transient. transportGeneration just grows, so it tells
    // how many commands were started. The exception is passed on to the caller.
    QCoro::Task<toolkit::Value> runNativeTransportCommandAsync(TransportAction action) override {
        ++transport;
        ++transportGeneration;
        try {
            toolkit::Value value = co_await action();
            --transport;
            co_return value;
        } catch (...) {
            --transport;
            throw;
        }
    }
    std::vector<apple::SongPtr> queueSongs() const override { return songs; }
    std::optional<QString> queueSourceId() const override { return sourceId; }
    std::optional<PlayerStateType> playerState() const override { return state; }
    PlaybackPositionSample positionSample() const override { return sample; }
    bool hasSharedSession() const override { return sharedSession; }
    bool isRemoteControlMode() const override { return remoteControl; }

    bool registered = true;
    std::vector<NowPlayingItem> syncs;
    std::vector<std::optional<NativePositionReport>> reports;
    std::vector<PlayerStateType> states;
    std::vector<int> generations;
    std::vector<double> remoteSeeks;
    int transport = 0;
    int transportGeneration = 0;
    bool commandRunning = false;
    // Not zero, so a state sent with a default generation would be noticed.
    int commandGeneration = 7;
    std::vector<apple::SongPtr> songs;
    std::optional<QString> sourceId;
    std::optional<PlayerStateType> state = PlayerStateType::play;
    PlaybackPositionSample sample;
    bool sharedSession = false;
    bool remoteControl = false;
};

// A service on the app end of a messenger pair, the scriptable peer on the
// host end, and a virtual clock.
struct AudioServiceHarness {
    explicit AudioServiceHarness(AudioServiceOptions options = {}) {
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        AudioServiceHooks hooks;
        hooks.analytics = [this](const QString &name) { analytics << name; };
        // The id is stored before onRecent runs, so the callback already finds it in recents.
        // onRecent may be left unset.
        hooks.recentSong = [this](const QString &id) {
            recents << id;
            if (onRecent) {
                onRecent();
            }
        };
        hooks.offerSubscription = [this]() { ++offers; };
        hooks.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        // Answers any id with one song that has nothing but that id. The id is taken by value, so
        // the coroutine owns its copy.
        hooks.songsById = [](QString id) -> QCoro::Task<std::vector<apple::SongPtr>> {
            auto song = std::make_shared<apple::Song>();
            song->id = id;
            co_return std::vector<apple::SongPtr>{song};
        };
        // Keeps the song's id alone; a song without one is recorded as an empty string, so the
        // call still counts.
        hooks.postStatistic = [this](apple::SongPtr song, QString, std::optional<QString>) {
            statistics << song->id.value_or(QString());
        };
        hooks.sliderTick = [this]() { ++sliderTicks; };
        service =
            std::make_unique<AudioService>(appEnd, scheduler, logger, std::move(hooks), options);
        // The service gets the address of a member, so the link has to stay in place as long as
        // the service uses it.
        service->setPlaybackLink(&link);
    }

    // The settling wait after a play sleeps on the virtual clock, and a call
    // the peer holds waits for its answer: end both before the clock goes,
    // so no suspended coroutine outlives the test.
    ~AudioServiceHarness() {
        // dispose() comes first because it stops the slider tick, which would otherwise run
        // through the 60 seconds below.
        service->dispose();
        peer.releasePending();
        run(60'000);
    }
    // The hooks hold this and the service holds the address of link, so a copy would still act on
    // the harness it was copied from.
    AudioServiceHarness(const AudioServiceHarness &) = delete;
    AudioServiceHarness &operator=(const AudioServiceHarness &) = delete;

    // Moves virtual time, then lets the messages between the two ends (each
    // hop is one posted event) run out.
    void run(qint64 ms) {
        scheduler.advance(ms);
        // With run(0) the clock stands still but messages are still delivered. The fixed number of
        // rounds ends the loop even if events keep posting new ones.
        for (int round = 0; round < 16; ++round) {
            scheduler.runPending();
        }
    }

    // Starts `task`; its value lands in the returned holder as time runs.
    template <typename T>
    std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task) {
        // The holder is shared with the spawned coroutine, so either side may let go first. It
        // stays empty while the task runs and also when it fails, in which case the message is
        // added to errors.
        auto result = std::make_shared<std::optional<T>>();
        auto failure = errors;
        utils::spawn(keep<T>(std::move(task), result, failure));
        // Lets whatever needs no virtual time finish before the holder is returned, so some tasks
        // are done at once.
        run(0);
        return result;
    }
    std::shared_ptr<bool> start(QCoro::Task<void> task) {
        auto done = std::make_shared<bool>(false);
        auto failure = errors;
        utils::spawn(keepVoid(std::move(task), done, failure));
        run(0);
        return done;
    }

    // Static, with all it needs passed by value: the coroutine frame owns the task and both
    // holders and does not depend on the harness object.
    template <typename T>
    static QCoro::Task<void> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result,
                                  std::shared_ptr<QStringList> failure) {
        try {
            *result = co_await std::move(task);
        } catch (const std::exception &error) {
            *failure << QString::fromUtf8(error.what());
        }
    }
    static QCoro::Task<void> keepVoid(QCoro::Task<void> task, std::shared_ptr<bool> done,
                                      std::shared_ptr<QStringList> failure) {
        try {
            co_await std::move(task);
            *done = true;
        } catch (const std::exception &error) {
            *failure << QString::fromUtf8(error.what());
        }
    }

    // Declared first because the peer and the service are built with it, and so destroyed last,
    // after everything that may still refer to the clock.
    utils::VirtualScheduler scheduler;
    lirva::test::RecordingLogger logger{QStringLiteral("serviceCommon")};
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    lirva::test::MusicChannelPeer peer{hostEnd, scheduler};
    AudioTestLink link;
    std::unique_ptr<AudioService> service;
    QStringList analytics;
    QStringList recents;
    std::function<void()> onRecent;
    QStringList statistics;
    int offers = 0;
    int sliderTicks = 0;
    std::shared_ptr<QStringList> errors = std::make_shared<QStringList>();
};

// audioIds(3) gives s0, s1, s2, so the number in an id is its index in the queue; a count of 0
// gives an empty list.
inline std::vector<QString> audioIds(int count, const QString &prefix = QStringLiteral("s")) {
    std::vector<QString> ids;
    for (int i = 0; i < count; ++i) {
        ids.push_back(prefix + QString::number(i));
    }
    return ids;
}

} // namespace lirva::app::services::common::audio_tests
