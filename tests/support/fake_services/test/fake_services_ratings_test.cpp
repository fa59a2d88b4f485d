// The fakes' rated songs and recents that the ratings and recents pages
// read against a running app: seeded from the catalogue, changed by the
// app's own posts.
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace lirva::test {
namespace {

using Json = nlohmann::ordered_json;

// Each test has a fixture object and services of its own, so a rating posted in one test goes to
// that test's services alone.
class FakeRatingsTest : public ::testing::Test {
protected:
    FakeRatingsTest() { EXPECT_TRUE(services.start(0)) << services.errorString().toStdString(); }

    struct Answer {
        int status = 0;
        Json body;
    };

    // Backend paths are given without a leading slash, as "/api/" is put before them; with music
    // set the path goes to the music service and needs its own slash. Blocks until answered. An
    // empty body becomes null JSON and unparsable text a discarded value, so neither throws.
    Answer send(const QByteArray &verb, const QString &path, const QByteArray &body = {},
                bool music = false) {
        QNetworkRequest request(
            QUrl(music ? QStringLiteral("http://") + services.musicAuthority() + path
                       : QStringLiteral("http://") + services.backendAuthority() +
                             QStringLiteral("/api/") + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, verb, body));
        EXPECT_TRUE(pumpUntil([&reply]() { return reply->isFinished(); }));
        const QByteArray text = reply->readAll();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                text.isEmpty() ? Json() : Json::parse(text.toStdString(), nullptr, false)};
    }

    // Keeps the order of the rows, so comparing the result checks order as well as content. A row
    // without an ISRC gives an empty string and so still shows up in a comparison.
    static std::vector<std::string> isrcs(const Json &rows) {
        std::vector<std::string> out;
        for (const Json &row : rows) {
            out.push_back(row.value("isrc", std::string()));
        }
        return out;
    }

    FakeServices services;
    QNetworkAccessManager network;
};

TEST_F(FakeRatingsTest, RatedSongsAreSeededAndFollowTheAppsRatings) {
    EXPECT_EQ(isrcs(send("GET", QStringLiteral("songs/liked/all")).body),
              (std::vector<std::string>{"QZFKE2400002", "QZFKE2400007", "QZFKE2400009"}));
    EXPECT_EQ(isrcs(send("GET", QStringLiteral("songs/disliked/all")).body),
              (std::vector<std::string>{"QZFKE2400005"}));
    // The music service agrees from the start.
    const Answer personal = send(
        "GET", QStringLiteral("/v1/me/ratings/songs?ids=700000002,700000005,700000001"), {}, true);
    // Three songs are asked for and two come back: 700000001 has no rating yet.
    ASSERT_EQ(personal.body["data"].size(), 2U);
    EXPECT_EQ(personal.body["data"][0]["attributes"]["value"], 1);
    EXPECT_EQ(personal.body["data"][1]["attributes"]["value"], -1);
    // The first entry likes a song by its lower-case ISRC, and the second takes a like back with
    // rating 0. The liked list thus goes from 2, 7, 9 to 1, 2, 9: the new like stands first by its
    // ISRC and is listed in upper case.
    const Answer rated =
        send("POST", QStringLiteral("songs/rating/add"),
             R"({"data": [{"isrc": "qzfke2400001", "storeFront": "us", "rating": 1},
                          {"isrc": "QZFKE2400007", "rating": 0}]})");
    EXPECT_EQ(rated.status, 200);
    EXPECT_EQ(isrcs(send("GET", QStringLiteral("songs/liked/all")).body),
              (std::vector<std::string>{"QZFKE2400001", "QZFKE2400002", "QZFKE2400009"}));
    // A body that is not JSON is refused.
    EXPECT_EQ(send("POST", QStringLiteral("songs/rating/add"), "not json").status, 400);
}

TEST_F(FakeRatingsTest, ArtistPrivacyIsShownUntilTheAppHidesIt) {
    EXPECT_EQ(send("GET", QStringLiteral("artist/privacy")).body,
              (Json{{"hideLikes", false}, {"hideDislikes", false}}));
    const Answer set = send("POST", QStringLiteral("artist/privacy"),
                            R"({"hideLikes": false, "hideDislikes": true})");
    EXPECT_EQ(set.status, 200);
    // The post answers with the flags as they now stand, and the read after it must agree.
    EXPECT_EQ(set.body, (Json{{"hideLikes", false}, {"hideDislikes", true}}));
    EXPECT_EQ(send("GET", QStringLiteral("artist/privacy")).body,
              (Json{{"hideLikes", false}, {"hideDislikes", true}}));
    // What is not two flags changes nothing.
    EXPECT_EQ(send("POST", QStringLiteral("artist/privacy"), R"({"hideLikes": "yes"})").status,
              400);
    EXPECT_EQ(send("GET", QStringLiteral("artist/privacy")).body,
              (Json{{"hideLikes", false}, {"hideDislikes", true}}));
}

TEST_F(FakeRatingsTest, PlaysAreListedNewestFirstEachOnce) {
    // The first song is played again after the second, so it moves back to the front: the list is
    // 1, 2 and not 1, 2, 1.
    for (const char *isrc : {"QZFKE2400001", "QZFKE2400002", "QZFKE2400001"}) {
        EXPECT_EQ(send("POST", QStringLiteral("songs/recent/add"),
                       QByteArray(R"({"isrc": ")") + isrc + R"(", "storeFront": "us"})")
                      .status,
                  200);
    }
    EXPECT_EQ(isrcs(send("GET", QStringLiteral("songs/recent/all")).body),
              (std::vector<std::string>{"QZFKE2400001", "QZFKE2400002"}));
    // The post spells its key "AlbumId", while the listed rows use "albumId".
    send("POST", QStringLiteral("albums/recent/add"), R"({"AlbumId": "800000002"})");
    const Json albums = send("GET", QStringLiteral("albums/recent/all")).body;
    // Only one album was posted, yet two are listed: the posted one goes ahead of one that was
    // already there.
    ASSERT_EQ(albums.size(), 2U);
    EXPECT_EQ(albums[0]["albumId"], "800000002");
    EXPECT_EQ(albums[1]["albumId"], "800000001");
    // No playlist has been posted at this point, so the first row is there from the start.
    EXPECT_EQ(send("GET", QStringLiteral("playlists/recent/all")).body[0]["playlistId"],
              "pl.fake000000000000000000000002");
    // A body without a usable playlist id is refused.
    EXPECT_EQ(send("POST", QStringLiteral("playlists/recent/add"), R"({"id": 1})").status, 400);
}

TEST_F(FakeRatingsTest, TheFavouritePlaylistIsSeeded) {
    const Json favorites = send("GET", QStringLiteral("playlists/favorites")).body;
    // Must come before back(), which is undefined on an empty array.
    ASSERT_FALSE(favorites.empty());
    EXPECT_EQ(favorites.back()["name"], "Harbor Evenings");
}

} // namespace
} // namespace lirva::test
