// Skipping through a 500-song queue in virtual time, through the playback
// services and the scriptable "/music" peer: CPU time and host calls per
// skip, with the tail handed to the host 50 at a time as it runs low.
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "tests/support/music_channel_peer.h"
#include "toolkit/binary_messenger.h"
#include "utils/log_level.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

using lirva::app::playback::CurrentPlayBloc;
using lirva::app::playback::CurrentPlayBlocDeps;
using lirva::app::playback::CurrentPlayManager;
using lirva::app::playback::CurrentPlayModel;
using lirva::app::playback::ForwardCurrentPlayEvent;
using lirva::app::playback::PlaySongsCurrentPlayEvent;
using lirva::app::services::common::AudioService;

std::vector<lirva::app::apple::SongPtr> skipBenchSongs(int count) {
    std::vector<lirva::app::apple::SongPtr> songs;
    for (int i = 0; i < count; ++i) {
        auto song = std::make_shared<lirva::app::apple::Song>();
        song->id = QString::number(3'000'000 + i);
        song->type = QStringLiteral("songs");
        song->currentStoreFront = QStringLiteral("us");
        song->userStoreFront = QStringLiteral("us");
        song->loadedIsrc = lirva::app::apple::LoadedState::loaded;
        song->attributes.emplace();
        song->attributes->name = QStringLiteral("Song ") + QString::number(i);
        song->attributes->isrc = QStringLiteral("usskip") + QString::number(i);
        song->attributes->durationInMillis = 200'000;
        lirva::app::apple::PlayParameters params;
        params.id = *song->id;
        params.catalogId = *song->id;
        params.kind = QStringLiteral("song");
        song->attributes->playParams = params;
        songs.push_back(std::move(song));
    }
    return songs;
}

struct SkipBenchRig {
    SkipBenchRig() {
        lirva::toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        lirva::utils::LoggerDi::logger(QStringLiteral("skipBench"))
            .setLogLevel(lirva::utils::LogLevel::warning);
        audio = std::make_unique<AudioService>(
            appEnd, scheduler, lirva::utils::LoggerDi::logger(QStringLiteral("skipBench")),
            lirva::app::services::common::AudioServiceHooks{});
        CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        deps.audio = audio.get();
        deps.manager = &manager;
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), true);
        bloc->logger().setLogLevel(lirva::utils::LogLevel::warning);
        audio->setPlaybackLink(bloc.get());
        audio->listen();
        pump();
    }
    ~SkipBenchRig() {
        audio->dispose();
        peer.releasePending();
        for (int i = 0; i < 60; ++i) {
            scheduler.advance(1'000);
            pump();
        }
    }
    void pump() {
        for (int round = 0; round < 16; ++round) {
            scheduler.runPending();
        }
    }

    lirva::utils::VirtualScheduler scheduler;
    lirva::toolkit::BinaryMessenger hostEnd;
    lirva::toolkit::BinaryMessenger appEnd;
    lirva::test::MusicChannelPeer peer{hostEnd, scheduler};
    CurrentPlayManager manager;
    std::unique_ptr<AudioService> audio;
    std::unique_ptr<CurrentPlayBloc> bloc;
};

void BM_SkipThrough500Songs(benchmark::State &state) {
    const auto songs = skipBenchSongs(500);
    std::int64_t skips = 0;
    std::int64_t hostCalls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SkipBenchRig rig;
        auto play = std::make_shared<PlaySongsCurrentPlayEvent>();
        play->currentPlayModel =
            CurrentPlayModel(QStringLiteral("Bench"), CurrentPlayModel::Args{0, songs});
        rig.bloc->add(play);
        rig.pump();
        rig.scheduler.advance(1'500);
        rig.pump();
        rig.peer.clearCalls();
        std::size_t sent = rig.peer.queue().size();
        state.ResumeTiming();
        for (int skip = 1; skip < 500; ++skip) {
            const int ahead =
                static_cast<int>(rig.peer.queue().size()) - rig.peer.currentIndex() - 1;
            if (ahead < 20 && sent < songs.size()) {
                std::vector<QString> ids;
                for (std::size_t i = sent; i < std::min(songs.size(), sent + 50); ++i) {
                    ids.push_back(*songs[i]->id);
                }
                auto accepted = std::make_shared<std::size_t>(0);
                lirva::utils::spawn([](AudioService *service, std::vector<QString> batch,
                                       std::shared_ptr<std::size_t> out) -> QCoro::Task<void> {
                    const auto result = co_await service->addPlayBatchAsync(std::move(batch));
                    *out = result.acceptedIds.size();
                }(rig.audio.get(), std::move(ids), accepted));
                rig.pump();
                sent += *accepted;
            }
            rig.bloc->add(std::make_shared<ForwardCurrentPlayEvent>());
            rig.pump();
            if (const auto entry = rig.peer.currentEntry()) {
                rig.audio->confirmCurrentNativeQueueItem(entry->id);
            }
            ++skips;
        }
        state.PauseTiming();
        hostCalls += static_cast<std::int64_t>(rig.peer.calls().size());
        if (rig.peer.currentIndex() != 499) {
            state.SkipWithError("the queue did not reach its end");
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(skips);
    state.counters["hostCallsPerSkip"] =
        skips > 0 ? static_cast<double>(hostCalls) / static_cast<double>(skips) : 0.0;
}
BENCHMARK(BM_SkipThrough500Songs)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
