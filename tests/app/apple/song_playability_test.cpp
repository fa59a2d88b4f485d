/*
 * Checks why a song may not be played and whether it counts as heard before. The first table
 * builds a song, asks playability under a chosen set of rules and compares the complete set of
 * reasons, then requires isPlayable to agree with it. Without filters only the song's own state
 * counts; with them, ratings, language, genre, year and the only-new check are added. The second
 * table asks KnownSongs about an ISRC in three ways, as raw text, by its key and through a Song,
 * which must give the same answer.
 */
#include "apple_test_support.h"

#include "app/apple/common/isrc_key.h"
#include "app/apple/song/known_songs.h"
#include "app/apple/song/song_playability.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <vector>

namespace lirva::app::apple {
namespace {

using test::appleSong;
using test::AppleSongDef;

// Filters that block songs by id, and artists by their rating.
class PlayabilityFilters final : public ListeningFilters {
public:
    // Ratings are -1 for disliked, 1 for liked and 0 for neither, which is also the answer for an
    // artist these tests do not name.
    int artistRating(const QString &artistId) const override {
        return artistId == QStringLiteral("artist-disliked") ? -1
               : artistId == QStringLiteral("artist-liked")  ? 1
                                                             : 0;
    }
    // The language, genre and year checks look at the song's id alone, so a case picks the filter
    // it fails by naming its song "cyrillic", "jazz" or "1999".
    bool languageAllows(const Song &song) const override {
        return song.id != QStringLiteral("cyrillic");
    }
    bool genresAllow(const Song &song) const override { return song.id != QStringLiteral("jazz"); }
    bool yearAllows(const Song &song) const override { return song.id != QStringLiteral("1999"); }
    bool onlyNew() const override { return onlyNewOn; }

    // The test body sets this from the case; it is the one part of the filters that varies between
    // cases.
    bool onlyNewOn = false;
};

enum class Under {
    // No listening filters: what a tap refuses and a row greys.
    songAlone,
    // The three values from here on all pass the filters and the known songs; the last two also
    // raise one flag each, allLoved or currentPlay.
    filters,
    filtersAllLoved,
    filtersCurrentPlay,
};

struct PlayabilityCase {
    const char *name;
    // A function and not a finished song, because the table is built before the tests run. Each
    // call makes a new song, so a change made for one case cannot reach another.
    std::function<SongPtr()> song;
    Under under;
    // Has an effect only together with filters, since a songAlone case never hands the filters to
    // the rules.
    bool onlyNew;
    // An empty list means that the song is playable.
    std::vector<SongPlayBlock> expected;
};

// The case's name in failure messages.
void PrintTo(const PlayabilityCase &c, std::ostream *out) {
    *out << c.name;
}

class SongPlayabilityTable : public ::testing::TestWithParam<PlayabilityCase> {};

// The baseline that passes under both songAlone and filters. Its ISRC differs from the one heard
// before, so it passes the only-new check as well.
SongPtr playabilityPlain() {
    return appleSong({QStringLiteral("a"), QStringLiteral("US0001")});
}

// Applies one change to a fresh plain song, so that a blocked case can be put down to that change.
SongPtr playabilityWith(const std::function<void(Song &)> &change) {
    SongPtr song = playabilityPlain();
    change(*song);
    return song;
}

TEST_P(SongPlayabilityTable, AnswersWithEveryReason) {
    const PlayabilityCase &c = GetParam();
    PlayabilityFilters filters;
    filters.onlyNewOn = c.onlyNew;
    // The rules below hold pointers to filters and known, so both have to live until the last
    // check. setRecents returns the number of entries it skipped; anything but 0 would leave the
    // heard cases with nothing to match.
    KnownSongs known;
    // Heard before: this recording, written as the backend sends it.
    ASSERT_EQ(known.setRecents({QStringLiteral(" gb0009 ")}), 0);
    SongPlayRules rules;
    // For songAlone the rules stay as constructed, with no filters and no known songs, which the
    // call without arguments further down must match.
    if (c.under != Under::songAlone) {
        rules.filters = &filters;
        rules.known = &known;
        rules.allLoved = c.under == Under::filtersAllLoved;
        rules.currentPlay = c.under == Under::filtersCurrentPlay;
    }
    // The expected answer is built with the same add that collects reasons, so the comparison
    // covers missing reasons as well as surplus ones.
    SongPlayability expected;
    for (const SongPlayBlock block : c.expected) {
        expected.add(block);
    }
    const SongPtr song = c.song();
    EXPECT_EQ(song->playability(rules), expected);
    // The short answer must be true exactly when there are no reasons, so the two methods cannot
    // drift apart.
    EXPECT_EQ(song->isPlayable(rules), c.expected.empty());
    if (c.under == Under::songAlone) {
        EXPECT_EQ(song->isPlayable(), c.expected.empty());
    }
}

const auto kUnavailable = SongPlayBlock::unavailable;
const auto kElsewhere = SongPlayBlock::elsewhere;
const auto kIncomplete = SongPlayBlock::incomplete;
const auto kFiltered = SongPlayBlock::filtered;

// A row gives name, song, rules, only-new switch and expected reasons. The name ends up in the
// test's own name, so it must be unique and hold only letters, digits and underscores. A song
// without attributes is incomplete on its own and is filtered too once filters apply, although its
// id passes them.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongPlayabilityTable,
    ::testing::Values(
        PlayabilityCase{"Complete", &playabilityPlain, Under::songAlone, false, {}},
        PlayabilityCase{
            "LoadedAndComplete",
            [] { return playabilityWith([](Song &s) { s.loadedIsrc = LoadedState::loaded; }); },
            Under::songAlone,
            false,
            {}},
        PlayabilityCase{"Unavailable",
                        [] {
                            return playabilityWith(
                                [](Song &s) { s.loadedIsrc = LoadedState::unavailable; });
                        },
                        Under::songAlone,
                        false,
                        {kUnavailable}},
        PlayabilityCase{"OtherStorefront",
                        [] {
                            // The values are positional: id, ISRC, rating, artist id, storefront.
                            // The empty ones are needed to reach the fifth, which differs here
                            // from the user's storefront.
                            return appleSong({QStringLiteral("a"), std::nullopt, std::nullopt,
                                              std::nullopt, QStringLiteral("gb")});
                        },
                        Under::songAlone,
                        false,
                        {kElsewhere}},
        PlayabilityCase{
            "NoStorefrontAsked",
            [] { return playabilityWith([](Song &s) { s.currentStoreFront.reset(); }); },
            Under::songAlone,
            false,
            {kElsewhere}},
        PlayabilityCase{"NoUserStorefront",
                        [] { return playabilityWith([](Song &s) { s.userStoreFront.reset(); }); },
                        Under::songAlone,
                        false,
                        {kElsewhere}},
        PlayabilityCase{"NoId",
                        [] { return playabilityWith([](Song &s) { s.id.reset(); }); },
                        Under::songAlone,
                        false,
                        {kElsewhere}},
        PlayabilityCase{"NoAttributes",
                        [] { return playabilityWith([](Song &s) { s.attributes.reset(); }); },
                        Under::songAlone,
                        false,
                        {kIncomplete}},
        PlayabilityCase{
            "NoDuration",
            [] { return playabilityWith([](Song &s) { s.attributes->durationInMillis.reset(); }); },
            Under::songAlone,
            false,
            {kIncomplete}},
        PlayabilityCase{
            "NoPlayParameters",
            [] { return playabilityWith([](Song &s) { s.attributes->playParams.reset(); }); },
            Under::songAlone,
            false,
            {kIncomplete}},
        PlayabilityCase{"UnavailableElsewhereAndIncomplete",
                        [] {
                            // Three defects at once must give three reasons, so the check may not
                            // stop at the first one it finds.
                            return playabilityWith([](Song &s) {
                                s.loadedIsrc = LoadedState::unavailable;
                                s.currentStoreFront = QStringLiteral("gb");
                                s.attributes->playParams.reset();
                            });
                        },
                        Under::songAlone,
                        false,
                        {kUnavailable, kElsewhere, kIncomplete}},
        // Ratings are listening filters: a tap plays a disliked song.
        PlayabilityCase{"DislikedSongAlone",
                        [] {
                            return appleSong({QStringLiteral("a"), std::nullopt, -1});
                        },
                        Under::songAlone,
                        false,
                        {}},
        PlayabilityCase{"PassesTheFilters", &playabilityPlain, Under::filters, false, {}},
        PlayabilityCase{"Disliked",
                        [] {
                            // The same song as in DislikedSongAlone; the rating of -1 blocks it
                            // only because filters are now in the rules.
                            return appleSong({QStringLiteral("a"), std::nullopt, -1});
                        },
                        Under::filters,
                        false,
                        {kFiltered}},
        PlayabilityCase{"Liked",
                        [] {
                            // A like does no harm while only-new is off; LikedCountsAsHeard below
                            // shows the opposite with it on.
                            return appleSong({QStringLiteral("a"), std::nullopt, 1});
                        },
                        Under::filters,
                        false,
                        {}},
        PlayabilityCase{"ArtistDisliked",
                        [] {
                            // The song itself has no rating here, so the block comes from the
                            // artist's -1 alone.
                            return appleSong({QStringLiteral("a"), std::nullopt, std::nullopt,
                                              QStringLiteral("artist-disliked")});
                        },
                        Under::filters,
                        false,
                        {kFiltered}},
        PlayabilityCase{"ArtistLiked",
                        [] {
                            return appleSong({QStringLiteral("a"), std::nullopt, std::nullopt,
                                              QStringLiteral("artist-liked")});
                        },
                        Under::filters,
                        false,
                        {}},
        PlayabilityCase{"Language",
                        [] { return appleSong({QStringLiteral("cyrillic")}); },
                        Under::filters,
                        false,
                        {kFiltered}},
        PlayabilityCase{"Genre",
                        [] { return appleSong({QStringLiteral("jazz")}); },
                        Under::filters,
                        false,
                        {kFiltered}},
        PlayabilityCase{"ReleaseYear",
                        [] { return appleSong({QStringLiteral("1999")}); },
                        Under::filters,
                        false,
                        {kFiltered}},
        PlayabilityCase{"FilteredWithoutAttributes",
                        [] { return playabilityWith([](Song &s) { s.attributes.reset(); }); },
                        Under::filters,
                        false,
                        {kIncomplete, kFiltered}},
        PlayabilityCase{"FilteredAndElsewhere",
                        [] {
                            // The id fails the genre filter and the storefront is foreign, so a
                            // reason from the song and one from the filters are reported side by
                            // side.
                            return appleSong({QStringLiteral("jazz"), std::nullopt, std::nullopt,
                                              std::nullopt, QStringLiteral("gb")});
                        },
                        Under::filters,
                        false,
                        {kElsewhere, kFiltered}},
        PlayabilityCase{"HeardWithOnlyNewOff",
                        [] {
                            // The recording is among the recents, but that is of no interest until
                            // only-new is switched on.
                            return appleSong({QStringLiteral("a"), QStringLiteral("GB0009")});
                        },
                        Under::filters,
                        false,
                        {}},
        PlayabilityCase{"HeardWithOnlyNew",
                        [] {
                            // The recents were given as " gb0009 " with spaces; the match works
                            // because both sides are reduced to the same key.
                            return appleSong({QStringLiteral("a"), QStringLiteral("gb0009")});
                        },
                        Under::filters,
                        true,
                        {kFiltered}},
        PlayabilityCase{"HeardInAListOfLikedSongs",
                        [] {
                            // In a list where every song is liked, only-new would leave nothing to
                            // play, so allLoved lifts that check.
                            return appleSong({QStringLiteral("a"), QStringLiteral("GB0009")});
                        },
                        Under::filtersAllLoved,
                        true,
                        {}},
        PlayabilityCase{"HeardAndPlayingNow",
                        [] {
                            // The song being played may itself be in the recents; currentPlay
                            // keeps it from being blocked for that.
                            return appleSong({QStringLiteral("a"), QStringLiteral("GB0009")});
                        },
                        Under::filtersCurrentPlay,
                        true,
                        {}},
        PlayabilityCase{"LikedCountsAsHeard",
                        [] {
                            // US0002 is not in the recents, so the rating of 1 is what makes the
                            // song count as heard.
                            return appleSong({QStringLiteral("a"), QStringLiteral("US0002"), 1});
                        },
                        Under::filters,
                        true,
                        {kFiltered}},
        PlayabilityCase{"NewWithOnlyNew", &playabilityPlain, Under::filters, true, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The only-new check asks the known songs for a song's ISRC as it stands; it
// must answer as for the ISRC's key.
struct KnownIsrcCase {
    const char *name;
    // Empty stands for a song that has no ISRC, which is a case of its own beside blank text.
    std::optional<QString> isrc;
    bool known;
};

class KnownSongsIsrcTest : public ::testing::TestWithParam<KnownIsrcCase> {};

TEST_P(KnownSongsIsrcTest, AnswersAsForTheIsrcsKey) {
    // Besides two ordinary codes, the set gets one with letters beyond ASCII and one of 36
    // characters, so the lookup cannot rely on plain ASCII or on the usual length of 12.
    KnownSongs known;
    (void)known.setRecents({QStringLiteral("GBAYE0000351"), QStringLiteral("USX9P1234567"),
                            QStringLiteral("DEÄÖ00000001"),
                            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")});
    const KnownIsrcCase &c = GetParam();
    EXPECT_EQ(known.containsIsrc(c.isrc), c.known);
    const std::optional<QString> key = isrcKey(c.isrc);
    // An ISRC without a key, blank or absent, is never known; contains is then not asked at all.
    EXPECT_EQ(known.containsIsrc(c.isrc), key.has_value() && known.contains(*key));
    // A song of that ISRC, looked up by its checks' hash, and after its
    // ISRC changed to one heard before and back.
    Song song;
    // A new Song has no attributes, so they must be created before the ISRC can be set.
    song.attributes.emplace();
    song.attributes->isrc = c.isrc;
    EXPECT_EQ(known.containsSong(song), c.known);
    // The same Song object is asked again with another ISRC, so an answer remembered from the
    // first lookup would fail here, and once more after the change back.
    song.attributes->isrc = QStringLiteral("gbaye0000351");
    EXPECT_TRUE(known.containsSong(song));
    song.attributes->isrc = c.isrc;
    EXPECT_EQ(known.containsSong(song), c.known);
}

// Outer white space, including tabs and no-break spaces, is ignored and letters are compared in
// upper case: "  usx9p1234567\t" matches the stored USX9P1234567. GBAYE0000352 differs from a
// stored code in its last digit and must not match.
INSTANTIATE_TEST_SUITE_P(
    Isrcs, KnownSongsIsrcTest,
    ::testing::Values(
        KnownIsrcCase{"asStored", QStringLiteral("GBAYE0000351"), true},
        KnownIsrcCase{"smallLettersAndSpaces", QStringLiteral("  usx9p1234567\t"), true},
        KnownIsrcCase{"noBreakSpaces", QStringLiteral("\u00a0GBAYE0000351\u00a0"), true},
        KnownIsrcCase{"notHeard", QStringLiteral("GBAYE0000352"), false},
        KnownIsrcCase{"lettersBeyondAscii", QStringLiteral("deäö00000001"), true},
        KnownIsrcCase{"longerThanAnIsrc", QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"),
                      true},
        KnownIsrcCase{"blank", QStringLiteral("   "), false},
        KnownIsrcCase{"absent", std::nullopt, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::apple
