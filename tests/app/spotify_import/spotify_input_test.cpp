#include "app/spotify_import/spotify_input.h"

#include <gtest/gtest.h>

namespace lirva::app::spotify_import {
namespace {

const char *const kInputId = "4rOoJ6Egrf8K2IrywzwOMk";

struct SpotifyInputCase {
    const char *name;
    QString input;
    QString id;
    SpotifyResourceType type;
};

class SpotifyInputTest : public ::testing::TestWithParam<SpotifyInputCase> {};

TEST_P(SpotifyInputTest, ResolvesToIdAndKind) {
    const SpotifyResolvedInput resolved = spotifyParseInput(GetParam().input);
    EXPECT_EQ(resolved.id, GetParam().id);
    EXPECT_EQ(toString(resolved.type), toString(GetParam().type));
}

const QString kInputIdText = QString::fromLatin1(kInputId);

INSTANTIATE_TEST_SUITE_P(
    Table, SpotifyInputTest,
    ::testing::Values(
        SpotifyInputCase{"playlistLink", "https://open.spotify.com/playlist/" + kInputIdText,
                         kInputIdText, SpotifyResourceType::playlist},
        SpotifyInputCase{"playlistLinkWithQueryAndLocale",
                         "https://open.spotify.com/intl-de/playlist/" + kInputIdText + "?si=a1b2",
                         kInputIdText, SpotifyResourceType::playlist},
        SpotifyInputCase{"albumLink", " https://open.spotify.com/album/" + kInputIdText + " ",
                         kInputIdText, SpotifyResourceType::album},
        SpotifyInputCase{"albumLinkIntlPath",
                         "https://open.spotify.com/intl-pt-BR/album/" + kInputIdText, kInputIdText,
                         SpotifyResourceType::album},
        SpotifyInputCase{"playlistUri", "spotify:playlist:" + kInputIdText, kInputIdText,
                         SpotifyResourceType::playlist},
        SpotifyInputCase{"playlistUriWithUser", "spotify:user:someone:playlist:" + kInputIdText,
                         kInputIdText, SpotifyResourceType::playlist},
        SpotifyInputCase{"albumUriWithTrailingText", "spotify:album:" + kInputIdText + "xyz",
                         kInputIdText, SpotifyResourceType::album},
        SpotifyInputCase{"appPlaylistIdNotValidated", "sp.p-short", "short",
                         SpotifyResourceType::playlist},
        SpotifyInputCase{"appAlbumId", "sp.a-" + kInputIdText, kInputIdText,
                         SpotifyResourceType::album},
        // A bare id could name either kind.
        SpotifyInputCase{"bareId", kInputIdText, kInputIdText, SpotifyResourceType::unknown},
        SpotifyInputCase{"twentyOneCharacters",
                         "https://open.spotify.com/playlist/4rOoJ6Egrf8K2IrywzwOM",
                         "https://open.spotify.com/playlist/4rOoJ6Egrf8K2IrywzwOM",
                         SpotifyResourceType::unknown},
        SpotifyInputCase{"junk", "  hello world  ", "hello world", SpotifyResourceType::unknown},
        // Only the path names the resource: the query and user info are not
        // looked at.
        SpotifyInputCase{"albumLinkWithPlaylistInQuery",
                         "https://open.spotify.com/album/" + kInputIdText +
                             "?si=playlist:37i9dQZF1DXcBWIGoYBM5M",
                         kInputIdText, SpotifyResourceType::album},
        SpotifyInputCase{"albumLinkWithPlaylistInFragment",
                         "https://open.spotify.com/album/" + kInputIdText +
                             "#playlist/37i9dQZF1DXcBWIGoYBM5M",
                         kInputIdText, SpotifyResourceType::album},
        SpotifyInputCase{"albumLinkWithPlaylistInUserInfo",
                         "https://playlist:37i9dQZF1DXcBWIGoYBM5M@open.spotify.com/album/" +
                             kInputIdText,
                         kInputIdText, SpotifyResourceType::album},
        SpotifyInputCase{"schemelessAlbumWithPlaylistInQuery",
                         "open.spotify.com/album/" + kInputIdText +
                             "?si=playlist:37i9dQZF1DXcBWIGoYBM5M",
                         kInputIdText, SpotifyResourceType::album},
        SpotifyInputCase{"playlistOnlyInQuery",
                         "https://open.spotify.com/track/x?si=playlist:37i9dQZF1DXcBWIGoYBM5M",
                         "https://open.spotify.com/track/x?si=playlist:37i9dQZF1DXcBWIGoYBM5M",
                         SpotifyResourceType::unknown},
        SpotifyInputCase{"trackLink", "https://open.spotify.com/track/" + kInputIdText,
                         "https://open.spotify.com/track/" + kInputIdText,
                         SpotifyResourceType::unknown}),
    [](const ::testing::TestParamInfo<SpotifyInputCase> &info) { return info.param.name; });

TEST(SpotifyInputRules, BareIdsAreAPlaylistOnlyWhereAllowed) {
    EXPECT_EQ(spotifyPlaylistId(kInputIdText, true), kInputIdText);
    EXPECT_FALSE(spotifyPlaylistId(kInputIdText, false));
    EXPECT_FALSE(spotifyAlbumId(kInputIdText));
    EXPECT_FALSE(spotifyPlaylistId(QStringLiteral("   "), true));
}

TEST(SpotifyInputRules, PlaylistIdFromUriNeedsTheWholeUri) {
    EXPECT_EQ(spotifyPlaylistIdFromUri("spotify:playlist:" + kInputIdText), kInputIdText);
    EXPECT_FALSE(spotifyPlaylistIdFromUri(QString()));
    EXPECT_FALSE(spotifyPlaylistIdFromUri("https://open.spotify.com/playlist/" + kInputIdText));
}

struct SpotifyFieldCase {
    QString text;
    bool accepted;
};

TEST(SpotifyInputRules, TheFieldTakesOnlyPublicPlaylistAndAlbumLinks) {
    const SpotifyFieldCase cases[] = {
        {"https://open.spotify.com/playlist/" + kInputIdText, true},
        {"http://OPEN.spotify.com/album/" + kInputIdText, true},
        {"https://open.spotify.com/intl-fr/playlist/" + kInputIdText + "?si=1", true},
        {"https://open.spotify.com/intl-fr/intl-de/playlist/" + kInputIdText, false},
        {"https://open.spotify.com/track/" + kInputIdText, false},
        {"https://open.spotify.com/playlist/" + kInputIdText + "/more", false},
        {"https://evil.example/playlist/" + kInputIdText, false},
        {"https://sub.open.spotify.com/playlist/" + kInputIdText, false},
        {"ftp://open.spotify.com/playlist/" + kInputIdText, false},
        {"https://spotify.link/AbCdEf", false},
        {"spotify:playlist:" + kInputIdText, false},
        {kInputIdText, false},
        {"", false},
    };
    for (const SpotifyFieldCase &each : cases) {
        EXPECT_EQ(spotifyIsPublicMusicLink(each.text, QStringLiteral("open.spotify.com")),
                  each.accepted)
            << each.text.toStdString();
    }
}

TEST(SpotifyInputRules, ShortLinksAreThoseHostsExactly) {
    const QStringList hosts{QStringLiteral("spotify.link"), QStringLiteral("spotify.app.link")};
    EXPECT_TRUE(spotifyIsShortLink(QStringLiteral("https://spotify.link/AbC"), hosts));
    EXPECT_TRUE(spotifyIsShortLink(QStringLiteral("https://SPOTIFY.APP.LINK/AbC"), hosts));
    EXPECT_FALSE(spotifyIsShortLink(QStringLiteral("https://x.spotify.link/AbC"), hosts));
    EXPECT_FALSE(spotifyIsShortLink(QStringLiteral("spotify.link/AbC"), hosts));
}

struct SpotifyPageCase {
    const char *name;
    QByteArray page;
    std::optional<QString> target;
};

TEST(SpotifyInputRules, AShortLinkPageNamesItsTargetByMetaTagOrScript) {
    const SpotifyPageCase cases[] = {
        {"ogUrl",
         R"(<html><head><meta property="og:url" content="https://open.spotify.com/playlist/X"/>)",
         QStringLiteral("https://open.spotify.com/playlist/X")},
        {"ogUrlBeforeScript",
         R"(<meta property="og:url" content="A"><script>window.top.location = validateProtocol("B");</script>)",
         QStringLiteral("A")},
        {"script", R"(<script>window.top.location = validateProtocol("spotify:album:Y");</script>)",
         QStringLiteral("spotify:album:Y")},
        {"emptyOgUrlFallsToScript",
         R"(<meta property="og:url" content=""><script>window.top.location = validateProtocol("B")</script>)",
         QStringLiteral("B")},
        {"neither", "<html><body>Moved</body></html>", std::nullopt},
        {"binary", QByteArray("\xff\xfe\x00<meta", 8), std::nullopt},
    };
    for (const SpotifyPageCase &each : cases) {
        EXPECT_EQ(spotifyShortLinkTarget(each.page), each.target) << each.name;
    }
}

} // namespace
} // namespace lirva::app::spotify_import
