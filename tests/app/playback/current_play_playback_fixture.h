/*
 * Drives a CurrentPlayBloc and an AudioService through their real message path and records what
 * comes out at both ends. An event added by a test reaches the bloc, whose player commands go
 * through the audio service to the peer, while the bloc's transition listener stores a snapshot of
 * each new state. The fakes read their public fields at the moment of the call, so a test can
 * change a rule between two events. Work advances when run() or pump() is called, so the usual
 * order is play(), clear(), add an event, run(), then check. expectInvariants() belongs after that
 * last run, once the commands have finished.
 */
#pragma once

// A primary bloc wired to the playback services, which talk to the
// scriptable "/music" peer over a messenger pair, with fakes of the song
// rules, settings and artist ratings, all on one virtual clock.

#include "app/apple/artist/artist_lists.h"
#include "app/apple/song/song_relationships.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/support/music_channel_peer.h"
#include "tests/support/recording_logger.h"
#include "toolkit/binary_messenger.h"
#include "utils/logger_di.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

// Readable texts in failure messages (found by argument lookup).
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace lirva::app::playback::harness {

// The listening rules, made predictable: "shuffle" reverses, a song is
// rejected when its id is listed or it is disliked, the cache holds what the
// test puts in it.
class FakePlaybackSongRules final : public CurrentPlaySongRules {
public:
    // Reversing keeps the result predictable: s0, s1, s2 becomes s2, s1, s0, and a second shuffle
    // gives the first order back.
    std::vector<apple::SongPtr> shuffle(std::vector<apple::SongPtr> songs) override {
        std::reverse(songs.begin(), songs.end());
        return songs;
    }
    // Keeps the cyclic order and brings `start` to the front: s0, s1, s2, s3 started at s2 becomes
    // s2, s3, s0, s1.
    QCoro::Task<std::vector<apple::SongPtr>> sortSongsAudioAsync(std::vector<apple::SongPtr> songs,
                                                                 apple::SongPtr start) override {
        const auto found = std::find(songs.begin(), songs.end(), start);
        // A start song that is not in the list leaves the order as it came.
        if (found != songs.end()) {
            std::rotate(songs.begin(), found, songs.end());
        }
        co_return songs;
    }
    // Uses the same test as canPlayCurrentSong(), so the queue filter and the check of the current
    // song cannot disagree. The order of the songs that pass is kept.
    std::vector<apple::SongPtr> goodSongs(const std::vector<apple::SongPtr> &songs) override {
        std::vector<apple::SongPtr> good;
        for (const auto &song : songs) {
            if (passes(song)) {
                good.push_back(song);
            }
        }
        return good;
    }
    bool canPlayCurrentSong(const apple::SongPtr &song,
                            const std::vector<apple::SongPtr> & /*queue*/) override {
        return passes(song);
    }
    QCoro::Task<std::vector<apple::SongPtr>> cachedSongsByIsrcAsync(QStringList keys) override {
        // The lookup is noted before the search, so a test sees it even when the cache holds none
        // of the keys.
        cacheLookups << keys;
        std::vector<apple::SongPtr> found;
        for (const QString &key : keys) {
            // A miss adds nothing, so the result can be shorter than `keys` and its positions need
            // not line up with them.
            if (cache.contains(key)) {
                found.push_back(cache.value(key));
            }
        }
        co_return found;
    }
    void warmSongsByIsrc(QStringList keys) override { warmed << keys; }
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song) override {
        const QString id = song && song->id ? *song->id : QString();
        // Without a prepared replacement the caller gets its own song back, not a null.
        co_return refreshed.contains(id) ? refreshed.value(id) : song;
    }
    // Notes the save first, then waits, then fails. A test can therefore see that a save was asked
    // for while it is still held, or after it was refused.
    QCoro::Task<void> setDisLikeAsync(QString id, QString isrcKey) override {
        dislikes << id + QLatin1Char('|') + isrcKey;
        // An empty optional means no wait. failDislike is read after the wait, so a test can still
        // choose the outcome while the save is suspended.
        if (holdDislike) {
            co_await holdDislike->waitAsync();
        }
        if (failDislike) {
            // The exception is stored in the returned task and reaches whoever awaits it, like a
            // failed save.
            throw std::runtime_error("dislike refused");
        }
    }

    [[nodiscard]] bool passes(const apple::SongPtr &song) const {
        // The null check must come first because the rest reads the song. An unrated song has an
        // empty rating, which differs from -1, so it passes; ratings 0 and 1 pass as well.
        return song && !rejected.contains(song->id.value_or(QString())) && song->rating() != -1;
    }

    // Song ids, not ISRC keys. Tests often add one after play(), so that the song can become
    // current before it stops passing.
    QSet<QString> rejected;
    // Keyed by the strings given to cachedSongsByIsrcAsync(), whereas `refreshed` below is keyed
    // by song id.
    QHash<QString, apple::SongPtr> cache;
    QHash<QString, apple::SongPtr> refreshed;
    QList<QStringList> cacheLookups;
    QList<QStringList> warmed;
    QStringList dislikes;
    bool failDislike = false;
    std::optional<utils::SharedCompletion<bool>> holdDislike;
};

class FakePlaybackSettings final : public CurrentPlaySettings {
public:
    QCoro::Task<bool> infinitePlaybackAsync() override { co_return infinite; }
    QCoro::Task<int> shuffleAsync() override { co_return shuffle; }
    void setShuffle(int index) override {
        shuffle = index;
        // Each write is logged, even one that repeats the present value, so a redundant write
        // shows up.
        shuffleWrites << index;
    }
    QCoro::Task<bool> autoPlayAsync() override { co_return autoPlay; }
    void setShowControlPanel(bool value) override { showControlPanel = value; }
    bool isRotated() const override { return rotated; }
    void setIsRotated(bool value) override {
        rotated = value;
        // Counts calls rather than changes: setting true twice gives 2.
        ++rotations;
    }

    bool infinite = false;
    int shuffle = 0;
    QList<int> shuffleWrites;
    bool autoPlay = true;
    // Empty until the first write, which tells "not touched" apart from "set to false".
    std::optional<bool> showControlPanel;
    bool rotated = false;
    int rotations = 0;
};

// Artist ratings by artist id; setting the rating an artist has clears it.
class FakePlaybackArtists final : public CurrentPlayArtistRatings {
public:
    int artistRating(const apple::SongPtr &song) override {
        const auto id = song ? song->artistId() : std::nullopt;
        // An artist without an entry, a song without an artist and a null song all read as 0, the
        // same as a cleared rating.
        return id ? ratings.value(*id) : 0;
    }
    QCoro::Task<void> setArtistRating(apple::SongPtr song, int rating) override {
        const auto id = song ? song->artistId() : std::nullopt;
        if (id) {
            // With -1 stored, setting -1 again stores 0; with nothing stored, value() gives 0 and
            // -1 is stored. A song without an artist id changes nothing.
            ratings[*id] = ratings.value(*id) == rating ? 0 : rating;
        }
        co_return;
    }
    QHash<QString, int> ratings;
};

// A song of `artistId` (the relationship the artist rules read).
inline apple::SongPtr playbackArtistSong(const QString &id, const QString &artistId) {
    // The second argument follows from the id, "s0" giving "USs0", so songs with different ids
    // also differ in it.
    auto song = harnessSong(id, QStringLiteral("US") + id);
    auto artists = std::make_shared<apple::ArtistRelationship>();
    apple::Artist artist;
    artist.id = artistId;
    artists->data = std::vector<apple::Artist>{artist};
    // The relationship objects are new on each call, so two songs of one artist can be changed
    // independently.
    auto relationships = std::make_shared<apple::SongRelationships>();
    relationships->artists = artists;
    song->relationships = relationships;
    return song;
}

// A snapshot taken from the next state inside the listener, so later states do not alter it.
// `current` stays empty when there is no view model or no play model; a queue without a current
// song gives -1 instead.
struct PlaybackTransition {
    QString event;
    bool isLoading = false;
    bool hasError = false;
    std::optional<int> current;
    std::optional<PlayerStateType> playerState;
    // The view model the transition published.
    std::optional<CurrentPlayViewModel> data;
};

class CurrentPlayPlaybackFixture {
public:
    // Without song rules the bloc has no way to resolve a song (as a device
    // bloc, or a bloc built before the song side registered).
    explicit CurrentPlayPlaybackFixture(bool withSongRules = true) {
        // The peer already sits on hostEnd through its member initializer. The ends are joined
        // before the service is built on appEnd, so its messages have somewhere to go.
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        audio = std::make_unique<services::common::AudioService>(
            appEnd, scheduler, audioLog, services::common::AudioServiceHooks{});
        CurrentPlayBlocDeps deps;
        // The deps hold plain addresses of fixture members, which therefore have to outlive the
        // bloc.
        deps.scheduler = &scheduler;
        deps.audio = audio.get();
        deps.manager = &manager;
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        deps.accountId = []() { return std::optional<QString>(QStringLiteral("user-1")); };
        if (withSongRules) {
            deps.playback.songs = &rules;
        }
        deps.playback.settings = &settings;
        deps.playback.artists = &artists;
        // Playlist and album ids land in the same list in call order, so a test that needs to tell
        // them apart must use different ids.
        deps.playback.playlistRecent = [this](const QString &id) { recents << id; };
        deps.playback.albumRecent = [this](const QString &id) { recents << id; };
        deps.playback.sliderChanged = [this]() { ++sliderChanges; };
        bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), true);
        // Installed before the player link and listen(), so that transitions caused by the first
        // player messages are recorded too.
        bloc->transitionListener = [this](const CurrentPlayEvent &event, const CurrentPlayState &,
                                          const CurrentPlayState &next) {
            PlaybackTransition transition;
            transition.event = event.typeName();
            transition.isLoading = next.isLoading();
            transition.hasError = next.error() != nullptr;
            // Loading, error and data are recorded independently, as a state can carry an error
            // and still hold its view model.
            transition.data = next.data();
            if (next.data()) {
                transition.playerState = next.data()->playerStateType;
                if (next.data()->currentPlayModel) {
                    transition.current = next.data()->currentPlayModel->current();
                }
            }
            transitions.push_back(transition);
        };
        // The link comes before listen(), so a player message that arrives once listening has
        // begun finds the bloc.
        audio->setPlaybackLink(bloc.get());
        audio->listen();
        // Zero milliseconds skips the stepping loop and just pumps: the start-up messages run
        // without moving the clock.
        run(0);
    }

    ~CurrentPlayPlaybackFixture() {
        // Shutdown order: stop the service, let go of the answers the peer still holds, then give
        // a virtual minute to remaining timers and waiting coroutines before the bloc is closed.
        audio->dispose();
        peer.releasePending();
        run(60'000);
        // A test may have closed the bloc itself; closing is then not started a second time.
        if (bloc->isClosing()) {
            return;
        }
        bool closed = false;
        // The pointers are parameters, not captures, because the lambda object is a temporary that
        // ends with this statement. Coroutine parameters are copied into the frame and survive a
        // suspension.
        utils::spawn([](CurrentPlayBloc *target, bool *done) -> QCoro::Task<void> {
            co_await target->closeAsync();
            *done = true;
        }(bloc.get(), &closed));
        run(0);
    }
    // The bloc's callbacks capture `this` and its deps point at members, so a copy would be wired
    // to the wrong fixture.
    CurrentPlayPlaybackFixture(const CurrentPlayPlaybackFixture &) = delete;
    CurrentPlayPlaybackFixture &operator=(const CurrentPlayPlaybackFixture &) = delete;

    // Moves virtual time in 10 ms steps, letting the messages between the
    // two ends run out after each.
    void run(qint64 ms) {
        for (qint64 step = 0; step < ms; step += 10) {
            // The last step is cut to fit: run(25) advances 10, 10 and 5 ms, so the clock does not
            // pass the requested time.
            scheduler.advance(std::min<qint64>(10, ms - step));
            pump();
        }
        pump();
    }
    void pump() {
        // Several rounds give work queued by earlier work its turn, such as a reply to a call. The
        // fixed number also ends the loop when work keeps queueing more.
        for (int round = 0; round < 16; ++round) {
            scheduler.runPending();
        }
    }

    void add(std::shared_ptr<CurrentPlayEvent> event) {
        bloc->add(std::move(event));
        // Handles what is due now without moving the clock; anything behind a delay needs a run()
        // afterwards.
        pump();
    }

    std::shared_ptr<PlaySongsCurrentPlayEvent> playEvent(std::vector<apple::SongPtr> songs,
                                                         int start = 0) {
        auto event = std::make_shared<PlaySongsCurrentPlayEvent>();
        event->currentPlayModel = CurrentPlayModel(QStringLiteral("Queue"),
                                                   CurrentPlayModel::Args{start, std::move(songs)});
        // Read from the model because `songs` was moved into it on the line before.
        event->song = event->currentPlayModel.currentSong();
        return event;
    }
    // Plays a queue from `start` and lets the play and its settling end.
    void play(std::vector<apple::SongPtr> songs, int start = 0) {
        // The calls and transitions of the play itself stay recorded, so a test that counts from
        // here on calls clear() first.
        add(playEvent(std::move(songs), start));
        run(1'500);
    }

    [[nodiscard]] const CurrentPlayState &state() const { return bloc->state(); }
    // Dereferences without a check, as does model(): use them once a state has published a view
    // model with a play model.
    [[nodiscard]] const CurrentPlayViewModel &data() const { return *bloc->state().data(); }
    [[nodiscard]] const CurrentPlayModel &model() const { return *data().currentPlayModel; }
    [[nodiscard]] QStringList queueIds() const {
        QStringList ids;
        for (const auto &song : model().copySongs()) {
            // A song without an id yields an empty entry, so positions in the list still match the
            // queue.
            ids << song->id.value_or(QString());
        }
        return ids;
    }
    // The "/music" calls since the last clear, as "method" or "method ids".
    [[nodiscard]] QStringList trace() const {
        // Ids are joined by commas and a move index follows: a call with ids s0 and s1 and
        // moveIndex 2 reads as its method, then "s0,s1 2".
        QStringList lines;
        for (const auto &call : peer.calls()) {
            QString line = call.method;
            if (call.arguments.is_object() && call.arguments.contains("ids")) {
                QStringList ids;
                for (const auto &id : call.arguments["ids"]) {
                    ids << toolkit::toQString(id.get<std::string>());
                }
                line += QLatin1Char(' ') + ids.join(QLatin1Char(','));
            }
            if (call.arguments.is_object() && call.arguments.contains("moveIndex")) {
                line += QLatin1Char(' ') + QString::number(call.arguments["moveIndex"].get<int>());
            }
            lines << line;
        }
        return lines;
    }
    [[nodiscard]] QString traceText() const { return trace().join(QStringLiteral("; ")); }
    [[nodiscard]] QStringList transitionEvents() const {
        QStringList events;
        for (const auto &transition : transitions) {
            // The suffixes have a fixed order, so a state that is both loading and failed reads
            // "Name:loading:error".
            events << transition.event +
                          (transition.isLoading ? QStringLiteral(":loading") : QString()) +
                          (transition.hasError ? QStringLiteral(":error") : QString());
        }
        return events;
    }
    // The "/music" calls of one method since the last clear.
    [[nodiscard]] std::vector<lirva::test::MusicChannelPeer::Call>
    callsOf(const QString &method) const {
        // Returns copies, which stay usable after clear().
        std::vector<lirva::test::MusicChannelPeer::Call> found;
        for (const auto &call : peer.calls()) {
            if (call.method == method) {
                found.push_back(call);
            }
        }
        return found;
    }
    // The view model of the last transition of `event`; fails the test
    // when there is none.
    [[nodiscard]] CurrentPlayViewModel lastDataOf(const QString &event) const {
        for (auto it = transitions.rbegin(); it != transitions.rend(); ++it) {
            // Searches from the newest back and passes over transitions without data, so the
            // answer may come from an earlier one than the very last.
            if (it->event == event && it->data) {
                return *it->data;
            }
        }
        // ADD_FAILURE does not stop the test, hence the default view model for the caller to go on
        // with.
        ADD_FAILURE() << "no transition of " << event.toStdString();
        return {};
    }
    void clear() {
        // Resets the peer's calls and the transitions; recents, sliderChanges and the records
        // inside the fakes keep adding up.
        peer.clearCalls();
        transitions.clear();
    }

    void expectInvariants() const {
        // Handlers must not have overlapped, and nothing may still be running. A command that
        // waits for its answer fails this, so run the clock far enough first.
        EXPECT_LE(bloc->maxRunningHandlers(), 1);
        EXPECT_EQ(bloc->runningHandlers(), 0);
        EXPECT_EQ(bloc->activeNativeTransportCommands(), 0);
        EXPECT_FALSE(bloc->isPlaybackCommandRunning());
    }

    // Declaration order matters: the scheduler and messengers come before the peer built on them,
    // and outlive it because members are destroyed in reverse.
    utils::VirtualScheduler scheduler;
    // The player service's log lines.
    lirva::test::RecordingLogger audioLog{QStringLiteral("serviceCommon")};
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    lirva::test::MusicChannelPeer peer{hostEnd, scheduler};
    CurrentPlayManager manager;
    FakePlaybackSongRules rules;
    FakePlaybackSettings settings;
    FakePlaybackArtists artists;
    std::unique_ptr<services::common::AudioService> audio;
    // Declared after the service, manager and fakes, so it is destroyed before the objects its
    // deps point at.
    std::unique_ptr<CurrentPlayBloc> bloc;
    std::vector<PlaybackTransition> transitions;
    QStringList recents;
    int sliderChanges = 0;
};

} // namespace lirva::app::playback::harness
