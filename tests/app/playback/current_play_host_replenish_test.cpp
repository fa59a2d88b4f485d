// A long queue played to its end by the real host dispatcher and the
// simulated player: the bloc tops the host's queue up as songs end, and every
// song plays once, in order.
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

// The bloc starts from a seeded state in which 25 of the 60 songs are already with the host, so
// the other 35 can get there only by being topped up during play.
TEST(CurrentPlayHostReplenish, ASixtySongQueuePlaysToItsEndOnTheSimulatedPlayer) {
    utils::VirtualScheduler scheduler;
    CurrentPlayManager manager;
    host_fixture::CurrentPlayHostEnd host(scheduler);
    platform::SimulatedMusicPlayer &player = host.player;

    std::vector<apple::SongPtr> songs;
    QStringList ids;
    for (int i = 0; i < 60; ++i) {
        const QString id = QStringLiteral("h") + QString::number(i);
        platform::Song song;
        song.id = id;
        song.title = QStringLiteral("Song ") + id;
        song.artistName = QStringLiteral("Artist");
        song.albumTitle = QStringLiteral("Album");
        song.isrc = QStringLiteral("US") + id.toUpper();
        song.durationSeconds = 20.0;
        host.catalog.addSong(song);
        // Both sides get the same id and ISRC, for example "h7" and "USH7".
        songs.push_back(rigSong(id, *song.isrc));
        ids << id;
    }

    services::common::AudioService audio(
        host.appEnd, scheduler, utils::LoggerDi::logger(QStringLiteral("hostReplenish")), {});
    CurrentPlayBlocDeps deps;
    deps.scheduler = &scheduler;
    deps.audio = &audio;
    deps.manager = &manager;
    auto bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), true);
    // The link runs both ways: the bloc reaches the service through its deps, the service reaches
    // the bloc through this pointer.
    audio.setPlaybackLink(bloc.get());
    audio.listen();
    const auto pump = [&scheduler]() {
        // Work run in one round may queue more, which a later round picks up.
        for (int round = 0; round < 16; ++round) {
            scheduler.runPending();
        }
    };
    // `each` runs after the pump, so it sees the state once the step's work is done. A time that
    // is no multiple of ten rounds up: 25 ms makes three steps.
    const auto run = [&](qint64 ms, const std::function<void()> &each) {
        for (qint64 step = 0; step < ms; step += 10) {
            scheduler.advance(10);
            pump();
            each();
        }
    };
    pump();

    CurrentPlayViewModel model;
    model.currentPlayModel = CurrentPlayModel(QStringLiteral("Queue"),
                                              CurrentPlayModel::Args{.current = 0, .songs = songs});
    model.playerStateType = PlayerStateType::play;
    model.repeatState = RepeatState::none;
    // Has to match the number of ids sent below: h0 to h24 are with the host, and h25 is the next
    // to append.
    model.loadedSongsCount = 25;
    bloc->add(std::make_shared<RigSeedEvent>(model));
    std::vector<QString> first(ids.begin(), ids.begin() + 25);
    // The service and ids are passed as parameters because a coroutine keeps its parameters in its
    // frame, while the captures of this temporary lambda would be gone after the statement.
    auto started = [](services::common::AudioService *service,
                      std::vector<QString> sent) -> QCoro::Task<void> {
        auto play = service->playAsync(std::move(sent));
        (void)co_await std::move(play);
    }(&audio, first);

    QStringList heard;
    // Notes a song only when it differs from the last one noted, so 2,000 samples of one song give
    // one entry, while a song that came back later would be listed again.
    const auto listen = [&player, &heard]() {
        const auto entry = player.currentEntry();
        const QString id = entry ? entry->itemId().value_or(QString()) : QString();
        if (!id.isEmpty() && (heard.isEmpty() || heard.back() != id)) {
            heard << id;
        }
    };
    // Sixty songs of 20 s take 1,200 s; the extra 30 s leave room for the changes between songs.
    run(60 * 20'000 + 30'000, listen);
    ASSERT_TRUE(started.isReady());

    EXPECT_EQ(heard, ids);
    QStringList queued;
    for (const auto &entry : player.entries()) {
        queued << entry.itemId().value_or(QString());
    }
    EXPECT_EQ(queued, ids);
    EXPECT_EQ(bloc->state().data()->loadedSongsCount, 60);
    // The 35 songs past the first 25 reached the host by id alone: it looks
    // them up itself, and played every one.
    QStringList appended;
    for (const auto &call : host.musicCalls) {
        if (call.method != QLatin1String("addPlay")) {
            continue;
        }
        QStringList keys;
        for (auto it = call.arguments.begin(); it != call.arguments.end(); ++it) {
            keys << QString::fromStdString(it.key());
        }
        // Comparing the whole key list makes an added argument, such as song details, fail the
        // test.
        EXPECT_EQ(keys, (QStringList{QStringLiteral("ids"), QStringLiteral("shouldPlay")}));
        // Ids from all the calls are joined, so the test fixes their order but not the size of
        // each batch.
        for (const auto &id : call.arguments["ids"]) {
            appended << QString::fromStdString(id.get<std::string>());
        }
    }
    EXPECT_EQ(appended.size(), 35);
    EXPECT_EQ(appended, ids.mid(25));
    EXPECT_EQ(bloc->state().data()->currentPlayModel->current(), 59);
    EXPECT_EQ(bloc->activeNativeTransportCommands(), 0);
    EXPECT_LE(bloc->maxRunningHandlers(), 1);

    // The service stops first, then hung player calls are released so that closing the bloc need
    // not wait on them. The link is cleared before the bloc is destroyed because the service holds
    // a plain pointer to it.
    audio.dispose();
    player.releaseHungCalls();
    auto closing = bloc->closeAsync();
    pump();
    audio.setPlaybackLink(nullptr);
    bloc.reset();
    host.disconnect();
    pump();
}

} // namespace
} // namespace lirva::app::playback::rig
