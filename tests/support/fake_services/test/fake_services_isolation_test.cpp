// Every instance of the fakes starts from the same fixtures, which they
// share: what a request changes in one instance (backend playlists,
// catalogue lists, ratings, library) never shows in another, started before
// or after.
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lirva::test {
namespace {

using Json = nlohmann::ordered_json;

// The status stays 0 when no HTTP answer came, since the missing attribute converts to 0; the
// checks for 200 then fail.
struct FakeIsolationAnswer {
    int status = 0;
    QByteArray body;
};

// A request that changes what an instance keeps, and the read that shows it.
struct FakeIsolationCase {
    const char *name;
    bool music; // on the music host, else the backend
    const char *verb;
    const char *path;
    const char *body;
    // Read with GET on the same host as the change, before and after it; its answer must differ
    // once the change is made.
    const char *probe;
};

// The rows run in order on one instance, and each "before" is compared with an instance nobody
// changed. A row must therefore not alter what a later row's probe reads, or that later comparison
// fails.
const FakeIsolationCase kFakeIsolationCases[] = {
    {"favourite playlists", false, "POST", "/api/playlists/favorites",
     R"({"playlistId": "pl.isolation", "storeFront": "us"})", "/api/playlists/favorites"},
    {"rated songs", false, "POST", "/api/songs/rating/add",
     R"({"data": [{"isrc": "QZFKE2400001", "rating": 1}]})", "/api/songs/liked/all"},
    {"recent albums", false, "POST", "/api/albums/recent/add",
     R"({"AlbumId": "1500000099", "storeFront": "us"})", "/api/albums/recent/all"},
    {"recent songs", false, "POST", "/api/songs/recent/add",
     R"({"isrc": "QZFKE2400003", "storeFront": "us"})", "/api/songs/recent/all"},
    {"song ratings", true, "PUT", "/v1/me/ratings/songs/700000001",
     R"({"type": "rating", "attributes": {"value": 1}})", "/v1/me/ratings/songs?ids=700000001"},
    {"library playlists", true, "POST", "/v1/me/library/playlists",
     R"({"attributes": {"name": "Only Here"}})", "/v1/me/library/playlists"},
};

// Keeps two instances running side by side, both started before a test changes anything.
class FakeServicesIsolationTest : public ::testing::Test {
protected:
    FakeServicesIsolationTest() {
        for (FakeServices *services : {&first, &second}) {
            services->setImportDelayMs(-1);
            // Port 0 lets each instance take free ports, so the two do not collide.
            EXPECT_TRUE(services->start(0)) << services->errorString().toStdString();
        }
    }

    // The answer with the instance's own ports written as placeholders, so
    // that answers of two instances compare.
    FakeIsolationAnswer send(FakeServices &services, bool music, const QByteArray &verb,
                             const QString &path, const QByteArray &body = {}) {
        const QString authority = music ? services.musicAuthority() : services.backendAuthority();
        QNetworkRequest request(QUrl(QStringLiteral("http://") + authority + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, verb, body));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return an answer.
        EXPECT_TRUE(pumpUntil([&reply]() { return reply->isFinished(); })) << path.toStdString();
        QByteArray text = reply->readAll();
        // Bodies may contain addresses of the instance itself, such as artwork links; without
        // this, equal fixtures would differ by their port alone.
        text.replace(services.musicAuthority().toUtf8(), "<music>");
        text.replace(services.backendAuthority().toUtf8(), "<backend>");
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), text};
    }

    FakeServices first;
    FakeServices second;
    QNetworkAccessManager network;
};

TEST_F(FakeServicesIsolationTest, ARequestsChangeShowsOnlyInItsOwnInstance) {
    std::vector<QByteArray> fixtures;
    for (const FakeIsolationCase &change : kFakeIsolationCases) {
        SCOPED_TRACE(change.name);
        const QString probe = QString::fromLatin1(change.probe);
        const FakeIsolationAnswer before = send(first, change.music, "GET", probe);
        // Stops here if the probe fails, since two equal error answers would otherwise pass as
        // isolation.
        ASSERT_EQ(before.status, 200);
        const FakeIsolationAnswer changed =
            send(first, change.music, change.verb, QString::fromLatin1(change.path), change.body);
        // Any 2xx status counts as done, as the fakes need not answer each kind of change with the
        // same code.
        EXPECT_GE(changed.status, 200);
        EXPECT_LT(changed.status, 300);
        // Proves that the change had an effect; without it, the unchanged answer of the second
        // instance would show nothing.
        EXPECT_NE(send(first, change.music, "GET", probe).body, before.body);
        EXPECT_EQ(send(second, change.music, "GET", probe).body, before.body);
        // One entry for each row, in table order, so that index i in the loop below finds the
        // answer of the same row from before its change.
        fixtures.push_back(before.body);
    }
    // Nor in one started after the changes.
    FakeServices third;
    // Started only now, with the first instance already changed by all rows: a change that had
    // leaked into the shared fixtures would show up here.
    ASSERT_TRUE(third.start(0)) << third.errorString().toStdString();
    for (std::size_t i = 0; i < std::size(kFakeIsolationCases); ++i) {
        const FakeIsolationCase &change = kFakeIsolationCases[i];
        SCOPED_TRACE(change.name);
        EXPECT_EQ(send(third, change.music, "GET", QString::fromLatin1(change.probe)).body,
                  fixtures[i]);
    }
}

TEST_F(FakeServicesIsolationTest, AnImportFinishedInOneInstanceStaysQueuedInAnother) {
    const QString status = QStringLiteral("/api/spotify/playlists/37i9dQZF1DXqueued01/status");
    // Parsing is told not to throw, so a malformed body gives a discarded value, on which value()
    // then throws and fails the test. A missing status reads as an empty string.
    const auto statusOf = [this, &status](FakeServices &services) {
        const FakeIsolationAnswer answer = send(services, false, "GET", status);
        EXPECT_EQ(answer.status, 200);
        return Json::parse(answer.body.toStdString(), nullptr, false).value("status", "");
    };
    EXPECT_EQ(statusOf(first), "Queued");
    EXPECT_EQ(statusOf(second), "Queued");
    // Ends the import in the first instance only; the two status reads that follow must now
    // differ.
    first.finishImport(QStringLiteral("37i9dQZF1DXqueued01"));
    EXPECT_EQ(statusOf(first), "Success");
    EXPECT_EQ(statusOf(second), "Queued");
    // The first answers the finished playlist whole, the second only the
    // queued one's name.
    const QString playlist = QStringLiteral("/api/spotify/playlists/37i9dQZF1DXqueued01");
    const Json finished =
        Json::parse(send(first, false, "GET", playlist).body.toStdString(), nullptr, false);
    EXPECT_EQ(finished.value("uri", ""), "spotify:playlist:37i9dQZF1DXqueued01");
    // Compares the whole object, so any further field, such as the uri of a finished playlist,
    // would fail the test.
    EXPECT_EQ(Json::parse(send(second, false, "GET", playlist).body.toStdString(), nullptr, false),
              (Json{{"name", "Fake Queued Import"}}));
    // The second instance can still end its own import afterwards: finishing it in the first has
    // not used it up.
    second.finishImport(QStringLiteral("37i9dQZF1DXqueued01"));
    EXPECT_EQ(statusOf(second), "Success");
}

} // namespace
} // namespace lirva::test
