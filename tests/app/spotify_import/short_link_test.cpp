/*
 * Resolves short links by fetching pages from a local HTTP server and reading the Spotify link out
 * of them. The constructor sets up the routes and a second provider that counts the local host as
 * a short link host; resolve() then feeds it a local address. The tests cover the limit on
 * redirects, a page with an og:url tag, a page with a script redirect, and input that leads to no
 * Spotify link.
 */
#include "app/spotify_import/spotify_provider.h"
#include "tests/app/spotify_import/spotify_import_test_support.h"
#include "tests/support/loopback_http_server.h"

#include <QtHttpServer/QHttpServerResponse>

namespace lirva::app::spotify_import {
namespace {

const QString kShortLinkTarget =
    QStringLiteral("https://open.spotify.com/playlist/4rOoJ6Egrf8K2IrywzwOMk");

// Short links served by a real HTTP server on this machine: "/hop/<n>"
// redirects n more times before the page with the og:url tag.
class ShortLinkTest : public SpotifyImportFixture {
protected:
    ShortLinkTest() {
        // For /hop/2 the replies are redirects to /hop/1 and /hop/0, then the page: the number in
        // the path is the number of redirects still to come.
        web.server().route(QStringLiteral("/hop/<arg>"), [this](int left) {
            if (left > 0) {
                QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
                response.setHeader("Location",
                                   web.url(QStringLiteral("/hop/%1").arg(left - 1)).toEncoded());
                return response;
            }
            return QHttpServerResponse("text/html",
                                       ("<html><head><meta property=\"og:url\" content=\"" +
                                        kShortLinkTarget + "\"/></head></html>")
                                           .toUtf8());
        });
        web.server().route(QStringLiteral("/script"), []() {
            return QHttpServerResponse(
                "text/html",
                QByteArray("<script>window.top.location = validateProtocol(\"spotify:album:"
                           "1DFixLWuPkv3KT3TnV35m3\");</script>"));
        });
        web.server().route(QStringLiteral("/plain"), []() {
            return QHttpServerResponse("text/html", QByteArray("<html>nothing here</html>"));
        });
        // The fixture's own provider lists just spotify.link, so the local server needs a provider
        // with its host in the list. fetchPage stays empty, and the pages come from the web server
        // over HTTP.
        shortLinks = std::make_unique<SpotifyProvider>(
            SpotifyProvider::Deps{.playlists = *container.get<net::PlaylistSpotifyHttpsService>(
                                      QStringLiteral("PlaylistSpotifyHttpsDi")),
                                  .albums = *container.get<net::AlbumSpotifyHttpsService>(
                                      QStringLiteral("_albumSpotifyHttpsService")),
                                  .tracks = *container.get<net::TrackSpotifyHttpsService>(
                                      QStringLiteral("_trackSpotifyHttpsService")),
                                  .logger = logger,
                                  .hasUserAuthorization = {},
                                  .shortLinkHosts = {web.baseUrl().host()},
                                  .fetchPage = {}});
    }

    std::optional<SpotifyResolvedInput> resolve(const QString &path) {
        return test::runTask(shortLinks->resolveInputAsync(web.url(path).toString()));
    }

    // Declared before the provider, so the server outlives it on destruction.
    test::LoopbackHttpServer web;
    std::unique_ptr<SpotifyProvider> shortLinks;
};

TEST_F(ShortLinkTest, FourRedirectsAreFollowedToThePagesLink) {
    // Four redirects, to /hop/3, /hop/2, /hop/1 and /hop/0, are still within the limit.
    const std::optional<SpotifyResolvedInput> resolved = resolve(QStringLiteral("/hop/4"));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->id, QStringLiteral("4rOoJ6Egrf8K2IrywzwOMk"));
    EXPECT_EQ(toString(resolved->type), QStringLiteral("SpotifyResourceType.playlist"));
}

TEST_F(ShortLinkTest, AFifthRedirectGivesUpAndTheShortLinkItselfIsClassified) {
    const QString link = web.url(QStringLiteral("/hop/5")).toString();
    const std::optional<SpotifyResolvedInput> resolved = resolve(QStringLiteral("/hop/5"));
    ASSERT_TRUE(resolved);
    // Giving up is not an error for the caller: the link comes back unchanged as the id, with the
    // unknown type, and the failure goes to the log.
    EXPECT_EQ(resolved->id, link);
    EXPECT_EQ(toString(resolved->type), QStringLiteral("SpotifyResourceType.unknown"));
    ASSERT_FALSE(logger.records.empty());
    EXPECT_TRUE(logger.records.back().message.startsWith(
        QStringLiteral("Failed to expand spotify short link: ") + link));
}

TEST_F(ShortLinkTest, AScriptRedirectPageAndAPageWithNeither) {
    const std::optional<SpotifyResolvedInput> script = resolve(QStringLiteral("/script"));
    ASSERT_TRUE(script);
    // The script page holds a spotify:album: URI and not a web link; the type and the id are both
    // read from it.
    EXPECT_EQ(script->id, QStringLiteral("1DFixLWuPkv3KT3TnV35m3"));
    EXPECT_EQ(toString(script->type), QStringLiteral("SpotifyResourceType.album"));
    const std::optional<SpotifyResolvedInput> plain = resolve(QStringLiteral("/plain"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(toString(plain->type), QStringLiteral("SpotifyResourceType.unknown"));
    // Blank input gives no value at all, unlike the unknown type for a page without a link.
    EXPECT_FALSE(test::runTask(shortLinks->resolveInputAsync(QStringLiteral("  \t "))));
}

} // namespace
} // namespace lirva::app::spotify_import
