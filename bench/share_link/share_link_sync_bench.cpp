// How closely a follower plays with its host through the whole share-link
// path: two copies of the app (share-link bloc, coordinator, current-play
// bloc, simulated player) against the loopback fake backend and realtime
// server, each app's connections passing through relays that delay every
// message one way by 30 ms plus jitter, all in virtual time. The host
// plays, pauses, resumes, seeks and skips; the follower's position error
// is sampled every 10 ms of virtual time once 2 s have passed since the
// host's last action; the first 30 s after the follower started to play
// are counted apart (join_*).

#include "app/playback/current_play_events.h"
#include "bench/share_link/delaying_relay.h"
#include "tests/app/share_link/share_link_two_blocs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using lirva::bench::DelayingRelay;
using lirva::bench::JitterShape;
using lirva::bench::LinkDelay;
using lirva::bench::RelayedTraffic;
using lirva::host::platform::PlaybackStatus;
using lirva::host::platform::SimulatedMusicPlayer;
namespace share_link = lirva::app::share_link;
namespace shared_playback = lirva::app::shared_playback;

constexpr qint64 kSampleEveryMs = 10;
constexpr qint64 kSettleMs = 2'000;

qint64 percentileOf(std::vector<qint64> values, double fraction) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const auto index = std::min<std::size_t>(
        values.size() - 1, std::size_t(std::ceil(fraction * double(values.size()))) - 1);
    return values[fraction <= 0.0 ? 0 : index];
}

std::optional<QString> entryOf(const SimulatedMusicPlayer &player) {
    const auto entry = player.currentEntry();
    return entry ? std::optional<QString>(entry->itemId()) : std::nullopt;
}

// The two-app fixture with each app's backend and realtime connections
// through relays of its own.
class RelayedTwoBlocs final : public share_link::rig::ShareLinkTwoBlocsTest {
public:
    using ShareLinkTwoBlocsTest::a;
    using ShareLinkTwoBlocsTest::hostA;
    using ShareLinkTwoBlocsTest::hostB;

    void TestBody() override {}

    bool open(LinkDelay delay, std::uint32_t seed) {
        if (!started) {
            return false;
        }
        // Server time is the virtual clock, as in the follower tests.
        fakes.sharedSessions().setTimeSource([this]() { return scheduler.nowMs(); });
        for (int i = 0; i < 8; ++i) {
            lirva::host::platform::Song song;
            song.id = QStringLiteral("t") + QString::number(i);
            song.title = QStringLiteral("Song ") + song.id;
            song.artistName = QStringLiteral("Artist");
            song.albumTitle = QStringLiteral("Album");
            song.isrc = QStringLiteral("US") + song.id;
            song.durationSeconds = 180.0;
            hostA.catalog.addSong(song);
            hostB.catalog.addSong(song);
            songs.push_back(lirva::app::playback::harness::harnessSong(song.id, song.isrc));
        }
        const quint16 backendPort =
            quint16(fakes.backendAuthority().section(QLatin1Char(':'), -1).toUInt());
        std::uint32_t next = seed;
        for (auto *rigOf : {&a, &b}) {
            auto backend = std::make_unique<DelayingRelay>(scheduler, backendPort, delay, next++,
                                                           RelayedTraffic::requests);
            auto realtime = std::make_unique<DelayingRelay>(scheduler, fakes.realtimePort(), delay,
                                                            next++, RelayedTraffic::frames);
            if (!backend->listen() || !realtime->listen()) {
                return false;
            }
            repoint(**rigOf, rigOf == &a ? QStringLiteral("system-a") : QStringLiteral("system-b"),
                    backend->port(), realtime->port());
            relays.push_back(std::move(backend));
            relays.push_back(std::move(realtime));
        }
        a->makeBloc();
        b->makeBloc();
        return true;
    }

    void close() {
        // Lets what the relays still hold arrive before the apps close.
        runFor(2'000);
        TearDown();
        relays.clear();
    }

    // Moves the virtual clock on 1 ms at a time, pumping after each step,
    // so a relayed message is read within a millisecond of its due time.
    void runFor(qint64 ms, const std::function<void()> &everyTick = {}) {
        for (qint64 t = 0; t < ms; ++t) {
            scheduler.advance(1);
            a->pump();
            if (everyTick) {
                everyTick();
            }
        }
    }
    bool runUntilHolds(const std::function<bool()> &condition, qint64 limitMs) {
        for (qint64 waited = 0; waited < limitMs; waited += 10) {
            if (condition()) {
                return true;
            }
            runFor(10);
        }
        return condition();
    }

    // A hosts a Control invitation and plays; B joins it to listen.
    bool startSession() {
        a->bloc->add(std::make_shared<share_link::CreateShareLinkEvent>(
            QStringLiteral("Evening"), share_link::ShareLinkMode::control, false));
        if (!runUntilHolds(
                [this]() {
                    return a->bloc->state().activeSession.has_value() ||
                           a->bloc->state().error.has_value();
                },
                30'000) ||
            !a->bloc->state().activeSession || !a->bloc->state().activeSession->shortId) {
            return false;
        }
        const QString shortId = *a->bloc->state().activeSession->shortId;
        auto play = std::make_shared<lirva::app::playback::PlaySongsCurrentPlayEvent>();
        play->currentPlayModel = lirva::app::playback::CurrentPlayModel(
            QStringLiteral("Queue"), lirva::app::playback::CurrentPlayModel::Args{0, songs});
        play->song = play->currentPlayModel.currentSong();
        a->currentPlay->add(std::move(play));
        if (!runUntilHolds(
                [this, shortId]() {
                    const auto *session = fakes.sharedSessions().sessionOfLink(shortId);
                    return session && session->queueRevision >= 1;
                },
                30'000)) {
            return false;
        }
        const std::size_t before = b->states.size();
        b->bloc->add(std::make_shared<share_link::JoinShareLinkEvent>(
            shortId, share_link::ShareJoinMode::listen));
        if (!runUntilHolds(
                [this, before]() {
                    return b->states.size() > before && !b->bloc->state().isLoading;
                },
                30'000) ||
            b->bloc->state().error) {
            return false;
        }
        return runUntilHolds([this]() { return following(); }, 30'000);
    }

    [[nodiscard]] bool following() const {
        return entryOf(hostB.player) && entryOf(hostB.player) == entryOf(hostA.player) &&
               hostB.player.state().status == hostA.player.state().status;
    }

    std::vector<std::unique_ptr<DelayingRelay>> relays;

private:
    // The rig's API client and coordinator again, through the relays.
    void repoint(share_link::rig::ShareLinkBlocRig &rig, const QString &systemId,
                 quint16 backendPort, quint16 realtimePort) {
        const QString token = QString::fromLatin1(fakes.signInToken(systemId, {}));
        rig.apiClient = lirva::api::rest::ApiClient::create(lirva::api::rest::HttpBearerAuth(token),
                                                            QStringLiteral("http://127.0.0.1:") +
                                                                QString::number(backendPort));
        rig.sharedApi = std::make_shared<shared_playback::SharedPlaybackApi>(
            std::make_shared<lirva::api::rest::ShareLinkApi>(rig.apiClient), scheduler);
        shared_playback::SharedPlaybackCoordinatorDeps deps;
        deps.api = rig.sharedApi;
        deps.realtimeToken =
            [](std::optional<QString> channel) -> QCoro::Task<std::optional<QString>> {
            co_return channel
                ? QString::fromLatin1(lirva::test::FakeSharedSessions::kSubscriptionToken)
                : QStringLiteral("fake-connection");
        };
        QUrl endpoint = fakes.realtime().url();
        endpoint.setPort(realtimePort);
        deps.realtimeEndpoint = endpoint;
        deps.scheduler = &scheduler;
        deps.random = &rig.random;
        deps.logger = &rig.coordinatorLog;
        rig.coordinator =
            std::make_shared<shared_playback::SharedPlaybackCoordinator>(std::move(deps));
    }
};

// What the host did last.
enum class HostAction {
    play,
    pause,
    resume,
    seek,
    skip
};
constexpr std::array<const char *, 5> kActionNames{"play", "pause", "resume", "seek", "skip"};

struct Samples {
    std::vector<qint64> errors;
    // The same samples by what the host did last.
    std::array<std::vector<qint64>, 5> byAction;
    // How long after each action of a kind (the join counting as play) the
    // follower was first within 50 ms of the host on the same song and
    // state; an action it never got there for counts with the time to the
    // next one, and in `unsettled`.
    std::array<std::vector<qint64>, 5> settleMs;
    int unsettled = 0;
    // The follower's first 30 s after it started to play with the host.
    std::vector<qint64> joinErrors;
    // Samples past the settling time where B played another song or was
    // in another state than A.
    int apart = 0;
    int actions = 0;
};

// The host's script, through A's own audio service and current-play bloc
// as its controls would: every 20 s of play one of pause (resumed after
// 5 s), seek 30 s ahead, skip to the next song, in turn, `rounds` times.
void hostScript(RelayedTwoBlocs &session, Samples &samples, int rounds) {
    constexpr qint64 kJoinWindowMs = 30'000;
    qint64 sinceActionMs = 0;
    qint64 tick = 0;
    HostAction last = HostAction::play;
    bool settled = false;
    const auto sample = [&session, &samples, &sinceActionMs, &tick, &last, &settled]() {
        ++sinceActionMs;
        if (++tick % kSampleEveryMs != 0) {
            return;
        }
        if (!settled && session.following() &&
            std::abs(session.hostA.player.playbackTime() - session.hostB.player.playbackTime()) <
                0.05) {
            settled = true;
            samples.settleMs.at(std::size_t(last)).push_back(sinceActionMs);
        }
        const bool joining = tick <= kJoinWindowMs;
        if (!joining && sinceActionMs < kSettleMs) {
            return;
        }
        if (!session.following()) {
            ++samples.apart;
            return;
        }
        const double gap =
            std::abs(session.hostA.player.playbackTime() - session.hostB.player.playbackTime());
        const qint64 errorMs = std::llround(gap * 1'000.0);
        if (joining) {
            samples.joinErrors.push_back(errorMs);
            return;
        }
        samples.errors.push_back(errorMs);
        samples.byAction.at(std::size_t(last)).push_back(errorMs);
    };
    const auto acted = [&sinceActionMs, &samples, &last, &settled](HostAction action) {
        if (!settled) {
            samples.settleMs.at(std::size_t(last)).push_back(sinceActionMs);
            ++samples.unsettled;
        }
        last = action;
        settled = false;
        sinceActionMs = 0;
        ++samples.actions;
    };
    const auto act = [&session, &acted](HostAction action, QCoro::Task<void> command) {
        session.a->start(std::move(command));
        acted(action);
    };
    auto &audio = *session.a->audio;
    session.runFor(kJoinWindowMs, sample);
    for (int round = 0; round < rounds; ++round) {
        session.runFor(20'000, sample);
        act(HostAction::pause, audio.pauseAsync());
        session.runFor(5'000, sample);
        act(HostAction::resume, audio.resumeAsync());
        session.runFor(20'000, sample);
        act(HostAction::seek, audio.seekToAsync(session.hostA.player.playbackTime() + 30.0));
        session.runFor(20'000, sample);
        session.a->currentPlay->add(
            std::make_shared<lirva::app::playback::ForwardCurrentPlayEvent>());
        acted(HostAction::skip);
    }
    session.runFor(20'000, sample);
    if (!settled) {
        samples.settleMs.at(std::size_t(last)).push_back(sinceActionMs);
        ++samples.unsettled;
    }
}

void counters(benchmark::State &state, const Samples &samples, const std::vector<qint64> &delays) {
    state.counters["error_p50_ms"] = double(percentileOf(samples.errors, 0.50));
    state.counters["error_p95_ms"] = double(percentileOf(samples.errors, 0.95));
    state.counters["error_max_ms"] = double(percentileOf(samples.errors, 1.0));
    state.counters["samples"] = double(samples.errors.size());
    for (std::size_t k = 0; k < kActionNames.size(); ++k) {
        if (!samples.byAction.at(k).empty()) {
            state.counters[std::string("after_") + kActionNames.at(k) + "_p95_ms"] =
                double(percentileOf(samples.byAction.at(k), 0.95));
        }
        if (!samples.settleMs.at(k).empty()) {
            state.counters[std::string(kActionNames.at(k)) + "_settle_max_ms"] =
                double(percentileOf(samples.settleMs.at(k), 1.0));
        }
    }
    state.counters["join_p50_ms"] = double(percentileOf(samples.joinErrors, 0.50));
    state.counters["join_max_ms"] = double(percentileOf(samples.joinErrors, 1.0));
    state.counters["apart"] = double(samples.apart);
    state.counters["unsettled"] = double(samples.unsettled);
    state.counters["actions"] = double(samples.actions);
    state.counters["link_p50_ms"] = double(percentileOf(delays, 0.50));
    state.counters["link_max_ms"] = double(percentileOf(delays, 1.0));
    state.counters["messages"] = double(delays.size());
}

// Arguments: jitter (ms), shape (0 uniform, 1 normal), rounds of the
// host's script.
void BM_ShareLinkFollowerPositionError(benchmark::State &state) {
    Samples samples;
    std::vector<qint64> delays;
    for (auto _ : state) {
        samples = {};
        RelayedTwoBlocs session;
        const LinkDelay delay{30, state.range(0),
                              state.range(1) == 0 ? JitterShape::uniform : JitterShape::normal};
        if (!session.open(delay, 20'261'217) || !session.startSession()) {
            state.SkipWithError("the follower did not join the host's session");
            session.close();
            return;
        }
        hostScript(session, samples, int(state.range(2)));
        delays.clear();
        for (const auto &relay : session.relays) {
            delays.insert(delays.end(), relay->delays().begin(), relay->delays().end());
        }
        session.close();
    }
    counters(state, samples, delays);
}
BENCHMARK(BM_ShareLinkFollowerPositionError)
    ->Args({0, 0, 3})
    ->Args({40, 0, 3})
    ->Args({40, 1, 3})
    ->ArgNames({"jitter", "normal", "rounds"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
