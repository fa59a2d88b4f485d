/*
 * Runs the real web API client and music catalogue against an HTTP server on loopback and checks
 * both what they send and what they make of the answers. A test queues replies per path, starts a
 * catalogue task and runs the event loop until the task is done; the server side records each
 * request before it answers. Time-outs and retry waits run on a virtual clock that moves only when
 * a test advances it, so they are checked to the millisecond. Advancing is therefore correct only
 * once the client has begun the wait in question.
 */
#include "host/platform/player_error.h"
#include "host/platform/web_music_catalog.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace lirva::host::platform {
namespace {

struct WebCatalogReply {
    int status = 200;
    QByteArray body;
    // Sent as the "Retry-After" header; empty means the reply goes out without that header.
    QByteArray retryAfter;
    // Never answered while the test runs.
    bool hold = false;
};

struct WebCatalogSeen {
    QString path;
    QString ids;
    // The attributes asked for ("fields[songs]").
    QString songFields;
    QByteArray authorization;
    QByteArray userToken;
    qint64 atMs = 0;
};

// The outcome of a task started by the fixture.
template <typename T>
struct WebCatalogOutcome {
    // At most one of value and error is set, and both stay empty until the task ends.
    std::optional<T> value;
    std::optional<PlayerError> error;
    bool done = false;
};

// Awaits the task and turns its result or its PlayerError into a stored outcome. The coroutine
// owns the task and shares the outcome, so both outlive the call that started them. An exception
// of another type is not caught here, and `done` then stays false.
template <typename T>
QCoro::Task<void> webCatalogCapture(QCoro::Task<T> task,
                                    std::shared_ptr<WebCatalogOutcome<T>> out) {
    try {
        out->value = co_await std::move(task);
    } catch (const PlayerError &error) {
        out->error = error;
    }
    // Set last, so that whoever polls `done` finds the value or the error already in place.
    out->done = true;
}

// A music-service web API on a loopback server: replies are queued per path
// and taken in order; a path without one answers 404.
class WebCatalogFixture : public ::testing::Test {
protected:
    WebCatalogFixture() {
        credentials->setIssued(QStringLiteral("dev-token"), QStringLiteral("user-token"));
        credentials->setStorefront(QStringLiteral("us"));
        // The client has handled an answer once the manager reports it.
        QObject::connect(&network, &QNetworkAccessManager::finished, &network,
                         [this](QNetworkReply *) { ++answersHandled; });
        // QHttpServer calls this handler for requests that no route takes, which lets one function
        // answer whatever path the client builds.
        server.server().setMissingHandler(
            [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                // The path stays percent-encoded, so the keys given to reply() must be written in
                // that form too.
                const QString path = request.url().path(QUrl::FullyEncoded);
                // Recorded before an answer is chosen, so requests that are held or get a 404
                // count in `seen` as well.
                seen.push_back({path, request.query().queryItemValue(QStringLiteral("ids")),
                                request.query().queryItemValue(QStringLiteral("fields[songs]"),
                                                               QUrl::FullyDecoded),
                                request.value("Authorization"), request.value("Music-User-Token"),
                                scheduler.monotonicMs()});
                // Looking up an unknown path creates an empty queue, which then takes the 404
                // branch below.
                auto &queue = replies[path];
                if (queue.empty()) {
                    responder.write(QByteArray("{}"), "application/json",
                                    QHttpServerResponder::StatusCode::NotFound);
                    return;
                }
                const WebCatalogReply reply = queue.front();
                queue.pop_front();
                if (reply.hold) {
                    // A responder kept here leaves its request open without an answer; it must be
                    // moved, since a responder cannot be copied.
                    held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
                    return;
                }
                const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
                if (!reply.retryAfter.isEmpty()) {
                    responder.write(
                        reply.body,
                        {{"Content-Type", "application/json"}, {"Retry-After", reply.retryAfter}},
                        status);
                } else {
                    responder.write(reply.body, "application/json", status);
                }
            });
    }

    // Replies queued for the same path are given out in the order of these calls, one for each
    // request. Queue them before the task starts, or the request may meet an empty queue and get a
    // 404.
    void reply(const char *path, WebCatalogReply answer) {
        replies[QString::fromLatin1(path)].push_back(std::move(answer));
    }

    // Starts the task without waiting for its end. For tests that must move the clock while it is
    // under way; the others use finish().
    template <typename T>
    std::shared_ptr<WebCatalogOutcome<T>> start(QCoro::Task<T> task) {
        auto out = std::make_shared<WebCatalogOutcome<T>>();
        utils::spawn(webCatalogCapture<T>(std::move(task), out));
        return out;
    }

    // Runs the loop (not the virtual clock) until `condition` holds.
    bool drive(const std::function<bool()> &condition) {
        return lirva::test::pumpUntil(condition, scheduler);
    }

    // Starts the task and drives the loop to its end. If the wait fails, the test is marked failed
    // but goes on with an outcome that holds neither value nor error, so callers check before they
    // read.
    template <typename T>
    WebCatalogOutcome<T> finish(QCoro::Task<T> task) {
        const auto out = start(std::move(task));
        EXPECT_TRUE(drive([&out]() { return out->done; }));
        return *out;
    }

    // The order of these members matters: they are built from top to bottom, `api` needs the four
    // above it and `catalog` needs `api`. They are destroyed in reverse, so held responders go
    // before the server.
    lirva::test::LoopbackHttpServer server;
    utils::VirtualScheduler scheduler;
    QNetworkAccessManager network;
    std::shared_ptr<MusicApiCredentialStore> credentials =
        std::make_shared<MusicApiCredentialStore>();
    MusicWebApi api{network, server.baseUrl(), scheduler, credentials};
    WebMusicCatalog catalog{api, scheduler};
    std::map<QString, std::deque<WebCatalogReply>> replies;
    std::vector<WebCatalogSeen> seen;
    std::vector<std::unique_ptr<QHttpServerResponder>> held;
    // Counts answers that have reached the client, unlike `seen`, which grows as soon as the
    // server gets a request. Tests of retries wait on this one.
    int answersHandled = 0;
};

// Builds a station list in the service's JSON form; no ids give {"data":[]}, a valid answer
// without a station. Ids are put in without escaping, so they must not hold quotes or backslashes.
QByteArray stationBody(std::initializer_list<const char *> ids) {
    QByteArray body = "{\"data\":[";
    bool first = true;
    for (const char *id : ids) {
        body += QByteArray(first ? "" : ",") + "{\"id\":\"" + id +
                "\",\"type\":\"stations\",\"attributes\":{\"name\":\"Station " + id +
                "\",\"playParams\":{\"id\":\"" + id + "\",\"kind\":\"radioStation\"}}}";
        first = false;
    }
    return body + "]}";
}

// Builds one song per id, in the order given. Each lasts 180000 ms, which the catalogue is
// expected to report as 180.0 seconds.
QByteArray songsBody(const QStringList &ids) {
    QByteArray body = "{\"data\":[";
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QByteArray id = ids[i].toLatin1();
        body += QByteArray(i == 0 ? "" : ",") + "{\"id\":\"" + id +
                "\",\"type\":\"songs\",\"attributes\":{\"name\":\"Song " + id +
                "\",\"artistName\":\"Artist\",\"durationInMillis\":180000,"
                "\"playParams\":{\"id\":\"" +
                id + "\",\"kind\":\"song\"}}}";
    }
    return body + "]}";
}

// ---- stations ---------------------------------------------------------------

struct StationLookupCase {
    const char *name;
    const char *id;
    const char *storefront;
    // Answer to the first request, which goes to the storefront held in the credentials ("us"),
    // whatever storefront the case asks for. With nullopt nothing is queued.
    std::optional<WebCatalogReply> userStorefront;
    // Answer to the second request, made for the station itself in the storefront asked for, when
    // the first one gave no station.
    std::optional<WebCatalogReply> direct;
    const char *directPath;
    const char *expectedStation; // nullptr: none
    int expectedErrorCode;       // 0: no failure
    // Tells a lookup refused before sending (0) from one settled by the first request (1) and one
    // that needed the fallback (2).
    int expectedRequests;
};

class StationLookup
    : public WebCatalogFixture
    , public ::testing::WithParamInterface<StationLookupCase> {};

// Queues up to two replies, runs one lookup and checks the outcome and the requests. "No station"
// is a success with an empty optional, kept apart from a failure with a code.
TEST_P(StationLookup, FindsTheStationOrFailsAsSpecified) {
    const StationLookupCase &c = GetParam();
    if (c.userStorefront) {
        reply("/v1/catalog/us/stations", *c.userStorefront);
    }
    if (c.direct) {
        reply(c.directPath, *c.direct);
    }
    const auto outcome =
        finish(catalog.stationAsync(QString::fromLatin1(c.id), QString::fromLatin1(c.storefront)));
    if (c.expectedErrorCode != 0) {
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->domain(), QStringLiteral("LirvaMusicWebApiErrorDomain"));
        EXPECT_EQ(outcome.error->code(), c.expectedErrorCode);
    } else {
        ASSERT_FALSE(outcome.error.has_value()) << outcome.error->what();
        ASSERT_TRUE(outcome.value.has_value());
        if (c.expectedStation == nullptr) {
            EXPECT_FALSE(outcome.value->has_value());
        } else {
            ASSERT_TRUE(outcome.value->has_value());
            EXPECT_EQ((*outcome.value)->id, QString::fromLatin1(c.expectedStation));
            EXPECT_TRUE((*outcome.value)->hasPlayParameters);
        }
    }
    // An ASSERT, because seen[1] is read below and must exist.
    ASSERT_EQ(static_cast<int>(seen.size()), c.expectedRequests);
    for (const auto &request : seen) {
        EXPECT_EQ(request.authorization, QByteArray("Bearer dev-token"));
        EXPECT_EQ(request.userToken, QByteArray("user-token"));
    }
    if (c.expectedRequests == 2) {
        EXPECT_EQ(seen[1].path, QString::fromLatin1(c.directPath));
    }
}

WebCatalogReply ok(QByteArray body) {
    return {200, std::move(body), {}, false};
}

// In "fallbackHitLowerCasesTheStorefront" the "us" list is empty, so the second request goes to
// /v1/catalog/gb/stations/ra.Ab_1: "GB" is lower-cased, the id keeps its case, and the matching
// station is picked from two. A 500 on the first request only leads to the fallback, while a 401
// on the second is the outcome. A body whose id is a number, or that has no "data", gives -2. A
// bad storefront stops just the second request, since the first does not use it; a bad id stops
// both.
INSTANTIATE_TEST_SUITE_P(
    Cases, StationLookup,
    ::testing::Values(
        StationLookupCase{"catalogueHit", "ra.1", "gb", ok(stationBody({"ra.1"})), std::nullopt, "",
                          "ra.1", 0, 1},
        StationLookupCase{"fallbackHitLowerCasesTheStorefront", "ra.Ab_1", "GB",
                          ok(stationBody({})), ok(stationBody({"ra.Ab_1", "ra.2"})),
                          "/v1/catalog/gb/stations/ra.Ab_1", "ra.Ab_1", 0, 2},
        StationLookupCase{"failingCatalogueLeadsToTheFallback", "ra.1", "us",
                          WebCatalogReply{500, "oops", {}, false}, ok(stationBody({"ra.1"})),
                          "/v1/catalog/us/stations/ra.1", "ra.1", 0, 2},
        StationLookupCase{"emptyDataIsNoStation", "ra.1", "us", ok(stationBody({})),
                          ok(stationBody({})), "/v1/catalog/us/stations/ra.1", nullptr, 0, 2},
        StationLookupCase{"malformedBody", "ra.1", "us", ok(stationBody({})),
                          ok("{\"data\":[{\"id\":7}]}"), "/v1/catalog/us/stations/ra.1", nullptr,
                          -2, 2},
        StationLookupCase{"bodyWithoutData", "ra.1", "us", ok(stationBody({})),
                          ok("{\"results\":[]}"), "/v1/catalog/us/stations/ra.1", nullptr, -2, 2},
        StationLookupCase{"unauthorised", "ra.1", "us", ok(stationBody({})),
                          WebCatalogReply{401, "{}", {}, false}, "/v1/catalog/us/stations/ra.1",
                          nullptr, 401, 2},
        StationLookupCase{"idThatIsNoStationIdIsNeverSent", "ra.1/../../me", "us", std::nullopt,
                          std::nullopt, "", nullptr, 0, 0},
        StationLookupCase{"storefrontThatIsNoCodeIsNeverSent", "ra.1", "us/../x",
                          ok(stationBody({})), std::nullopt, "", nullptr, 0, 1}),
    [](const ::testing::TestParamInfo<StationLookupCase> &info) {
        return std::string(info.param.name);
    });

TEST_F(WebCatalogFixture, AStationReplyPastSixtySecondsFailsWithATimeOut) {
    reply("/v1/catalog/us/stations", ok(stationBody({})));
    reply("/v1/catalog/us/stations/ra.1", WebCatalogReply{200, {}, {}, true});
    const auto out = start(catalog.stationAsync(QStringLiteral("ra.1"), QStringLiteral("us")));
    // The loop runs while the clock stands still, so the time read next is also the time at which
    // the held request was sent.
    ASSERT_TRUE(drive([this]() { return seen.size() == 2; }));
    const qint64 sent = scheduler.monotonicMs();
    // One millisecond short of the limit. The events are then processed so that a time-out that
    // came too early would show before the check.
    scheduler.advance(59'999);
    QCoreApplication::processEvents();
    EXPECT_FALSE(out->done);
    scheduler.advance(1);
    ASSERT_TRUE(drive([&out]() { return out->done; }));
    EXPECT_EQ(scheduler.monotonicMs() - sent, 60'000);
    ASSERT_TRUE(out->error.has_value());
    EXPECT_EQ(out->error->code(), -1001);
}

// ---- songs ------------------------------------------------------------------

TEST_F(WebCatalogFixture, SongsAreFetchedInBatchesOfTwentyFiveAndUnknownIdsLeftOut) {
    // Ids 1001 to 1030, which must go out as one batch of 25 and one of 5.
    QStringList ids;
    for (int i = 1; i <= 30; ++i) {
        ids << QString::number(1000 + i);
    }
    // The first answer leaves out 1003, which was asked for, and adds 9999, which was not. It
    // still holds 25 songs, so a mere count of the answer would not reveal the difference.
    QStringList firstAnswer = ids.mid(0, 25);
    firstAnswer.removeAll(QStringLiteral("1003"));
    firstAnswer << QStringLiteral("9999"); // not asked for
    reply("/v1/catalog/us/songs", ok(songsBody(firstAnswer)));
    reply("/v1/catalog/us/songs", ok(songsBody(ids.mid(25))));
    QStringList asked = ids;
    // A duplicate, an id that is no number and one with a comma, which would read as two ids in
    // the joined list. None of them may reach a request, so the batches checked below are those of
    // `ids` alone.
    asked << QStringLiteral("1001") << QStringLiteral("abc") << QStringLiteral("1,2");
    const auto outcome = finish(catalog.songsAsync(asked));
    ASSERT_FALSE(outcome.error.has_value()) << outcome.error->what();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].ids, ids.mid(0, 25).join(u','));
    EXPECT_EQ(seen[1].ids, ids.mid(25).join(u','));
    // 30 ids asked for, less the missing 1003.
    ASSERT_EQ(outcome.value->size(), 29);
    QStringList got;
    for (const Song &song : *outcome.value) {
        got << song.id;
    }
    EXPECT_FALSE(got.contains(QStringLiteral("1003")));
    EXPECT_FALSE(got.contains(QStringLiteral("9999")));
    EXPECT_EQ(outcome.value->first().durationSeconds, 180.0);
    EXPECT_TRUE(outcome.value->first().hasPlayParameters);
}

TEST_F(WebCatalogFixture, TheSongRequestAsksForThePreviewsAndTheAttributesItReads) {
    reply("/v1/catalog/us/songs", ok(songsBody({QStringLiteral("1")})));
    const auto outcome = finish(catalog.songsAsync({QStringLiteral("1")}));
    ASSERT_FALSE(outcome.error.has_value()) << outcome.error->what();
    ASSERT_EQ(seen.size(), 1U);
    // Compared as a set of names: their order is free and further attributes may be asked for.
    const QStringList fields = seen[0].songFields.split(u',');
    for (const char *field : {"previews", "name", "artistName", "albumName", "isrc",
                              "durationInMillis", "playParams", "artwork"}) {
        EXPECT_TRUE(fields.contains(QString::fromLatin1(field))) << field;
    }
}

TEST_F(WebCatalogFixture, ARateLimitedBatchIsAskedAgainAfterTheWaitTheServiceAsks) {
    reply("/v1/catalog/us/songs", WebCatalogReply{429, "{}", "2", false});
    reply("/v1/catalog/us/songs", ok(songsBody({QStringLiteral("1")})));
    const auto out = start(catalog.songsAsync({QStringLiteral("1")}));
    // Waits for the client to have the 429, not just for the server to have seen the request. Were
    // the clock advanced before the client began its wait, that time would not count towards the
    // two seconds.
    ASSERT_TRUE(drive([this]() { return answersHandled == 1; }));
    // "Retry-After: 2" means 2000 ms: at 1999 there must still be one request, and one millisecond
    // later the second may go out.
    scheduler.advance(1'999);
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 1U);
    scheduler.advance(1);
    ASSERT_TRUE(drive([&out]() { return out->done; }));
    ASSERT_FALSE(out->error.has_value()) << out->error->what();
    EXPECT_EQ(out->value->size(), 1);
    ASSERT_EQ(seen.size(), 2U);
}

struct SongFailureCase {
    const char *name;
    int status;
    int expectedRequests;
};

class SongBatchFailure
    : public WebCatalogFixture
    , public ::testing::WithParamInterface<SongFailureCase> {};

// Queues the same failing status twice. A third request would get a 404, so both the code and the
// count would show a retry too many.
TEST_P(SongBatchFailure, FailsWithTheStatusAfterAtMostOneRetry) {
    const SongFailureCase &c = GetParam();
    reply("/v1/catalog/us/songs", WebCatalogReply{c.status, "{}", {}, false});
    reply("/v1/catalog/us/songs", WebCatalogReply{c.status, "{}", {}, false});
    const auto out = start(catalog.songsAsync({QStringLiteral("1")}));
    // A status that is not retried may end the task at once, so either event ends this wait.
    ASSERT_TRUE(drive([this, &out]() { return answersHandled == 1 || out->done; }));
    // Without "Retry-After" the retry comes after one second.
    scheduler.advance(1'000);
    ASSERT_TRUE(drive([&out]() { return out->done; }));
    ASSERT_TRUE(out->error.has_value());
    EXPECT_EQ(out->error->code(), c.status);
    EXPECT_EQ(static_cast<int>(seen.size()), c.expectedRequests);
}

// 503 and 429 are asked once more and then reported; 401 and 403 are reported after the first
// request.
INSTANTIATE_TEST_SUITE_P(Statuses, SongBatchFailure,
                         ::testing::Values(SongFailureCase{"serverError", 503, 2},
                                           SongFailureCase{"rateLimitedTwice", 429, 2},
                                           SongFailureCase{"unauthorised", 401, 1},
                                           SongFailureCase{"forbidden", 403, 1}),
                         [](const ::testing::TestParamInfo<SongFailureCase> &info) {
                             return std::string(info.param.name);
                         });

// The missing token must be found before anything goes out: the task fails with -3 and the server
// sees no request.
TEST_F(WebCatalogFixture, WithoutAnIssuedTokenNothingIsSent) {
    credentials->clear();
    const auto outcome = finish(catalog.songsAsync({QStringLiteral("1")}));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->code(), -3);
    EXPECT_TRUE(seen.empty());
}

TEST(MusicWebApiBase, OnlyHttpsOrALoopbackHostMayCarryTokens) {
    EXPECT_TRUE(MusicWebApi::isAcceptableBase(QUrl(QStringLiteral("https://api.example.com"))));
    EXPECT_TRUE(MusicWebApi::isAcceptableBase(QUrl(QStringLiteral("http://127.0.0.1:8080"))));
    EXPECT_FALSE(MusicWebApi::isAcceptableBase(QUrl(QStringLiteral("http://api.example.com"))));
    EXPECT_FALSE(
        MusicWebApi::isAcceptableBase(QUrl(QStringLiteral("https://user@api.example.com"))));
    EXPECT_FALSE(MusicWebApi::isAcceptableBase(QUrl()));
}

} // namespace
} // namespace lirva::host::platform
