// The French table as compiled into the program, checked against texts typed
// by hand: where a no-break space stands and where an ordinary blank does,
// guillemets, both apostrophes, line breaks and the ellipsis character must
// come out exactly; arguments must land in the French word order; keys the
// table lacks show in English; every French locale name finds the one French
// table.
#include "app/l10n/custom_localization.h"

#include <gtest/gtest.h>

namespace lirva::app::l10n {
namespace {

// A catalogue reading the compiled tables, with French (France) loaded.
struct FrenchCatalogue {
    // Must stand above texts: members are built in the order they are declared, and the
    // initialiser of texts hands this object to load. Swapped, load would work on a catalogue
    // whose constructor has not run yet.
    MessageCatalogue catalogue;
    // load changes the catalogue it is given, so afterwards a test can ask either member:
    // catalogue for what the French table itself holds, texts for the accessors, which fall back
    // to English.
    CustomLocalization texts = CustomLocalization::load(
        LocaleId(QStringLiteral("fr"), std::nullopt, QStringLiteral("FR")), catalogue);
};

// One row of the exact-text test. The lookup passes no arguments, so a key whose text takes some
// belongs in PutsArgumentsInFrenchOrder instead.
struct FrenchTextCase {
    // Becomes the last part of the test's name, so it must be unique within its list and hold
    // nothing but letters, digits and underscores; GoogleTest stops the program otherwise.
    const char *name;
    const char *key;
    QString expected;
};

// GoogleTest finds this overload through the namespace of the type, so it must stay beside the
// struct. Without it a failure would show the row as raw bytes instead of its name.
void PrintTo(const FrenchTextCase &c, std::ostream *os) {
    *os << c.name;
}

class FrenchTextTest : public ::testing::TestWithParam<FrenchTextCase> {};

TEST_P(FrenchTextTest, ComesOutExactly) {
    FrenchCatalogue french;
    // Asks the catalogue and not an accessor, because an accessor fills a gap with English.
    // findMessage gives an optional, and an empty one is unequal to every QString, so a missing
    // key fails here as well.
    EXPECT_EQ(french.catalogue.findMessage(QString::fromLatin1(GetParam().key), {}),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FrenchTextTest,
    ::testing::Values(
        FrenchTextCase{"three_lines_no_blank_before_bang", "errorPlLoad",
                       QStringLiteral("Oups!\nOn dirait que vous êtes hors ligne.\n"
                                      "Vérifiez votre connexion.")},
        FrenchTextCase{"two_lines_ordinary_blank_before_bang", "errorControl",
                       QStringLiteral("Oups !\nUne erreur est survenue.")},
        FrenchTextCase{"report_sent", "request_canceled_exception",
                       QStringLiteral("Erreur inattendue.\nLe rapport a été envoyé au "
                                      "développeur.")},
        FrenchTextCase{"no_break_space_before_question_mark", "shareDeleteLinkTitle",
                       QStringLiteral("Supprimer le lien\u00A0?")},
        FrenchTextCase{"no_break_spaces_inside_guillemets", "shareCreateInviteFromLinksTab",
                       QStringLiteral("Ou créez une invitation dans l\u2019onglet "
                                      "\u00AB\u00A0Liens\u00A0\u00BB")},
        FrenchTextCase{"ordinary_blanks_inside_guillemets", "openNowPlaying",
                       QStringLiteral("Ouvrir \u00AB À l\u2019écoute \u00BB")},
        FrenchTextCase{"no_break_space_before_colon", "shareStatusPublishError",
                       QStringLiteral("Synchronisation\u00A0: erreur")},
        FrenchTextCase{"ordinary_blank_before_colon", "shareStatusPublishOk",
                       QStringLiteral("Sync : OK")},
        FrenchTextCase{"ordinary_blank_before_semicolon", "errorAuthCode7",
                       QStringLiteral("Lirva lit la musique via Apple Music ; un abonnement "
                                      "Apple Music est donc nécessaire pour écouter.")},
        FrenchTextCase{"ascii_apostrophe", "liveActivityIntro",
                       QStringLiteral("Voyez le titre en cours sur l'écran verrouillé sans "
                                      "ouvrir Lirva.")},
        FrenchTextCase{"ellipsis_character", "updaterChecking",
                       QStringLiteral("Vérification des mises à jour\u2026")},
        FrenchTextCase{"informal_three_full_stops", "searchTry",
                       QStringLiteral("Essaie quelque chose d'autre...")},
        FrenchTextCase{"informal_imperative", "stop", QStringLiteral("Arrête")},
        FrenchTextCase{"arrows", "remoteKeysOpenFailed",
                       QStringLiteral("Impossible d'ouvrir les réglages. Ouvrez Réglages macOS "
                                      "\u2192 Confidentialité et sécurité \u2192 Accessibilité "
                                      "et activez Lirva.")},
        FrenchTextCase{"ascii_apostrophes_as_quotes", "recommendationAll",
                       QStringLiteral("Tous 'Pour vous'")},
        FrenchTextCase{"web_domain", "songRecentHeader",
                       QStringLiteral("Chansons que vous avez écoutées dans Lirva.app")},
        FrenchTextCase{"link_addresses", "spotifyLinkLabel",
                       QStringLiteral("https://open.spotify.com/ ou https://spotify.link/")},
        FrenchTextCase{"shared_with_hardcoded_description", "spotifyFeaturedPlaylistsDescription",
                       QStringLiteral("Choisissez une playlist pour retrouver ses morceaux dans "
                                      "Apple Music.")},
        FrenchTextCase{"same_as_english", "notification_page_title",
                       QStringLiteral("Notifications")}),
    [](const ::testing::TestParamInfo<FrenchTextCase> &info) {
        // Names a test by its row and not by its index, for example
        // Texts/FrenchTextTest.ComesOutExactly/arrows, so a row added in the middle does not
        // rename those after it.
        return std::string(info.param.name);
    });

TEST(FrenchMessageTest, PutsArgumentsInFrenchOrder) {
    FrenchCatalogue french;
    const CustomLocalization &t = french.texts;
    // An ordinary blank stands before the colon here, but shareCreateError and shareLinksModeTitle
    // below expect U+00A0. The wording mixes the two, so a new expectation has to follow the
    // table's own text, not a general rule.
    EXPECT_EQ(t.genresIncludedCount(4), QStringLiteral("Genres inclus : 4"));
    EXPECT_EQ(t.genresExcludedCount(2), QStringLiteral("Tous les genres \u00B7 exclus : 2"));
    // The count is passed as text, unlike the integers of the genre counts. The separator is
    // U+2022, not the U+00B7 used for excluded genres.
    EXPECT_EQ(t.spotifyTracksCount(QStringLiteral("Spotify"), QStringLiteral("12")),
              QStringLiteral("Spotify \u2022 12 morceaux"));
    EXPECT_EQ(t.shareDeleteLinkMessage(QStringLiteral("Amis")),
              QStringLiteral("Le lien \u00AB Amis \u00BB sera définitivement supprimé."));
    EXPECT_EQ(t.shareCreateError(QStringLiteral("délai dépassé")),
              QStringLiteral("Échec de la création du lien\u00A0: délai dépassé"));
    EXPECT_EQ(t.shareLinksModeTitle(QStringLiteral("Télécommande")),
              QStringLiteral("Liens\u00A0: Télécommande"));
    EXPECT_EQ(t.shareInviteMessage(QStringLiteral("https://example.org/s/1")),
              QStringLiteral("Écoute de la musique avec moi ! https://example.org/s/1"));
    // A null QString counts as an empty argument: the ASCII quotes close up around nothing and no
    // placeholder is left in the sentence.
    EXPECT_EQ(t.allPlNotFound(QString()), QStringLiteral("Aucun résultat pour \"\"."));
    EXPECT_EQ(t.searchDidNotFind(QStringLiteral("Piaf")),
              QStringLiteral("Aucun résultat pour \u2018Piaf\u2019."));
}

TEST(FrenchMessageTest, CountsHaveOneFormForEveryNumber) {
    FrenchCatalogue french;
    const CustomLocalization &t = french.texts;
    // French grammar puts 0 and 1 in the singular and 2 in the plural, so these numbers lie on
    // both sides of the point where a count form would change.
    EXPECT_EQ(t.stationHistoryTrackCount(0), QStringLiteral("Morceaux écoutés : 0"));
    EXPECT_EQ(t.stationHistoryTrackCount(1), QStringLiteral("Morceaux écoutés : 1"));
    EXPECT_EQ(t.stationHistoryTrackCount(2), QStringLiteral("Morceaux écoutés : 2"));
}

TEST(FrenchMessageTest, ExistingLinksReadAlikeInBothModes) {
    FrenchCatalogue french;
    const CustomLocalization &t = french.texts;
    // Typed out in full to give the comparison below a fixed point; equality alone would also hold
    // if both members returned the same wrong text.
    EXPECT_EQ(t.shareListenExistingLinks(QStringLiteral("3")),
              QStringLiteral("Liens existants : 3. Choisissez-en un ou créez-en un nouveau."));
    EXPECT_EQ(t.shareControlExistingLinks(QStringLiteral("3")),
              t.shareListenExistingLinks(QStringLiteral("3")));
}

// The 51 keys only the English and Russian tables hold show in English.
TEST(FrenchMessageTest, KeysTheTableLacksShowInEnglish) {
    FrenchCatalogue french;
    const CustomLocalization &t = french.texts;
    // Shows where the next text comes from: the table has no entry, so "Share track" must come
    // from the accessor's fallback and not from an English phrase stored in the French table.
    EXPECT_EQ(french.catalogue.findMessage(QStringLiteral("shareSong"), {}), std::nullopt);
    EXPECT_EQ(t.shareSong(), QStringLiteral("Share track"));
    EXPECT_EQ(t.authorSelectedCount(3), QStringLiteral("Selected: 3"));
    // The fallback also picks between the English count forms: 1 gives "song", 4 gives "songs".
    EXPECT_EQ(t.artistReleaseSongCount(1), QStringLiteral("1 song"));
    EXPECT_EQ(t.artistReleaseSongCount(4), QStringLiteral("4 songs"));
    EXPECT_EQ(t.appleMusicStorefrontMismatch(QStringLiteral("FR")),
              QStringLiteral("Your App Store region differs from your Apple Music account\u2019s "
                             "store: FR. Return to that store, then try playback again."));
}

struct FrenchLocaleCase {
    const char *name;
    LocaleId locale;
};

void PrintTo(const FrenchLocaleCase &c, std::ostream *os) {
    *os << c.name;
}

// A fixture class is tied to one parameter type, so the locale rows need their own beside
// FrenchTextTest.
class FrenchLocaleTest : public ::testing::TestWithParam<FrenchLocaleCase> {};

TEST_P(FrenchLocaleTest, FindsTheFrenchTable) {
    // A bare catalogue instead of FrenchCatalogue, whose initialiser fixes the region to FR.
    MessageCatalogue catalogue;
    const auto texts = CustomLocalization::load(GetParam().locale, catalogue);
    EXPECT_EQ(texts.cancel(), QStringLiteral("Annuler"));
    EXPECT_EQ(texts.forYou(), QStringLiteral("Pour toi"));
    // Read without an accessor, so the English fallback cannot supply the answer.
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("shareDeleteLinkTitle"), {}),
              QStringLiteral("Supprimer le lien\u00A0?"));
}

// The rows differ in region alone, and the last has none, so the table must be found from the
// language code "fr" whatever follows it.
INSTANTIATE_TEST_SUITE_P(
    Locales, FrenchLocaleTest,
    ::testing::Values(FrenchLocaleCase{"canada", LocaleId(QStringLiteral("fr"), std::nullopt,
                                                          QStringLiteral("CA"))},
                      FrenchLocaleCase{"france", LocaleId(QStringLiteral("fr"), std::nullopt,
                                                          QStringLiteral("FR"))},
                      FrenchLocaleCase{"belgium", LocaleId(QStringLiteral("fr"), std::nullopt,
                                                           QStringLiteral("BE"))},
                      FrenchLocaleCase{"language_alone", LocaleId(QStringLiteral("fr"))}),
    [](const ::testing::TestParamInfo<FrenchLocaleCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::app::l10n
