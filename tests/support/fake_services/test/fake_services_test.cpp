/*
 * Runs the fake services inside the test process and talks to them over loopback as a client
 * would. The base fixture starts them, has them write a configuration file, points an environment
 * variable at that file and reads it back, so that the endpoint URLs come out of the app's own
 * configuration code. Requests share one network manager, and pumpUntil waits for them, since a Qt
 * reply makes no progress unless the event loop runs. Tests of user tokens build on the same
 * fixture. The last two tests use temporary directories of their own to check the settings files
 * that the fakes write.
 */
#include "app/base/config/api.h"
#include "app/base/config/app_settings.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtWebSockets/QWebSocket>

#include <gtest/gtest.h>

#include <memory>

namespace lirva::test {
namespace {

using app::base::config::Api;
using app::base::config::AppConfig;
using app::base::config::AppSettingsPersistent;
using app::base::config::EndPoint;
using Json = nlohmann::ordered_json;

// The status is 0 when no HTTP answer arrived, because the missing attribute converts to 0.
// Comparing it with an expected code such as 200 then fails as it should.
struct FakeServicesAnswer {
    int status = 0;
    QByteArray body;
};

// The fakes on free ports, and the configuration they wrote read back the way
// the app reads it.
class FakeServicesTest : public ::testing::Test {
protected:
    // The order matters: the ports are known only once the services have started, the file can
    // name them only then, and the variable has to be set before the configuration is read. The
    // checks are EXPECT because ASSERT returns from its function, which a constructor does not
    // allow.
    FakeServicesTest() {
        EXPECT_TRUE(services.start(0)) << services.errorString().toStdString();
        const QString path = dir.filePath(QStringLiteral("fake.json"));
        EXPECT_TRUE(services.writeConfiguration(path));
        qputenv(AppSettingsPersistent::kConfigFileVariable, path.toUtf8());
        config = AppSettingsPersistent::appConfigNow(utils::AssetLoader(QStringList{}));
    }
    // The variable belongs to the whole process. Left set, it would point later tests at a file
    // that goes away with this fixture's temporary directory.
    ~FakeServicesTest() override { qunsetenv(AppSettingsPersistent::kConfigFileVariable); }

    // Sends a GET when `postBody` is null, which is the default, and a POST otherwise. An empty
    // body that is not null, such as QByteArray(""), still makes a POST. The status is left for
    // the caller to judge.
    FakeServicesAnswer fetch(const QUrl &url, const QByteArray &postBody = {}) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        std::unique_ptr<QNetworkReply> reply(postBody.isNull() ? network.get(request)
                                                               : network.post(request, postBody));
        // The wait ends when the reply has finished, with success or with an error, so both a 404
        // and a lost connection come back as an answer.
        EXPECT_TRUE(pumpUntil([&reply]() { return reply->isFinished(); }))
            << url.toString().toStdString();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->readAll()};
    }

    // Parses without exceptions: a body that is not JSON gives a discarded value, so the caller's
    // own expectations fail rather than the parser throwing. The check for 200 does not stop the
    // test either.
    Json fetchJson(const QUrl &url, const QByteArray &postBody = {}) {
        const FakeServicesAnswer answer = fetch(url, postBody);
        EXPECT_EQ(answer.status, 200) << url.toString().toStdString();
        return Json::parse(answer.body.toStdString(), nullptr, false);
    }

    // Members are destroyed from the last to the first, so the network manager goes before the
    // services it talks to, and the directory with the configuration file goes last.
    QTemporaryDir dir;
    FakeServices services;
    AppConfig config;
    QNetworkAccessManager network;
};

// Makes one request to each configured base. The log must then hold exactly five lines, so a
// request added here changes the count checked at the end.
TEST_F(FakeServicesTest, EachOfTheFiveBasesAnswersAFixtureRequestOverPlainHttp) {
    const QUrl album = Api(QStringLiteral("catalog"), config.appleApi)
                           .getUrl(EndPoint::withoutParams(QStringLiteral("us/albums/800000001")));
    EXPECT_EQ(album.scheme(), QStringLiteral("http"));
    const Json albums = fetchJson(album);
    EXPECT_EQ(albums["data"][0]["attributes"]["name"], "Low Sun");
    EXPECT_EQ(albums["data"][0]["relationships"]["tracks"]["data"].size(), 3U);

    const QUrl playlist =
        Api(QStringLiteral("spotify/playlists"), config.lirvaApi)
            .getUrl(EndPoint::withoutParams(QStringLiteral("37i9dQZF1DXfake0001")));
    EXPECT_EQ(playlist.scheme(), QStringLiteral("http"));
    EXPECT_EQ(fetchJson(playlist)["uri"], "spotify:playlist:37i9dQZF1DXfake0001");

    const QUrl streamingAlbum = Api(QStringLiteral("albums"), config.spotifyApi)
                                    .getUrl(EndPoint::withoutParams(QStringLiteral("spalbum01")));
    EXPECT_EQ(fetchJson(streamingAlbum)["name"], "Low Sun");

    const QUrl anonymousToken =
        Api(QStringLiteral("get_access_token"), config.spotifyBase).getUrl(EndPoint::emptyParams());
    EXPECT_EQ(fetchJson(anonymousToken)["accessToken"], "fake-streaming-anonymous");

    const QUrl query =
        Api(QStringLiteral("query"), config.spotifyPartner).getUrl(EndPoint::emptyParams());
    EXPECT_TRUE(fetchJson(query).contains("data"));

    // The log names the service, the verb, the path as the server saw it and the status. The
    // endpoint "us/albums/800000001" of "catalog" appears as "/v1/catalog/us/albums/800000001",
    // which shows that the base adds the "/v1" part.
    EXPECT_EQ(services.requestLog().size(), 5);
    EXPECT_TRUE(services.requestLog().contains(
        QStringLiteral("music GET /v1/catalog/us/albums/800000001 -> 200")));
}

// A freshly started backend must know no recent songs, so the first answer is an empty array. The
// second request has a body, which makes fetch send it as a POST, and its status alone is checked.
TEST_F(FakeServicesTest, HomesWarmUpFindsTheRecentSongsAndTheirUpload) {
    const QUrl known =
        Api(QStringLiteral("songs/recent/isrcs"), config.lirvaApi).getUrl(EndPoint::emptyParams());
    EXPECT_EQ(fetchJson(known), Json::array());
    const QUrl add =
        Api(QStringLiteral("songs/recent/add"), config.lirvaApi).getUrl(EndPoint::emptyParams());
    EXPECT_EQ(fetch(add, R"({"isrc": "QZFKE2400001"})").status, 200);
}

TEST_F(FakeServicesTest, ArtworkOfTheCatalogueIsServedAtTheAskedSize) {
    const Json song =
        fetchJson(Api(QStringLiteral("catalog"), config.appleApi)
                      .getUrl(EndPoint::withoutParams(QStringLiteral("us/songs/700000001"))));
    QString artwork =
        QString::fromStdString(song["data"][0]["attributes"]["artwork"]["url"].get<std::string>());
    // The picture has to come from the fake host as well, or loading it would leave the loopback.
    EXPECT_TRUE(artwork.startsWith(QStringLiteral("http://") + config.appleApi.domain))
        << artwork.toStdString();
    // The address is a template whose {w} and {h} the client fills in. Width and height differ (64
    // and 48) so that a server that swapped them would be caught.
    artwork.replace(QStringLiteral("{w}"), QStringLiteral("64"))
        .replace(QStringLiteral("{h}"), QStringLiteral("48"));
    const FakeServicesAnswer image = fetch(QUrl(artwork));
    EXPECT_EQ(image.status, 200);
    // A body that is not a PNG decodes to a null image of size 0 x 0, so the size check covers
    // broken data too.
    const QImage decoded = QImage::fromData(image.body, "PNG");
    EXPECT_EQ(decoded.size(), QSize(64, 48));
}

// An artist asked with its albums included lists each album whole, as the
// artist page shows their tiles from that answer alone.
TEST_F(FakeServicesTest, AnArtistsIncludedAlbumsCarryTheirNamesAndArtwork) {
    // A null album means that the name of the artist's first album is not pinned down. The checks
    // on each listed album still apply.
    const struct {
        const char *artist;
        const char *album;
    } cases[] = {{"900000001", "Low Sun"},
                 {"900000002", nullptr},
                 {"900000003", nullptr},
                 {"900100001", "Long Way Home (Deluxe)"},
                 // The artists of an album found by search: their page was
                 // empty below its header.
                 {"900000101", "Nachtzug nach Петербург"},
                 {"900000102", "Nachtzug nach Петербург"}};
    for (const auto &one : cases) {
        SCOPED_TRACE(one.artist);
        QUrl url = Api(QStringLiteral("catalog"), config.appleApi)
                       .getUrl(EndPoint::withoutParams(QStringLiteral("us/artists/") +
                                                       QString::fromLatin1(one.artist)));
        url.setQuery(QStringLiteral("include=albums,playlists,station"));
        Json artist = fetchJson(url);
        const Json albums = artist["data"][0]["relationships"]["albums"]["data"];
        // Stops here on an empty list: the next check reads the first album, and the loop below
        // would pass without having looked at anything.
        ASSERT_FALSE(albums.empty());
        if (one.album != nullptr) {
            EXPECT_EQ(albums[0].value("attributes", Json::object()).value("name", std::string()),
                      one.album);
        }
        for (const Json &album : albums) {
            SCOPED_TRACE(album.value("id", std::string()));
            // An absent attribute turns into an empty object or string through the defaults, so it
            // fails an expectation under the album's trace instead of throwing.
            const Json attributes = album.value("attributes", Json::object());
            EXPECT_FALSE(attributes.value("name", std::string()).empty());
            EXPECT_FALSE(attributes.value("artistName", std::string()).empty());
            const std::string artwork =
                attributes.value("artwork", Json::object()).value("url", std::string());
            // The size must still be a placeholder, since the client chooses it.
            EXPECT_NE(artwork.find("{w}x{h}"), std::string::npos) << artwork;
        }
    }
}

// Both token requests are POSTs to the same endpoint, and the body decides the kind: an empty
// object gets the connection token, a body that names a channel gets the subscription token.
TEST_F(FakeServicesTest, TheBackendHandsOutRealtimeTokensAndTheRealtimeServerAcceptsAClient) {
    const QUrl connect = Api(QStringLiteral("auth"), config.lirvaApi)
                             .getUrl(EndPoint::withoutParams(QStringLiteral("ws/connect")));
    EXPECT_EQ(fetchJson(connect, "{}")["token"], "fake-connection");
    EXPECT_EQ(fetchJson(connect, R"({"channel": "spotify:playlist:x"})")["token"],
              "fake-subscription");

    const QString realtimeHost = config.lirvaApi.properties.value(QStringLiteral("realtimeHost"));
    EXPECT_EQ(realtimeHost,
              QStringLiteral("127.0.0.1:") + QString::number(services.realtimePort()));
    QWebSocket socket;
    socket.open(
        QUrl(QStringLiteral("ws://") + realtimeHost + QStringLiteral("/connection/websocket")));
    // A web socket counts as connected only after its upgrade handshake, so this shows that the
    // server accepted the client and not just the TCP connection.
    EXPECT_TRUE(
        pumpUntil([&socket]() { return socket.state() == QAbstractSocket::ConnectedState; }));
}

// One request that must miss: `name` labels a failure, and `api` and `endpoint` are the two parts
// from which the URL is built.
struct FakeServicesMissCase {
    const char *name;
    const char *api;
    const char *endpoint;
};

// The catalogue answers 404 for an unknown song and for a station. The playlist status endpoint
// reports a miss differently: the HTTP status is 200, which fetchJson expects, and the body says
// "NotFound".
TEST_F(FakeServicesTest, UnknownResourcesAreNotFound) {
    const FakeServicesMissCase cases[] = {
        {"song", "catalog", "us/songs/1"},
        {"type", "catalog", "us/stations/1"},
    };
    for (const FakeServicesMissCase &each : cases) {
        const QUrl url = Api(QString::fromLatin1(each.api), config.appleApi)
                             .getUrl(EndPoint::withoutParams(QString::fromLatin1(each.endpoint)));
        EXPECT_EQ(fetch(url).status, 404) << each.name;
    }
    const QUrl status = Api(QStringLiteral("spotify/playlists"), config.lirvaApi)
                            .getUrl(EndPoint::withoutParams(QStringLiteral("nothing/status")));
    EXPECT_EQ(fetchJson(status)["status"], "NotFound");
}

// Journey tests break a service at run time: a request that matches a fault
// fails or hangs until the faults are cleared, which also drops the hung ones.
TEST_F(FakeServicesTest, FaultsSetAtRunTimeFailOrHangMatchingRequestsUntilCleared) {
    const QUrl album = Api(QStringLiteral("catalog"), config.appleApi)
                           .getUrl(EndPoint::withoutParams(QStringLiteral("us/albums/800000001")));
    // Faults are set on the music server itself, at a path of its own beside the catalogue.
    const QString faults =
        QStringLiteral("http://") + services.musicAuthority() + QStringLiteral("/__faults");
    // Sends a request without a body and returns its HTTP status. The fault is described by the
    // query alone: POST adds one, and DELETE with no query clears them.
    const auto control = [&](const QString &query, const QByteArray &verb) {
        QNetworkRequest request(QUrl(faults + query));
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, verb));
        EXPECT_TRUE(pumpUntil([&reply]() { return reply->isFinished(); }));
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };

    // "%2F" is an escaped slash, so the match is "albums/8000". It is found inside
    // ".../us/albums/800000001", which then answers 500.
    EXPECT_EQ(control(QStringLiteral("?match=albums%2F8000&answer=500"), "POST"), 200);
    EXPECT_EQ(fetch(album).status, 500);
    // "slow" is not an answer the control path accepts, so it refuses the request with 400.
    EXPECT_EQ(control(QStringLiteral("?match=albums&answer=slow"), "POST"), 400);
    EXPECT_EQ(control({}, "DELETE"), 200);
    EXPECT_EQ(fetch(album).status, 200);

    // A match ending in "$" fails the path that ends with it, not those below.
    const QUrl albums =
        Api(QStringLiteral("catalog"), config.appleApi)
            .getUrl(EndPoint::withoutParams(QStringLiteral("us/albums/800000001/tracks")));
    // "%24" is an escaped "$", so the match reads "albums/800000001$". The album's path ends that
    // way and gets 503, while the path of its tracks goes on with "/tracks" and is spared.
    EXPECT_EQ(control(QStringLiteral("?match=albums%2F800000001%24&answer=503"), "POST"), 200);
    EXPECT_EQ(fetch(album).status, 503);
    // Only the fault's own status is ruled out, so this holds whatever the fixtures answer for the
    // tracks.
    EXPECT_NE(fetch(albums).status, 503);
    EXPECT_EQ(control({}, "DELETE"), 200);

    EXPECT_EQ(control(QStringLiteral("?match=albums/8000&answer=hang"), "POST"), 200);
    bool hangs = false;
    // The log line ending in "(hangs)" tells that the server has the request and is holding it.
    // Without waiting for it, the check that the reply is unfinished would prove nothing, as that
    // is true of any request just sent.
    QObject::connect(&services, &FakeServices::requestLogged, &services,
                     [&hangs](const QString &line) { hangs = hangs || line.endsWith(u"(hangs)"); });
    std::unique_ptr<QNetworkReply> hung(network.get(QNetworkRequest(album)));
    EXPECT_TRUE(pumpUntil([&hangs]() { return hangs; }));
    EXPECT_FALSE(hung->isFinished());
    EXPECT_EQ(control({}, "DELETE"), 200);
    // Dropped, so the client gives up or (as Qt does for a reused connection)
    // asks again and now gets its answer: either way it no longer waits.
    EXPECT_TRUE(pumpUntil([&hung]() { return hung->isFinished(); }));
    EXPECT_EQ(fetch(album).status, 200);
}

} // namespace
} // namespace lirva::test

namespace lirva::test {
namespace {

// Adds requests that carry a user token, or none, to the running services of the base fixture.
class FakeServicesSignInTest : public FakeServicesTest {
protected:
    // An empty token leaves the header out altogether, so the server sees a client without a token
    // and not one with an empty token. `path` may carry a query, as it is joined as text before
    // the URL is parsed.
    FakeServicesAnswer fetchWithToken(const QString &path, const QByteArray &token) {
        QNetworkRequest request(QUrl(QStringLiteral("http://") + services.musicAuthority() + path));
        if (!token.isEmpty()) {
            request.setRawHeader("Music-User-Token", token);
        }
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        EXPECT_TRUE(pumpUntil([&reply]() { return reply->isFinished(); }));
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->readAll()};
    }
};

// Walks one endpoint through three answers: 401 without a token, 200 with the accepted one, and
// 403 once that same token has been refused.
TEST_F(FakeServicesSignInTest, TheUsersStorefrontNeedsAnAcceptedUserToken) {
    EXPECT_EQ(fetchWithToken(QStringLiteral("/v1/me/storefront"), {}).status, 401);
    const FakeServicesAnswer accepted =
        fetchWithToken(QStringLiteral("/v1/me/storefront"), FakeServices::kUserToken);
    ASSERT_EQ(accepted.status, 200);
    const Json answer = Json::parse(accepted.body.toStdString());
    EXPECT_EQ(answer["data"][0]["id"], "us");
    EXPECT_EQ(answer["data"][0]["attributes"]["name"], "United States");
    // The refusal takes effect while the services run, so the token that worked above fails in the
    // next request.
    services.refuseUserToken(QString::fromLatin1(FakeServices::kUserToken));
    EXPECT_EQ(fetchWithToken(QStringLiteral("/v1/me/storefront"), FakeServices::kUserToken).status,
              403);
}

// The list is asked for with a token, and single storefronts without one. The count of 6 follows
// the fixtures and has to change with them; an unknown code such as "zz" gives 404.
TEST_F(FakeServicesSignInTest, ListsEveryStorefrontOrOne) {
    const FakeServicesAnswer all =
        fetchWithToken(QStringLiteral("/v1/storefronts?l=en-US"), FakeServices::kUserToken);
    ASSERT_EQ(all.status, 200);
    EXPECT_EQ(Json::parse(all.body.toStdString())["data"].size(), 6U);
    const FakeServicesAnswer one = fetchWithToken(QStringLiteral("/v1/storefronts/ru"), {});
    ASSERT_EQ(one.status, 200);
    EXPECT_EQ(Json::parse(one.body.toStdString())["data"][0]["attributes"]["name"], "Russia");
    EXPECT_EQ(fetchWithToken(QStringLiteral("/v1/storefronts/zz"), {}).status, 404);
}

// Starts from an empty directory, so writing must also create the "lirva" folder. The permission
// mask must come out as 0: no reading by group or others, and no writing by others.
TEST(FakeServicesUserToken, TheReadySettingsFileIsTheOwnersAloneAndHoldsNoToken) {
    QTemporaryDir config;
    ASSERT_TRUE(FakeServices::writeUserSettingsFile(config.path()));
    const QString path = config.filePath(QStringLiteral("lirva/music-service.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json settings = Json::parse(file.readAll().toStdString());
    EXPECT_FALSE(settings.contains("userToken"));
    EXPECT_EQ(settings["storefront"], "us");
    EXPECT_EQ(QFileInfo(path).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              0);
    // Written again over an older one.
    EXPECT_TRUE(FakeServices::writeUserSettingsFile(config.path()));
}

TEST(FakeServicesUserToken, TheHostsMusicApiPointsAtTheFakesAndOtherSettingsStay) {
    QTemporaryDir config;
    const QString path = config.filePath(QStringLiteral("Lirva/Lirva.conf"));
    {
        // The inner block ends the life of `before`, whose destructor writes the setting to disk.
        // The file therefore exists with its old content before the services add to it.
        ASSERT_TRUE(QDir().mkpath(config.filePath(QStringLiteral("Lirva"))));
        QSettings before(path, QSettings::IniFormat);
        before.setValue(QStringLiteral("music/webPlayerUrl"), QStringLiteral("https://example"));
    }
    FakeServices services;
    ASSERT_TRUE(services.start(0));
    ASSERT_TRUE(services.writeHostMusicSettings(config.path()));
    const QSettings after(path, QSettings::IniFormat);
    EXPECT_EQ(after.value(QStringLiteral("music/webApiBase")).toString(),
              QStringLiteral("http://") + services.musicAuthority() + QStringLiteral("/"));
    // The address set beforehand must survive, so the host's file has to be merged into and not
    // replaced.
    EXPECT_EQ(after.value(QStringLiteral("music/webPlayerUrl")).toString(),
              QStringLiteral("https://example"));
}

} // namespace
} // namespace lirva::test
