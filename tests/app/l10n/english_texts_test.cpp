// English texts typed by hand, independently of the stored table: the
// typographic characters, line breaks and argument joins must come out
// exactly. Each case runs both without any table (built-in defaults) and
// with the English table registered.
#include "app/l10n/custom_localization.h"
#include "test_tables.h"

#include <gtest/gtest.h>

#include <functional>

namespace lirva::app::l10n {
namespace {

// Pairs a callable that reads one text from a CustomLocalization with the exact string it must
// return. EnglishTextTest runs each pair twice against the same expectation, first on an object
// built directly over a catalogue with an empty source, then on the one returned by load(), so the
// built-in defaults and the English table have to agree. A text changed in one place only makes
// one of the two runs fail. The last test skips the accessors and asks the catalogue by key.
struct Case {
    const char *name;
    std::function<QString(const CustomLocalization &)> text;
    QString expected;
};

// Prints the case name in failure messages; the std::function member has no readable form of its
// own. It must stay in the namespace of the struct to be found by GoogleTest.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

class EnglishTextTest : public ::testing::TestWithParam<Case> {};

// The source is an empty function and load() is never called, so the accessor has to produce the
// text, including joined arguments and plural forms, from its defaults alone.
TEST_P(EnglishTextTest, WithoutAnyTable) {
    MessageCatalogue catalogue(MessageCatalogue::TableSource{});
    EXPECT_EQ(GetParam().text(CustomLocalization(catalogue)), GetParam().expected);
}

TEST_P(EnglishTextTest, FromTheEnglishTable) {
    // No add() call is needed for English: FakeTables already supplies that table, unlike the
    // Russian one, which the resolver tests add themselves.
    test::FakeTables tables;
    MessageCatalogue catalogue(tables.source());
    // Region US is given along with the language, so this run also covers a regional English
    // locale reaching the plain English texts.
    const auto texts = CustomLocalization::load(
        LocaleId(QStringLiteral("en"), {}, QStringLiteral("US")), catalogue);
    EXPECT_EQ(GetParam().text(texts), GetParam().expected);
}

using L = const CustomLocalization &;

// The counts show the English plural rule: only 1 takes the singular, so 0, 2 and 21 give "0
// tracks", "2 tracks" and "21 songs", whereas Russian would put 21 in its "one" form. Numbers are
// inserted without grouping and keep their sign, as in "Selected: 1234567" and "-4 genres
// included". An empty argument is still a valid one: the empty query leaves the two quotation
// marks with nothing between them. Case names must be unique, since they become test names.
INSTANTIATE_TEST_SUITE_P(
    Texts, EnglishTextTest,
    ::testing::Values(
        Case{"plain", [](L t) { return t.addToLibrary(); }, QStringLiteral("Add to library")},
        Case{"keyword_member", [](L t) { return t.explicit_(); },
             QStringLiteral("Explicit lyrics")},
        Case{"three_dots_not_ellipsis", [](L t) { return t.loading(); },
             QStringLiteral("Loading...")},
        Case{"ellipsis_character", [](L t) { return t.connectingAppleMusic(); },
             QStringLiteral("Connecting to Apple Music\u2026")},
        Case{"right_single_quote", [](L t) { return t.loginErrorTitle(); },
             QStringLiteral("Connection didn\u2019t finish")},
        Case{"straight_apostrophe", [](L t) { return t.allPlNotFound(QStringLiteral("rock")); },
             QStringLiteral("Can't find anything like \"rock\".")},
        Case{"arrow", [](L t) { return t.introSpotifyTitle(); },
             QStringLiteral("Spotify \u2192 Apple Music")},
        Case{"em_dash", [](L t) { return t.introDislike(); },
             QStringLiteral("Hide a track, artist, or genre \u2014 they won\u2019t play again.")},
        Case{
            "line_breaks", [](L t) { return t.audioQualityInstructions(); },
            QStringLiteral("To change sound quality in the Music app, open Settings \u2192 "
                           "Playback \u2192 Audio Quality.\n\nThese settings apply to the Music "
                           "app, not Lirva. Sound quality cannot currently be selected in Lirva.")},
        Case{"single_line_break", [](L t) { return t.unexpected_response_exception(); },
             QStringLiteral("Unexpected error.\nReport has been sent to developer.")},
        Case{"upper_case", [](L t) { return t.navigationHighlights(); },
             QStringLiteral("HIGHLIGHTS")},
        Case{"ampersand", [](L t) { return t.settingsLanguageRegion(); },
             QStringLiteral("Language & Region")},
        Case{"static_style_member", [](L t) { return t.outputVolumeInstallPexa(); },
             QStringLiteral("Install Pexa to control this output")},
        Case{"only_english_and_russian", [](L t) { return t.shareQuickDisconnectFirst(); },
             QStringLiteral(
                 "Disconnect from the current session before joining another invitation.")},
        Case{"empty_query", [](L t) { return t.searchDidNotFind(QString()); },
             QStringLiteral("Nothing found for \u2018\u2019.")},
        Case{"query", [](L t) { return t.searchDidNotFind(QStringLiteral("Abba")); },
             QStringLiteral("Nothing found for \u2018"
                            "Abba\u2019.")},
        Case{"quoted_name", [](L t) { return t.shareDeleteLinkMessage(QStringLiteral("Friends")); },
             QStringLiteral("Link \"Friends\" will be permanently deleted.")},
        Case{"two_arguments",
             [](L t) {
                 // Both arguments are strings, so the compiler cannot catch a swap; passing them
                 // the other way round would give "12 • Spotify tracks".
                 return t.spotifyTracksCount(QStringLiteral("Spotify"), QStringLiteral("12"));
             },
             QStringLiteral("Spotify \u2022 12 tracks")},
        Case{"middle_dot", [](L t) { return t.genresExcludedCount(3); },
             QStringLiteral("All genres \u00B7 3 excluded")},
        Case{"count_first", [](L t) { return t.genresIncludedCount(-4); },
             QStringLiteral("-4 genres included")},
        Case{"count_last", [](L t) { return t.authorSelectedCount(1234567); },
             QStringLiteral("Selected: 1234567")},
        Case{"store_name",
             [](L t) { return t.appleMusicStorefrontSuggestion(QStringLiteral("US")); },
             QStringLiteral("If you recently switched App Store regions, return to your Apple "
                            "Music account\u2019s store: US, then try playback again.")},
        Case{"existing_links_control",
             [](L t) { return t.shareControlExistingLinks(QStringLiteral("2")); },
             QStringLiteral("Existing links: 2. Choose one or create a new one.")},
        Case{"existing_links_listen",
             [](L t) { return t.shareListenExistingLinks(QStringLiteral("2")); },
             QStringLiteral("Existing links: 2. Choose one or create a new one.")},
        Case{"link_and_colon",
             [](L t) { return t.not_found_spotify_playlist(QStringLiteral("37i9")); },
             QStringLiteral("Couldn\u2019t find this Spotify playlist or album. Check the link "
                            "and its availability: 37i9")},
        Case{"one_track", [](L t) { return t.stationHistoryTrackCount(1); },
             QStringLiteral("1 track")},
        Case{"zero_tracks", [](L t) { return t.stationHistoryTrackCount(0); },
             QStringLiteral("0 tracks")},
        Case{"two_tracks", [](L t) { return t.stationHistoryTrackCount(2); },
             QStringLiteral("2 tracks")},
        Case{"one_song", [](L t) { return t.artistReleaseSongCount(1); }, QStringLiteral("1 song")},
        Case{"twenty_one_songs", [](L t) { return t.artistReleaseSongCount(21); },
             QStringLiteral("21 songs")}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Keys that no member reads are reached by key only.
TEST(EnglishTableTest, KeysWithoutMembersResolveByKey) {
    // These lookups cannot be satisfied by an accessor's default, so they prove that the texts
    // really come from the table supplied by FakeTables.
    test::FakeTables tables;
    MessageCatalogue catalogue(tables.source());
    (void)CustomLocalization::load(LocaleId(QStringLiteral("en")), catalogue);
    // The empty braces are the argument list of a message without placeholders. Comparing the
    // returned optional directly with a string makes a missing key fail the check, since an empty
    // optional never equals a value.
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("errorWidgetText"), {}),
              QStringLiteral("Oops!\nSomething went wrong."));
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("liveActivityChecking"), {}),
              QStringLiteral("Checking availability\u2026"));
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("shareCreateInviteFromLinksTab"), {}),
              QStringLiteral("Or create an invitation in the \"Links\" tab"));
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("spotifyLinkLabel"), {}),
              QStringLiteral("https://open.spotify.com/ or https://spotify.link/"));
    // The version is passed as text and inserted unchanged after the literal prefix, giving "New
    // version: 2.1.0".
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("updaterNewVersion"), {"2.1.0"}),
              QStringLiteral("New version: 2.1.0"));
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("localizely_key_not_found_exception"), {"x"}),
              QStringLiteral("Key not found: x"));
    // This entry uses a straight apostrophe, unlike texts such as "Connection didn’t finish", so
    // the two characters must not be unified when the table is edited.
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("whatsNew"), {}), QStringLiteral("What's New"));
    // An unknown key yields nullopt, not an empty string or the key itself. Deferred messages
    // depend on this difference to know when to show their default, as the resolver test with the
    // same key expects.
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("required_error"), {}), std::nullopt);
}

} // namespace
} // namespace lirva::app::l10n
