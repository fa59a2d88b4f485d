// The fakes' answers that the now-playing page needs against a running app:
// songs looked up by ISRC, the user's song ratings, and the long-titled
// album of its own catalogue file.
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace lirva::test {
namespace {

using Json = nlohmann::ordered_json;

// GoogleTest builds a new fixture object for each test, so every test talks to services of its
// own.
class FakeNowPlayingTest : public ::testing::Test {
protected:
    // A constructor cannot use ASSERT, which needs a plain return, so a failed start is reported
    // here and the test body still runs.
    FakeNowPlayingTest() {
        EXPECT_TRUE(services.start(0)) << services.errorString().toStdString();
        EXPECT_TRUE(services.writeConfiguration(dir.filePath(QStringLiteral("fake.json"))));
    }

    struct Answer {
        int status = 0;
        Json body;
    };

    // Sends one request and blocks until it is answered. An empty body comes back as null JSON,
    // and text that does not parse as a discarded value instead of an exception, so a test can
    // still check the status. Without an HTTP answer the status is 0.
    Answer send(const QByteArray &verb, const QString &path, const QByteArray &body = {}) {
        QNetworkRequest request(QUrl(QStringLiteral("http://") + services.musicAuthority() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // The caller owns the reply Qt hands out; holding it here frees it on return.
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, verb, body));
        // The reply finishes only while the event loop runs, so the wait has to pump events.
        EXPECT_TRUE(pumpUntil([&reply]() { return reply->isFinished(); }));
        const QByteArray text = reply->readAll();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                text.isEmpty() ? Json() : Json::parse(text.toStdString(), nullptr, false)};
    }

    QTemporaryDir dir;
    FakeServices services;
    QNetworkAccessManager network;
};

TEST_F(FakeNowPlayingTest, SongsAreFoundByTheirIsrcs) {
    // The second ISRC is in lower case on purpose of the check: the lookup must ignore case. The
    // brackets of the filter key are percent-encoded.
    const Answer two = send("GET", QStringLiteral("/v1/catalog/us/songs?filter%5Bisrc%5D="
                                                  "QZFKE2400001,qzfkn2400003"));
    ASSERT_EQ(two.status, 200);
    ASSERT_EQ(two.body["data"].size(), 2U);
    EXPECT_EQ(two.body["data"][0]["id"], "700000001");
    EXPECT_EQ(two.body["data"][1]["id"], "700000103");
    const Answer none =
        send("GET", QStringLiteral("/v1/catalog/us/songs?filter%5Bisrc%5D=XX0000000000"));
    // An unknown ISRC is no error: the answer is 200 with an empty list.
    EXPECT_EQ(none.status, 200);
    EXPECT_TRUE(none.body["data"].empty());
}

TEST_F(FakeNowPlayingTest, SongRatingsAreKeptSetAndRemoved) {
    EXPECT_TRUE(
        send("GET", QStringLiteral("/v1/me/ratings/songs?ids=700000101")).body["data"].empty());
    const Answer put = send("PUT", QStringLiteral("/v1/me/ratings/songs/700000101"),
                            R"({"type": "rating", "attributes": {"value": 1}})");
    EXPECT_EQ(put.status, 200);
    const Answer read = send("GET", QStringLiteral("/v1/me/ratings/songs?ids=700000101,700000102"));
    // Two ids are asked for but only 700000101 was rated; unrated songs are left out.
    ASSERT_EQ(read.body["data"].size(), 1U);
    EXPECT_EQ(read.body["data"][0]["attributes"]["value"], 1);
    EXPECT_EQ(send("PUT", QStringLiteral("/v1/me/ratings/songs/700000101"), "not json").status,
              400);
    EXPECT_EQ(send("DELETE", QStringLiteral("/v1/me/ratings/songs/700000101")).status, 204);
    // Asked for singly, a song without a rating is a 404, unlike the empty list that the ids query
    // gives.
    EXPECT_EQ(send("GET", QStringLiteral("/v1/me/ratings/songs/700000101")).status, 404);
}

TEST_F(FakeNowPlayingTest, TheLongTitledAlbumHoldsItsTwentyFourSongs) {
    const Answer album = send("GET", QStringLiteral("/v1/catalog/us/albums/800000101"));
    ASSERT_EQ(album.status, 200);
    EXPECT_EQ(album.body["data"][0]["relationships"]["tracks"]["data"].size(), 24U);
    EXPECT_EQ(album.body["data"][0]["attributes"]["name"], "Nachtzug nach Петербург");
}

} // namespace
} // namespace lirva::test
