/*
 * Makes songs that count as playable and runs a current-play bloc on a clock that moves only when
 * a test says so. A test plays a queue or adds events, calls run to let time pass, and then reads
 * the handled counts or the recorded transitions. Everything the bloc is given by pointer or
 * callback lives in the harness itself, so the two must be kept together. At the end of a scenario
 * expectInvariants checks that no handler or command was left running.
 */
#pragma once

#include "app/apple/song/song_relationships.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::playback::harness {

// A playable song (duration, play parameters, album) with an optional ISRC;
// with an ISRC it is a fully loaded catalogue song, as the lists hand over.
inline apple::SongPtr harnessSong(const QString &id, std::optional<QString> isrc = std::nullopt) {
    auto song = std::make_shared<apple::Song>();
    song->id = id;
    song->type = QStringLiteral("songs");
    song->loadedIsrc = apple::LoadedState::loaded;
    // Both storefronts match the one the harness reports. A test makes a song unplayable by
    // changing currentStoreFront.
    song->currentStoreFront = QStringLiteral("us");
    song->userStoreFront = QStringLiteral("us");
    // The attributes are optional and have to be created before the fields below can be set.
    song->attributes.emplace();
    song->attributes->name = QStringLiteral("Song ") + id;
    song->attributes->isrc = std::move(isrc);
    song->attributes->durationInMillis = 180'000;
    apple::PlayParameters params;
    params.id = id;
    params.catalogId = id;
    params.kind = QStringLiteral("song");
    song->attributes->playParams = params;
    apple::AlbumRelationship albums;
    apple::Album album;
    // Every song gets the same album, so the album cannot tell two of them apart.
    album.id = QStringLiteral("al-1");
    albums.data = std::vector<apple::Album>{album};
    auto relationships = std::make_shared<apple::SongRelationships>();
    relationships->albums = std::move(albums);
    song->relationships = std::move(relationships);
    return song;
}

inline std::vector<apple::SongPtr>
harnessSongs(int count, const QString &prefix = QStringLiteral("s"), bool withIsrc = true) {
    std::vector<apple::SongPtr> songs;
    for (int i = 0; i < count; ++i) {
        const QString id = prefix + QString::number(i);
        // The ISRC is US followed by the id, so s0 has USs0. Tests spell out these values to
        // address a song in the queue, so changing the pattern breaks them.
        songs.push_back(harnessSong(id, withIsrc ? std::optional<QString>(QStringLiteral("US") + id)
                                                 : std::nullopt));
    }
    return songs;
}

// One handled transition as the tests compare them: event, loading flag and
// the queue's current index.
struct HarnessTransition {
    QString event;
    bool isLoading = false;
    // Empty when the state has no queue, which is different from index 0, the first song.
    std::optional<int> current;
    bool hasError = false;
};

// A bloc on a virtual clock that records every transition and, through the
// handler bookkeeping, every handled event.
class CurrentPlayBlocHarness {
public:
    // The defaults give the primary bloc. A device bloc is made with false and a device id, and
    // without a cache pointer the bloc gets null.
    explicit CurrentPlayBlocHarness(bool bindNativeState = true,
                                    std::optional<QString> deviceId = std::nullopt,
                                    cache::DriftManager *cache = nullptr) {
        CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        deps.manager = &manager;
        deps.cache = cache;
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        // Reads the member on each call, so a test can change the account after the bloc is built.
        deps.accountId = [this]() { return account; };
        bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), bindNativeState,
                                                 std::move(deviceId));
        // The listener keeps this pointer, so the harness must stay where it was constructed.
        bloc->transitionListener = [this](const CurrentPlayEvent &event, const CurrentPlayState &,
                                          const CurrentPlayState &next) {
            HarnessTransition transition;
            transition.event = event.typeName();
            transition.isLoading = next.isLoading();
            transition.hasError = next.error() != nullptr;
            // Both the data and the queue inside it can be missing, so each is checked before the
            // index is read.
            if (next.data() && next.data()->currentPlayModel) {
                transition.current = next.data()->currentPlayModel->current();
            }
            transitions.push_back(transition);
        };
    }

    void run(qint64 ms) {
        // Moves the clock first and then runs what is pending. With 0 the time stands still and
        // only work that is already due is handled.
        scheduler.advance(ms);
        scheduler.runPending();
    }

    // Plays a queue (the state gets data) and lets it be handled.
    void play(std::vector<apple::SongPtr> songs, int current = 0) {
        auto event = std::make_shared<PlaySongsCurrentPlayEvent>();
        event->currentPlayModel = CurrentPlayModel(
            QStringLiteral("Queue"), CurrentPlayModel::Args{current, std::move(songs)});
        // Taken from the finished model, because songs has been moved from by now. It also keeps
        // the event's song in step with the current index.
        event->song = event->currentPlayModel.currentSong();
        bloc->add(std::move(event));
        run(0);
    }

    [[nodiscard]] int handled(const QString &type) const { return bloc->handledCount(type); }

    // What must hold after every scenario.
    void expectInvariants() const {
        // Looks at the highest number ever reached, so an overlap in the middle of a scenario
        // shows up even after it has ended.
        EXPECT_LE(bloc->maxRunningHandlers(), 1);
        EXPECT_EQ(bloc->runningHandlers(), 0);
        EXPECT_EQ(bloc->activeNativeTransportCommands(), 0);
        EXPECT_FALSE(bloc->isPlaybackCommandRunning());
    }

    // Declared before the bloc, like the manager and the account, so all three are still there
    // while the bloc is destroyed.
    utils::VirtualScheduler scheduler;
    CurrentPlayManager manager;
    std::optional<QString> account = QStringLiteral("user-1");
    std::unique_ptr<CurrentPlayBloc> bloc;
    std::vector<HarnessTransition> transitions;
};

} // namespace lirva::app::playback::harness
