// A station on the real host dispatcher and the simulated player, with the
// app's current-play bloc and its listening rules over the real genre and
// year stores: songs the filters keep out are moved past at once. The test
// stands in for the station's song generator, which turns the station's
// entry into its first song and keeps one song queued ahead.
#include "app/base/di/service_container.h"
#include "app/playback/current_play_app_playback.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_manager.h"
#include "app/playback/listening_filter/genres_store.h"
#include "app/playback/listening_filter/year_range_store.h"
#include "app/playback/listening_filter_checks.h"
#include "app/services/common/audio_service.h"
#include "cache/feature_databases.h"
#include "host/platform/music_item.h"
#include "host/platform/music_player.h"
#include "host/platform/simulated_music_player.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/playback/listening_filter/listening_filter_songs.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::playback::listening_filter {
namespace {

namespace platform = host::platform;
using playback::CurrentPlayBloc;
using test::runTask;
using test_songs::filterSong;
using test_songs::SongFacts;

// Each change of the player's queue calls feedStation, which plays the generator. run() moves
// virtual time on and records what was current, and the tests compare `heard` and `currentMs` with
// what the filters should have let through.
class ListeningFilterStation : public ::testing::Test {
protected:
    // Wires everything up in the order of dependence: stores, rules, bloc, audio service, feeder.
    // The audio service is made in the initialiser list from hostEnd and scheduler, which
    // therefore have to be declared before it.
    ListeningFilterStation()
        : audio(hostEnd.appEnd, scheduler, utils::LoggerDi::logger(QStringLiteral("filterStation")),
                {}) {
        genresDb = std::make_unique<cache::GenresDriftManager>(folder.path(), scheduler);
        settingsDb = std::make_unique<cache::SettingsDriftManager>(folder.path(), scheduler);
        genresRepository = std::make_unique<GenresRepository>(*genresDb, logger);
        yearsRepository = std::make_unique<YearRangeRepository>(*settingsDb, logger);
        genres = std::make_shared<GenresStore>(*genresRepository);
        years = std::make_shared<YearRangeStore>(*yearsRepository);
        container.registerSingleton<playback::SongGenreFilter>(genres);
        container.registerSingleton<playback::SongYearFilter>(years);
        playback::CurrentPlayListeningFilters filters;
        playback::currentPlayAddFilterChecks(container, filters);
        rules = std::make_shared<playback::CurrentPlayListeningRules>(std::move(filters));

        // The bloc gets plain pointers to members of this fixture, so it has to be gone before
        // they are; the destructor resets it by hand.
        playback::CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        deps.audio = &audio;
        deps.manager = &manager;
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        deps.playback.songs = rules.get();
        auto &hooks = deps.continuity;
        // Answers from the test's own catalogue in place of a server. An unknown id throws, so a
        // wrong id shows up as an error and not as a null song.
        hooks.refreshSong = [this](apple::SongPtr song) -> QCoro::Task<apple::SongPtr> {
            const QString id = song && song->id ? *song->id : QString();
            if (!catalogue.contains(id)) {
                throw std::runtime_error("unknown song " + id.toStdString());
            }
            co_return catalogue.value(id);
        };
        hooks.knownIsrcKeys = []() { return QSet<QString>(); };
        // The hook holds its own share of the rules, so they live as long as the bloc can call it.
        std::shared_ptr<playback::CurrentPlayListeningRules> shared = rules;
        hooks.canPlaySong = [shared](const apple::SongPtr &song, bool allLoved, bool current) {
            return shared->canPlaySong(song, allLoved, current);
        };
        hooks.allLoved = &playback::CurrentPlayListeningRules::allLoved;
        bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), true);
        // The audio service is linked to the bloc before it starts to listen, so that its first
        // events already have a receiver.
        audio.setPlaybackLink(bloc.get());
        audio.listen();
        // The connection is kept so that the destructor can cut it before the player's queue
        // changes for the last time.
        feeder = QObject::connect(&hostEnd.player, &platform::MusicPlayer::queueChanged,
                                  &hostEnd.player, [this]() { feedStation(); });
        pump();
    }

    // The order matters. The feeder goes first, so that the teardown cannot queue more songs. The
    // bloc's close is started and then pumped, because its work runs on the scheduler. The audio
    // service's link is cleared before the bloc is destroyed, or it would point at freed memory.
    // The databases close last.
    ~ListeningFilterStation() override {
        QObject::disconnect(feeder);
        audio.dispose();
        hostEnd.player.releaseHungCalls();
        auto closing = bloc->closeAsync();
        pump();
        audio.setPlaybackLink(nullptr);
        bloc.reset();
        hostEnd.disconnect();
        pump();
        runTask(genresDb->containsKeyAsync(QStringLiteral("settle")));
        runTask(genresDb->close());
        runTask(settingsDb->close());
    }

    // Work that runs can leave new work behind, so one pass may not be enough. The fixed number of
    // rounds also ends when work keeps posting itself.
    void pump() {
        for (int round = 0; round < 16; ++round) {
            scheduler.runPending();
        }
    }

    // Virtual time in 10 ms steps, noting how long each song is current.
    void run(qint64 ms) {
        // The song current at the end of a step is credited with the whole 10 ms, so times are
        // exact to about one step. The station's own entry is not counted, as it is no song.
        for (qint64 step = 0; step < ms; step += 10) {
            scheduler.advance(10);
            pump();
            noteCurrent();
            const auto entry = hostEnd.player.currentEntry();
            const QString id = entry ? entry->itemId().value_or(QString()) : QString();
            if (!id.isEmpty() && id != stationId) {
                currentMs[id] += 10;
            }
        }
    }

    // A song of twenty seconds in the host's catalogue and in the app's.
    void addSong(SongFacts facts) {
        // The facts were taken by value, so the title can be replaced by one made from the id.
        facts.name = QStringLiteral("Song ") + facts.id;
        platform::Song song;
        song.id = facts.id;
        song.title = facts.name;
        song.artistName = QStringLiteral("Artist");
        song.albumTitle = QStringLiteral("Album");
        // The same rule as in filterSong, so the host's song and the app's song carry the same
        // ISRC.
        song.isrc = QStringLiteral("US") + facts.id.toUpper();
        // The app's copy says 180 seconds; the host's twenty are what the tests' times are based
        // on.
        song.durationSeconds = 20.0;
        hostEnd.catalog.addSong(song);
        hostSongs.insert(facts.id, song);
        catalogue.insert(facts.id, filterSong(facts));
        // The station offers songs in the order in which they were added.
        stationSongs << facts.id;
    }

    // With r0, r1 and r2 to offer, the first call appends r0, makes it current and appends r1
    // behind it. When r1 becomes current it is the last entry, so r2 follows.
    void feedStation() {
        auto &player = hostEnd.player;
        noteCurrent();
        const auto entries = player.entries();
        // Appending and moving the current entry can themselves report a changed queue, which
        // would call this again halfway; `feeding` stops that. A queue that does not begin with
        // the station's entry is left alone.
        if (feeding || stationId.isEmpty() || entries.isEmpty() ||
            entries.front().itemId() != stationId) {
            return;
        }
        feeding = true;
        const auto current = player.currentEntry();
        if (current && current->itemId() == stationId && offered < stationSongs.size()) {
            player.appendEntry(hostSongs.value(stationSongs[offered++]));
            player.setCurrentEntry(player.entries().back().id);
        }
        // Read again, because the block above may just have made another entry current.
        const auto now = player.currentEntry();
        if (now && now->id == player.entries().back().id && now->itemId() != stationId &&
            offered < stationSongs.size()) {
            player.appendEntry(hostSongs.value(stationSongs[offered++]));
        }
        feeding = false;
    }

    // Called after each step and from feedStation, so repeats of the same song in a row are
    // dropped. Songs that are soon skipped are noted too.
    void noteCurrent() {
        const auto entry = hostEnd.player.currentEntry();
        const QString id = entry ? entry->itemId().value_or(QString()) : QString();
        if (!id.isEmpty() && id != stationId && (heard.isEmpty() || heard.back() != id)) {
            heard << id;
        }
    }

    // The station has to be in the host's catalogue before the event asks for it. The event is
    // merely added here; run() then drives the work.
    void startStation() {
        platform::Station station;
        station.id = stationId;
        station.name = QStringLiteral("Radio");
        hostEnd.catalog.addStation(station);
        auto event = std::make_shared<playback::PlayStationCurrentPlayEvent>();
        event->stationId = stationId;
        event->storefront = QStringLiteral("us");
        event->title = QStringLiteral("Radio");
        bloc->add(event);
    }

    QTemporaryDir folder;
    utils::VirtualScheduler scheduler;
    test::RecordingLogger logger;
    std::unique_ptr<cache::GenresDriftManager> genresDb;
    std::unique_ptr<cache::SettingsDriftManager> settingsDb;
    std::unique_ptr<GenresRepository> genresRepository;
    std::unique_ptr<YearRangeRepository> yearsRepository;
    std::shared_ptr<GenresStore> genres;
    std::shared_ptr<YearRangeStore> years;
    base::di::ServiceContainer container;
    std::shared_ptr<playback::CurrentPlayListeningRules> rules;

    playback::CurrentPlayManager manager;
    host_fixture::CurrentPlayHostEnd hostEnd{scheduler};
    services::common::AudioService audio;
    std::unique_ptr<CurrentPlayBloc> bloc;
    QHash<QString, apple::SongPtr> catalogue;
    QHash<QString, platform::Song> hostSongs;

    QString stationId = QStringLiteral("st-filter");
    QStringList stationSongs;
    // Index of the next song to offer; it does not go back, so a song is offered once.
    int offered = 0;
    bool feeding = false;
    QMetaObject::Connection feeder;
    QStringList heard;
    QHash<QString, qint64> currentMs;
};

TEST_F(ListeningFilterStation, SongsOfAGenreSwitchedOffOrOutsideTheYearsArePassedAtOnce) {
    runTask(genres->add({QStringLiteral("Pop"), QStringLiteral("Metal")}));
    runTask(genres->disable(QStringLiteral("Metal")));
    // No last year, so just songs from before 1990 are out.
    runTask(years->update(YearRangeViewModel{1990, std::nullopt}));
    addSong({.id = QStringLiteral("r0"),
             .genres = {QStringLiteral("Pop")},
             .released = QStringLiteral("2001-01-01")});
    addSong({.id = QStringLiteral("r1"),
             .genres = {QStringLiteral("Music"), QStringLiteral("Metal")},
             .released = QStringLiteral("2001-01-01")});
    addSong({.id = QStringLiteral("r2"),
             .genres = {QStringLiteral("Pop")},
             .released = QStringLiteral("1975-06-01")});
    addSong({.id = QStringLiteral("r3"),
             .genres = {QStringLiteral("Pop")},
             .released = QStringLiteral("1990-01-01")});
    addSong({.id = QStringLiteral("r4"), .genres = {QStringLiteral("Pop")}});

    startStation();
    // Three songs of twenty seconds and two short skips need a little over sixty, so 80 seconds
    // are enough for all five.
    run(80'000);

    // r1 fails by its second genre and r2 by its year. r3 is dated on the first day of the range
    // and r4 has no date, so both stay.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"),
                                  QStringLiteral("r3"), QStringLiteral("r4")}));
    // The kept-out songs are current only until the automatic skip, the
    // others play to their end (twenty seconds).
    EXPECT_LT(currentMs.value(QStringLiteral("r1")), 1'000);
    EXPECT_LT(currentMs.value(QStringLiteral("r2")), 1'000);
    // One second less than the full length leaves room for the time that starting and changing
    // songs takes.
    EXPECT_GE(currentMs.value(QStringLiteral("r0")), 19'000);
    EXPECT_GE(currentMs.value(QStringLiteral("r3")), 19'000);
    // One automatic skip each for r1 and r2; the changes at the end of a song do not count as such
    // an event.
    EXPECT_EQ(bloc->handledCount(QStringLiteral("ForwardCurrentPlayEvent")), 2);
    EXPECT_EQ(bloc->state().error(), nullptr);
    // At most one handler at a time: the skips must not overlap with the handling of other events.
    EXPECT_LE(bloc->maxRunningHandlers(), 1);
}

TEST_F(ListeningFilterStation, AGenreSwitchedOffWhileItsSongPlaysIsPassedAtTheNextSong) {
    runTask(genres->add({QStringLiteral("Pop"), QStringLiteral("Jazz")}));
    addSong({.id = QStringLiteral("j0"), .genres = {QStringLiteral("Jazz")}});
    addSong({.id = QStringLiteral("j1"), .genres = {QStringLiteral("Jazz")}});
    addSong({.id = QStringLiteral("p2"), .genres = {QStringLiteral("Pop")}});

    startStation();
    // After five seconds j0 is playing and j1 is already queued behind it, since the feeder keeps
    // one song ahead. So j1 entered the queue while Jazz was still allowed.
    run(5'000);
    // The user switches jazz off in the filter screen while j0 plays.
    runTask(genres->disable(QStringLiteral("Jazz")));
    // Long enough for the rest of j0, the skip of j1 and the whole of p2.
    run(60'000);

    EXPECT_EQ(heard,
              (QStringList{QStringLiteral("j0"), QStringLiteral("j1"), QStringLiteral("p2")}));
    // j0 plays to its end although its genre is now off; the new setting is applied when j1
    // becomes current, which gives the single skip counted below.
    EXPECT_GE(currentMs.value(QStringLiteral("j0")), 19'000);
    EXPECT_LT(currentMs.value(QStringLiteral("j1")), 1'000);
    EXPECT_EQ(bloc->handledCount(QStringLiteral("ForwardCurrentPlayEvent")), 1);
}

} // namespace
} // namespace lirva::app::playback::listening_filter
