// Every listening filter, alone and together, as current play applies it to
// a candidate song: the real genre and year stores reached through the
// container, the rules of current play over them.
#include "app/base/di/service_container.h"
#include "app/playback/current_play_app_playback.h"
#include "app/playback/listening_filter/genres_store.h"
#include "app/playback/listening_filter/year_range_store.h"
#include "app/playback/listening_filter_checks.h"
#include "cache/feature_databases.h"
#include "tests/app/playback/listening_filter/listening_filter_songs.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace lirva::app::playback::listening_filter {
namespace {

using test::runTask;
using test_songs::filterSong;
using test_songs::SongFacts;

// Which filters one case turns on; a default-made value leaves them all off. The order of the
// members is part of the contract: kEveryFilter fills them by position, and the designated
// initialisers in the tables must follow it too.
struct Switches {
    bool genres = false;
    bool years = false;
    bool onlyNew = false;
    bool skipExplicit = false;
    bool skipCyrillic = false;
    bool artistDislike = false;
};

// One row of the first table, filled by position: test name, filters, song, verdict. allLoved
// comes last with a default, so a row that leaves it out is judged as a song from a mixed list.
struct RuleCase {
    const char *label;
    Switches on;
    SongFacts song;
    bool expected;
    // Every song of the list is liked.
    bool allLoved = false;
};

// Filled by position, so a new member in Switches needs one more true here. Without it the new
// filter would stay off in the everyFilter rows and nothing would complain.
const Switches kEveryFilter{true, true, true, true, true, true};

// "Rock" is switched off, 1990 to 2000 let through, the song "known" was
// heard, the artist "art-bad" is disliked.
struct ListeningFilterWorld {
    // Built bottom up, since each layer takes a reference to the one below: database, repository,
    // store. Both databases share one temporary folder, and both stores finish init() before a
    // test writes to them.
    ListeningFilterWorld() {
        genresDb = std::make_unique<cache::GenresDriftManager>(folder.path(), scheduler);
        settingsDb = std::make_unique<cache::SettingsDriftManager>(folder.path(), scheduler);
        genresRepository = std::make_unique<GenresRepository>(*genresDb, logger);
        yearsRepository = std::make_unique<YearRangeRepository>(*settingsDb, logger);
        genres = std::make_shared<GenresStore>(*genresRepository);
        years = std::make_shared<YearRangeStore>(*yearsRepository);
        runTask(genres->init());
        runTask(years->init());
    }
    // The body runs before the members are destroyed, so the databases close while the scheduler
    // and the folder still exist. The answer of the "settle" lookup is dropped; it is awaited so
    // that one more request has gone through the genres database before close.
    ~ListeningFilterWorld() {
        runTask(genresDb->containsKeyAsync(QStringLiteral("settle")));
        runTask(genresDb->close());
        runTask(settingsDb->close());
    }

    // Sets the stores, builds the rules over them and keeps them in `rules`, which is null until
    // this has run. The stores are registered even when their switch is off, so a filter that is
    // off is a real store without settings, not a missing one.
    void apply(const Switches &on) {
        if (on.genres) {
            // Both genres are added and then one is disabled, so the store holds one genre of each
            // kind: Rock keeps a song out, Pop lets it pass.
            runTask(genres->add({QStringLiteral("Rock"), QStringLiteral("Pop")}));
            runTask(genres->disable(QStringLiteral("Rock")));
        }
        if (on.years) {
            // Both end years belong to the range: 2000-12-31 still plays, while 1989-12-31 and
            // 2001-01-01 do not.
            runTask(years->update(YearRangeViewModel{1990, 2000}));
        }
        // The checks below are made from this container, so the two stores go in first, under the
        // filter interfaces that the rules know.
        container.registerSingleton<playback::SongGenreFilter>(genres);
        container.registerSingleton<playback::SongYearFilter>(years);
        playback::CurrentPlayListeningFilters filters;
        playback::currentPlayAddFilterChecks(container, filters);
        // The lambdas take a copy of `on`, because they live on inside the rules after this call
        // and its reference parameter have ended.
        filters.onlyNew = [on]() { return on.onlyNew; };
        filters.skipExplicit = [on]() { return on.skipExplicit; };
        filters.skipCyrillic = [on]() { return on.skipCyrillic; };
        // filterSong makes the ISRC from "US" and the id in upper case, so the id "known" becomes
        // USKNOWN and matches. The set is the same in every case; onlyNew decides whether it
        // counts.
        filters.knownIsrcKeys = []() { return QSet<QString>{QStringLiteral("USKNOWN")}; };
        // The condition is read as a whole before the "?": -1 needs both the switch and the id
        // "art-bad", and anything else gives 0, no opinion.
        filters.artistRating = [on](const QString &id) {
            return on.artistDislike && id == QStringLiteral("art-bad") ? -1 : 0;
        };
        // The filters are moved into the rules, so this has to be the last step; a callback set on
        // `filters` afterwards would not reach them.
        rules = std::make_unique<playback::CurrentPlayListeningRules>(std::move(filters));
    }

    // The order of the members matters because they are destroyed from the last to the first:
    // rules and container, then stores, repositories and databases, and at the end the logger,
    // scheduler and folder that the others use.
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
    std::unique_ptr<playback::CurrentPlayListeningRules> rules;
};

// GoogleTest makes a new fixture for each row, so a row starts with its own folder, empty
// databases and unset stores, and no genre or year setting leaks into the next.
class ListeningFilterRules : public ::testing::TestWithParam<RuleCase> {
protected:
    ListeningFilterWorld world;
};

TEST_P(ListeningFilterRules, ACandidatePlaysOnlyWhenEveryFilterLetsItThrough) {
    const RuleCase &c = GetParam();
    // Has to come before the first use of world.rules, which is a null pointer until then.
    world.apply(c.on);
    const apple::SongPtr song = filterSong(c.song);
    // allLoved is handed over as the row states it, so a row can judge a liked song as part of a
    // mixed list. The last argument says whether the song is the current one; here it is not.
    EXPECT_EQ(world.rules->canPlaySong(song, c.allLoved, false), c.expected);
    // A list of that one song: the queue's own filter agrees.
    const auto good = world.rules->goodSongs({song});
    // goodSongs takes no allLoved flag, so its verdict can be compared just when the one-song list
    // agrees with the row. In "likedIsNotNew" the song has rating 1 but the row says false, while
    // a list of that song alone is all liked, so the second check is left out.
    const bool loved = playback::CurrentPlayListeningRules::allLoved({song});
    if (loved == c.allLoved) {
        // The list holds one song, so its size is the verdict: 1 when it was kept, 0 when it was
        // dropped.
        EXPECT_EQ(good.size(), c.expected ? 1U : 0U);
    }
}

// Passes with every filter on: Pop is enabled, 1995 lies within 1990 to 2000, the title is Latin,
// and the defaults add the ISRC US1, the artist "art-1" and no rating. A row changes one or two
// facts of it, so a failure points at those facts.
const SongFacts kClean{.genres = {QStringLiteral("Pop")},
                       .released = QStringLiteral("1995-03-01"),
                       .name = QStringLiteral("Clean song")};

// Takes the facts by value and hands back the changed copy, so kClean stays as it is for the other
// rows.
SongFacts with(SongFacts facts, const std::function<void(SongFacts &)> &change) {
    change(facts);
    return facts;
}

// The function at the end turns the label into the test's name, so labels have to be unique within
// the table and made of letters and digits. The rows named everyFilter show that one failed check
// is enough to keep a song out while all the others pass.
INSTANTIATE_TEST_SUITE_P(
    Table, ListeningFilterRules,
    ::testing::Values(
        RuleCase{"noFilterLetsAnythingThrough",
                 {},
                 with(kClean,
                      [](SongFacts &s) {
                          // The song would fail the genre, year, explicit and only-new checks
                          // together. It must still play, which shows that each of these does
                          // nothing while its switch is off.
                          s.genres = {QStringLiteral("Rock")};
                          s.released = QStringLiteral("1960-01-01");
                          s.isExplicit = true;
                          s.id = QStringLiteral("known");
                      }),
                 true},
        RuleCase{"genreOff",
                 {.genres = true},
                 with(kClean, [](SongFacts &s) { s.genres = {QStringLiteral("Rock")}; }),
                 false},
        RuleCase{"genreOn", {.genres = true}, kClean, true},
        RuleCase{"primaryBesideGenreOff",
                 {.genres = true},
                 with(kClean,
                      [](SongFacts &s) {
                          // "Music" was not added to the store and comes first in the list. The
                          // song is kept out all the same, so one disabled genre anywhere in the
                          // list is enough.
                          s.genres = {QStringLiteral("Music"), QStringLiteral("Rock")};
                      }),
                 false},
        RuleCase{
            "noGenres", {.genres = true}, with(kClean, [](SongFacts &s) { s.genres = {}; }), true},
        RuleCase{"beforeTheYears",
                 {.years = true},
                 with(kClean, [](SongFacts &s) { s.released = QStringLiteral("1989-12-31"); }),
                 false},
        RuleCase{"lastYear",
                 {.years = true},
                 with(kClean, [](SongFacts &s) { s.released = QStringLiteral("2000-12-31"); }),
                 true},
        RuleCase{"afterTheYears",
                 {.years = true},
                 with(kClean, [](SongFacts &s) { s.released = QStringLiteral("2001-01-01"); }),
                 false},
        RuleCase{"noDate",
                 {.years = true},
                 with(kClean, [](SongFacts &s) { s.released.reset(); }),
                 true},
        RuleCase{"heardBefore",
                 {.onlyNew = true},
                 with(kClean, [](SongFacts &s) { s.id = QStringLiteral("known"); }),
                 false},
        RuleCase{"heardButEveryLiked",
                 {.onlyNew = true},
                 with(kClean,
                      [](SongFacts &s) {
                          // Heard before, but judged with allLoved true: in a list of liked songs
                          // the only-new rule gives way, or such a list would come out empty.
                          s.id = QStringLiteral("known");
                          s.rating = 1;
                      }),
                 true,
                 true},
        RuleCase{"likedIsNotNew",
                 {.onlyNew = true},
                 with(kClean, [](SongFacts &s) { s.rating = 1; }),
                 false},
        RuleCase{"newSong", {.onlyNew = true}, kClean, true},
        RuleCase{"explicit",
                 {.skipExplicit = true},
                 with(kClean, [](SongFacts &s) { s.isExplicit = true; }),
                 false},
        RuleCase{"cyrillicTitle",
                 {.skipCyrillic = true},
                 with(kClean, [](SongFacts &s) { s.name = QStringLiteral("Песня"); }),
                 false},
        RuleCase{"cyrillicButLiked",
                 {.skipCyrillic = true},
                 with(kClean,
                      [](SongFacts &s) {
                          // The same exception for the Cyrillic rule: the title alone would keep
                          // the song out, as in "cyrillicTitle", but a list of liked songs is
                          // played as it is.
                          s.name = QStringLiteral("Песня");
                          s.rating = 1;
                      }),
                 true,
                 true},
        RuleCase{"dislikedArtist",
                 {.artistDislike = true},
                 with(kClean, [](SongFacts &s) { s.artistId = QStringLiteral("art-bad"); }),
                 false},
        RuleCase{"dislikedSong", {}, with(kClean, [](SongFacts &s) { s.rating = -1; }), false},
        RuleCase{"everyFilterCleanSong", kEveryFilter, kClean, true},
        RuleCase{"everyFilterGenre", kEveryFilter,
                 with(kClean, [](SongFacts &s) { s.genres = {QStringLiteral("Rock")}; }), false},
        RuleCase{"everyFilterYear", kEveryFilter,
                 with(kClean, [](SongFacts &s) { s.released = QStringLiteral("2010-01-01"); }),
                 false},
        RuleCase{"everyFilterLovedStillYear", kEveryFilter,
                 with(kClean,
                      [](SongFacts &s) {
                          // allLoved lifts the only-new and Cyrillic rules but not the year range:
                          // 1970 lies before 1990, so the song is out although it is liked.
                          s.rating = 1;
                          s.released = QStringLiteral("1970-01-01");
                      }),
                 false, true},
        RuleCase{"everyFilterLovedStillGenre", kEveryFilter,
                 with(kClean,
                      [](SongFacts &s) {
                          // The known id alone would be forgiven in a liked list, so Rock is what
                          // decides here. The next row drops Rock, keeps the rest and expects the
                          // song to play.
                          s.rating = 1;
                          s.id = QStringLiteral("known");
                          s.genres = {QStringLiteral("Rock")};
                      }),
                 false, true},
        RuleCase{"everyFilterLovedKnownPasses", kEveryFilter,
                 with(kClean,
                      [](SongFacts &s) {
                          s.rating = 1;
                          s.id = QStringLiteral("known");
                      }),
                 true, true}),
    [](const auto &info) { return std::string(info.param.label); });

// A song changed after it was read (through its members, in place or
// anew) plays as its new members say, under every filter: each song is
// checked once before the change, as a queue's earlier check would.
struct ChangeCase {
    const char *label;
    SongFacts song;
    // Gets the very song the rules have already judged and edits it through its public members,
    // without telling the rules. That is the situation under test.
    std::function<void(apple::Song &)> change;
    // The verdicts before and after the change. They differ in every row, so a verdict remembered
    // from the first check would fail the row.
    bool before;
    bool after;
};

// The case's name in failure messages.
void PrintTo(const ChangeCase &c, std::ostream *out) {
    *out << c.label;
}

class ListeningFilterChangeTable : public ::testing::TestWithParam<ChangeCase> {
protected:
    ListeningFilterWorld fixture;
};

// Judges the song, changes it behind the same pointer and judges it again. The order matters:
// without the first round nothing could have been remembered about the song, and a stale answer
// would go unseen.
TEST_P(ListeningFilterChangeTable, ASongChangedAfterItWasReadFiltersAsItsNewMembersSay) {
    const ChangeCase &c = GetParam();
    fixture.apply(kEveryFilter);
    // One object serves both rounds. A new song after the change would come under another pointer
    // and hide a result remembered by pointer.
    const apple::SongPtr song = filterSong(c.song);
    // Beside a song not liked, so that the list is not all liked songs.
    const apple::SongPtr other =
        filterSong(with(kClean, [](SongFacts &f) { f.id = QStringLiteral("other"); }));
    // Asks the queue's filter anew at each call and looks for this pointer in the result. The two
    // songs can share their facts, so comparing the size of the list would not tell which one was
    // dropped.
    const auto kept = [&] {
        const auto good = fixture.rules->goodSongs({other, song});
        return std::find(good.begin(), good.end(), song) != good.end();
    };
    EXPECT_EQ(fixture.rules->canPlaySong(song, false, false), c.before);
    EXPECT_EQ(kept(), c.before);
    // Edits the object in place; the list that `kept` builds next holds the same pointer with new
    // contents.
    c.change(*song);
    EXPECT_EQ(fixture.rules->canPlaySong(song, false, false), c.after);
    EXPECT_EQ(kept(), c.after);
    // Asks the genre store directly, since the rules above could say no for another reason. The
    // expected value is worked out from the song as it is now: no attributes or no genre list
    // counts as good, and so does a list without "Rock".
    EXPECT_EQ(fixture.genres->isGood(*song),
              !song->attributes || !song->attributes->genreNames ||
                  !song->attributes->genreNames->contains(QStringLiteral("Rock")));
}

// Rows come in two kinds: a member set anew, and a member edited in place, where the string or
// list stays the same object. Some rows rest on exact text: " usknown " still matches USKNOWN
// despite its spaces and small letters, and putting N at index 2 turns USKNOWN into USNNOWN, which
// is not in the known set.
INSTANTIATE_TEST_SUITE_P(
    Table, ListeningFilterChangeTable,
    ::testing::Values(
        ChangeCase{"genreSetOff", kClean,
                   [](apple::Song &s) { s.attributes->genreNames = QStringList{QStringLiteral("Rock")}; }, true,
                   false},
        ChangeCase{"genreAddedInPlace", kClean,
                   [](apple::Song &s) { s.attributes->genreNames->append(QStringLiteral("Rock")); },
                   true, false},
        ChangeCase{"genreSwitchedInPlace",
                   with(kClean, [](SongFacts &f) { f.genres = {QStringLiteral("Rock")}; }),
                   [](apple::Song &s) { (*s.attributes->genreNames)[0] = QStringLiteral("Pop"); },
                   false, true},
        ChangeCase{"fifthGenreOff",
                   with(kClean,
                        [](SongFacts &f) {
                            // Four allowed genres to begin with, so that the appended Rock is the
                            // fifth: the check has to read the list to its end, however long it
                            // is.
                            f.genres = {QStringLiteral("Pop"), QStringLiteral("Jazz"),
                                        QStringLiteral("Soul"), QStringLiteral("Funk")};
                        }),
                   [](apple::Song &s) { s.attributes->genreNames->append(QStringLiteral("Rock")); },
                   true, false},
        ChangeCase{"releasedLater", kClean,
                   [](apple::Song &s) { s.attributes->releaseDate = QStringLiteral("2010-01-01"); },
                   true, false},
        ChangeCase{"releaseDateMadeInPlace",
                   with(kClean, [](SongFacts &f) { f.released = QStringLiteral("2010-01-01"); }),
                   [](apple::Song &s) {
                       // Overwrites the first four characters, so 2010-01-01 becomes 1995-01-01,
                       // which is within the range. The length of the text stays the same, so a
                       // comparison of lengths would miss the change.
                       s.attributes->releaseDate->replace(0, 4, QStringLiteral("1995"));
                   },
                   false, true},
        ChangeCase{"explicitNow", kClean,
                   [](apple::Song &s) { s.attributes->contentRating = QStringLiteral("explicit"); },
                   true, false},
        ChangeCase{"titledInCyrillicInPlace", kClean,
                   [](apple::Song &s) { (*s.attributes->name)[0] = QChar(0x0416); }, true, false},
        ChangeCase{"titleNoLongerCyrillic",
                   with(kClean, [](SongFacts &f) { f.name = QStringLiteral("Песня"); }),
                   [](apple::Song &s) { s.attributes->name = QStringLiteral("Song"); }, false, true},
        ChangeCase{"dislikedNow", kClean, [](apple::Song &s) { s.attributes->rating = -1; }, true,
                   false},
        ChangeCase{"likedSoNotNew", kClean, [](apple::Song &s) { s.attributes->rating = 1; },
                   true, false},
        ChangeCase{"isrcOfAKnownSong", kClean,
                   [](apple::Song &s) { s.attributes->isrc = QStringLiteral(" usknown "); }, true,
                   false},
        ChangeCase{"isrcNoLongerKnown",
                   with(kClean, [](SongFacts &f) { f.id = QStringLiteral("known"); }),
                   [](apple::Song &s) { (*s.attributes->isrc)[2] = QLatin1Char('N'); }, false,
                   true},
        ChangeCase{"durationGone", kClean,
                   [](apple::Song &s) { s.attributes->durationInMillis.reset(); }, true, false},
        ChangeCase{"playParametersGone", kClean,
                   [](apple::Song &s) { s.attributes->playParams.reset(); }, true, false},
        ChangeCase{"attributesGone", kClean, [](apple::Song &s) { s.attributes.reset(); }, true,
                   false},
        ChangeCase{"attributesMadeAnew", kClean,
                   [](apple::Song &s) {
                       // emplace() throws away the old attributes and starts with empty ones.
                       // Duration and play parameters are filled in again because a song without
                       // either does not play, as "durationGone" and "playParametersGone" show;
                       // with them present, Rock is what keeps it out.
                       s.attributes.emplace();
                       s.attributes->durationInMillis = 1000;
                       s.attributes->playParams.emplace();
                       s.attributes->genreNames = QStringList{QStringLiteral("Rock")};
                   },
                   true, false},
        ChangeCase{"attributesOfAnotherSong", kClean,
                   [](apple::Song &s) {
                       // The whole attributes block comes from another song, while the id and the
                       // song object stay. A check that went by the id would still see the old Pop
                       // song.
                       s.attributes = filterSong(with(kClean, [](SongFacts &f) {
                                          f.genres = {QStringLiteral("Rock")};
                                      }))->attributes;
                   },
                   true, false},
        ChangeCase{"filledFromAnotherSong",
                   with(kClean, [](SongFacts &f) { f.genres = {QStringLiteral("Rock")}; }),
                   [](apple::Song &s) { s.fillFrom(*filterSong(kClean)); }, false, true},
        ChangeCase{"idGone", kClean, [](apple::Song &s) { s.id.reset(); }, true, false}),
    [](const auto &info) { return std::string(info.param.label); });

// The order of a queue played from a chosen song: songs the genre or year
// filter keeps out go to the end, after the ones that may play.
TEST(ListeningFilterQueue, FilteredSongsGoBehindThePlayableOnes) {
    QTemporaryDir folder;
    utils::VirtualScheduler scheduler;
    test::RecordingLogger logger;
    cache::GenresDriftManager genresDb(folder.path(), scheduler);
    cache::SettingsDriftManager settingsDb(folder.path(), scheduler);
    GenresRepository genresRepository(genresDb, logger);
    YearRangeRepository yearsRepository(settingsDb, logger);
    auto genres = std::make_shared<GenresStore>(genresRepository);
    auto years = std::make_shared<YearRangeStore>(yearsRepository);
    // The genre is added before it is disabled, as in the world above.
    runTask(genres->add({QStringLiteral("Rock")}));
    runTask(genres->disable(QStringLiteral("Rock")));
    // No first year, so the range is open downwards: 1999 passes and 2005 does not.
    runTask(years->update(YearRangeViewModel{std::nullopt, 2000}));
    base::di::ServiceContainer container;
    container.registerSingleton<playback::SongGenreFilter>(genres);
    container.registerSingleton<playback::SongYearFilter>(years);
    // Beyond the two store checks this test sets no callbacks of its own, so genre and year alone
    // tell these songs apart.
    playback::CurrentPlayListeningFilters filters;
    playback::currentPlayAddFilterChecks(container, filters);
    playback::CurrentPlayListeningRules rules(std::move(filters));

    // "a" is within the years, "b" is Rock, "c" is too new, and "d" has neither genres nor a date
    // and so passes both filters. Good and bad songs alternate in part, so sorting has to move "d"
    // past two others.
    const std::vector<apple::SongPtr> songs{
        filterSong({.id = QStringLiteral("a"), .released = QStringLiteral("1999-01-01")}),
        filterSong({.id = QStringLiteral("b"), .genres = {QStringLiteral("Rock")}}),
        filterSong({.id = QStringLiteral("c"), .released = QStringLiteral("2005-01-01")}),
        filterSong({.id = QStringLiteral("d")})};
    // The second argument is the song the user chose. Both groups keep their order from the list:
    // a, d can play and b, c cannot.
    const auto sorted = runTask(rules.sortSongsAudioAsync(songs, songs[0]));
    QStringList ids;
    for (const auto &song : sorted) {
        ids << song->id.value_or(QString());
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("b"),
                                QStringLiteral("c")}));
    // goodSongs drops the songs that sorting merely moves to the end, so the same input gives a, d
    // and nothing more.
    QStringList good;
    for (const auto &song : rules.goodSongs(songs)) {
        good << song->id.value_or(QString());
    }
    EXPECT_EQ(good, (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
    // The databases are locals here, without the world's destructor, so they are closed by hand
    // while the scheduler and folder still exist. A failed EXPECT does not leave the test, so
    // these lines run then too.
    runTask(genresDb.containsKeyAsync(QStringLiteral("settle")));
    runTask(genresDb.close());
    runTask(settingsDb.close());
}

} // namespace
} // namespace lirva::app::playback::listening_filter
