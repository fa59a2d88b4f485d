// The updater against a feed and packages on a loopback server: what is
// fetched, what is kept on disk and what the user is offered.
#include "host/update/updater.h"

#include "host/update/update_channel.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"

#include "tests/host/update/update_test_support.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>
#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace lirva::host::update {
namespace {

// One scripted answer. A non-empty location is sent as the Location header, for redirects. With
// hold set nothing is sent and the other fields are ignored until a test answers by hand.
struct UpdaterServerReply {
    int status = 200;
    QByteArray body;
    QByteArray location;
    bool hold = false;
};

// Shared between a test and the coroutine running its check, so that neither depends on the other
// still being there.
struct UpdaterCheckOutcome {
    bool done = false;
    UpdateCheckResult result;
};

QCoro::Task<void> updaterCapture(QCoro::Task<UpdateCheckResult> task,
                                 std::shared_ptr<UpdaterCheckOutcome> out) {
    // The result is stored before done is set, so whoever sees done can read the result. Both
    // parameters are taken by value because the coroutine may outlive the call that started it.
    out->result = co_await std::move(task);
    out->done = true;
}

// 16 bytes repeated 300 times make 4800, the size expected in the progress figures further down.
// The explicit 16 keeps the bytes from the NUL onwards.
const QByteArray kUpdaterPackage = QByteArray("LIRVA-PACKAGE\x00\x01\x02", 16).repeated(300);

class UpdaterFixture : public ::testing::Test {
public:
    UpdaterFixture() {
        // The server calls this for requests that match no route, and the fixture registers none.
        // Each request is logged before it is answered, so even a refused or held one shows up in
        // requested.
        server.server().setMissingHandler(
            [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                const QString path = request.url().path();
                requested.push_back(path);
                // Looking up an unknown path creates an empty queue, which leads to the 404 below.
                // Tests rely on this to stand for a missing feed or package.
                auto &queue = replies[path];
                if (queue.empty()) {
                    responder.write(QByteArray("missing"), "text/plain",
                                    QHttpServerResponder::StatusCode::NotFound);
                    return;
                }
                // Copied before the pop, since a reference to the front would dangle afterwards.
                // Each reply is used for one request only; asking again without a second reply
                // gives 404.
                const UpdaterServerReply reply = queue.front();
                queue.pop_front();
                if (reply.hold) {
                    // Keeping the responder leaves the request open with nothing sent. A test can
                    // write to it later or let the updater time out.
                    held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
                    return;
                }
                const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
                if (!reply.location.isEmpty()) {
                    responder.write(reply.body, {{"Location", reply.location}}, status);
                } else {
                    responder.write(reply.body, "application/octet-stream", status);
                }
            });
    }

    void serve(const QString &path, UpdaterServerReply reply) {
        replies[path].push_back(std::move(reply));
    }
    void serveFeed(const QString &path, const std::vector<UpdateTestRelease> &releases) {
        serve(path, {200, updateTestFeed(releases), {}, false});
    }
    // A truthful release: its length is that of kUpdaterPackage and its URL is on this server. The
    // package itself still has to be served under the same "/lirva-<version>.pkg" path.
    UpdateTestRelease release(const QString &version, const QByteArray &signature) const {
        return {version, server.url(QStringLiteral("/lirva-%1.pkg").arg(version)).toString(),
                kUpdaterPackage.size(), signature};
    }

    // The fixture never creates this folder, so the permissions a test finds on it are the
    // updater's doing.
    QString downloads() const { return folder.filePath(QStringLiteral("updates")); }
    // Hidden files count as well, so a leftover partial file cannot go unnoticed under a dot name.
    // A folder that does not exist gives an empty list.
    QStringList downloadedFiles() const {
        return QDir(downloads()).entryList(QDir::Files | QDir::Hidden);
    }

    // The updater runs as version 1.4.0 and trusts the fixture's signer. It works with the
    // fixture's network, virtual clock and recorder; tests hold it in a local variable, so it is
    // gone before those members are destroyed.
    std::unique_ptr<Updater> makeUpdater(const QUrl &feed) {
        UpdaterConfig config;
        config.feedUrl = feed;
        config.publicKey = signer.publicKey();
        config.currentVersion = QStringLiteral("1.4.0");
        config.downloadDirectory = downloads();
        auto updater = std::make_unique<Updater>(config, network, scheduler, driver);
        // An empty optional means that start accepted the configuration.
        EXPECT_EQ(updater->start(), std::nullopt);
        return updater;
    }

    // Runs the loop (not the virtual clock) until `condition` holds.
    bool drive(const std::function<bool()> &condition) {
        return lirva::test::pumpUntil(condition, scheduler);
    }

    // Starts a check without waiting for it, for tests that act while it is still running. The
    // outcome stays valid for as long as the test or the coroutine holds it.
    std::shared_ptr<UpdaterCheckOutcome> startCheck(Updater &updater, bool userInitiated) {
        auto out = std::make_shared<UpdaterCheckOutcome>();
        utils::spawn(updaterCapture(updater.checkAsync(userInitiated), out));
        return out;
    }

    // Starts a check and runs the event loop until it has finished. If drive gives up, the test is
    // marked as failed and the result returned is a default one.
    UpdateCheckResult check(Updater &updater, bool userInitiated = true) {
        const auto out = startCheck(updater, userInitiated);
        EXPECT_TRUE(drive([&out]() { return out->done; }));
        return out->result;
    }

    lirva::test::LoopbackHttpServer server;
    utils::VirtualScheduler scheduler;
    QNetworkAccessManager network;
    UpdateTestSigner signer;
    RecordingUpdateUserDriver driver;
    QTemporaryDir folder;
    // Replies still to be given, per path, handed out in the order they were queued.
    std::map<QString, std::deque<UpdaterServerReply>> replies;
    // Paths in the order of arrival. Tests compare this list to prove that something was not
    // fetched.
    std::vector<QString> requested;
    // Declared after server, so held responders are destroyed before the server they belong to.
    std::vector<std::unique_ptr<QHttpServerResponder>> held;
    int finishedChecks = 0;
};

TEST_F(UpdaterFixture, ANewerSignedPackageIsDownloadedVerifiedAndOffered) {
    serveFeed(QStringLiteral("/appcast.xml"),
              {release(QStringLiteral("1.5.0"), signer.sign(kUpdaterPackage))});
    serve(QStringLiteral("/lirva-1.5.0.pkg"), {200, kUpdaterPackage, {}, false});
    auto updater = makeUpdater(server.url(QStringLiteral("/appcast.xml")));

    const UpdateCheckResult result = check(*updater);

    // An assertion, because the offer is dereferenced below. The message goes into the output
    // since it holds the reason for a failure.
    ASSERT_EQ(result.outcome, UpdateCheckResult::Outcome::UpdateReady)
        << result.message.toStdString();
    ASSERT_TRUE(result.offer.has_value());
    EXPECT_EQ(result.offer->version, QStringLiteral("1.5.0"));
    EXPECT_EQ(result.offer->title, QStringLiteral("Lirva 1.5.0"));
    // Our own file name in the private folder, never the feed's.
    EXPECT_EQ(QFileInfo(result.offer->packagePath).absolutePath(),
              QDir(downloads()).absolutePath());
    EXPECT_TRUE(QFileInfo(result.offer->packagePath).fileName().startsWith(u"lirva-update-"));
    QFile package(result.offer->packagePath);
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    EXPECT_EQ(package.readAll(), kUpdaterPackage);
    // Keeps only the read and write bits of group and others, and expects none of them to be set.
    EXPECT_EQ(QFileInfo(downloads()).permissions() &
                  (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther | QFile::WriteGroup),
              QFileDevice::Permissions());
    ASSERT_EQ(driver.offers.size(), 1u);
    EXPECT_EQ(driver.offers.front(), *result.offer);
    EXPECT_TRUE(driver.failures.empty());

    // Checking again offers the same verified package without a download.
    serveFeed(QStringLiteral("/appcast.xml"),
              {release(QStringLiteral("1.5.0"), signer.sign(kUpdaterPackage))});
    const UpdateCheckResult again = check(*updater);
    EXPECT_EQ(again.offer, result.offer);
    // The third request is the feed again. No second package reply was queued, so a repeated
    // download would appear here and end in a 404.
    EXPECT_EQ(requested,
              (std::vector<QString>{"/appcast.xml", "/lirva-1.5.0.pkg", "/appcast.xml"}));
    EXPECT_EQ(downloadedFiles().size(), 1);
}

// Every way a check can fail: nothing is offered, nothing stays on disk, and
// the user who asked learns why.
struct UpdaterFailureCase {
    const char *name;
    // Queues the server's replies. It runs before the updater is created.
    std::function<void(UpdaterFixture &)> arrange;
    UpdateErrorKind error;
    // How often the package may be fetched: 0 if the feed already ends the check, 1 if the fault
    // can only be found in or after the download.
    int packageRequests;
};

// Adds the parameter to the ordinary fixture, so these cases use the same server, clock and
// recorder as the other tests.
class UpdaterFailureTest
    : public UpdaterFixture
    , public ::testing::WithParamInterface<UpdaterFailureCase> {};

void serveSignedFeed(UpdaterFixture &f, const QByteArray &signature, qint64 length) {
    UpdateTestRelease r = f.release(QStringLiteral("1.5.0"), signature);
    // Overrides only the announced size. The body served is always the full 4800 bytes, so the
    // feed and the package can be made to disagree.
    r.length = length;
    f.serveFeed(QStringLiteral("/appcast.xml"), {r});
    f.serve(QStringLiteral("/lirva-1.5.0.pkg"), {200, kUpdaterPackage, {}, false});
}

TEST_P(UpdaterFailureTest, NothingIsOfferedOrKept) {
    const UpdaterFailureCase &c = GetParam();
    c.arrange(*this);
    auto updater = makeUpdater(server.url(QStringLiteral("/appcast.xml")));

    // Checks as the user, which is why exactly one failure message is expected below.
    const UpdateCheckResult result = check(*updater);

    EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::Failed);
    EXPECT_EQ(result.error, c.error);
    EXPECT_FALSE(result.offer.has_value());
    EXPECT_TRUE(driver.offers.empty());
    ASSERT_EQ(driver.failures.size(), 1u);
    EXPECT_EQ(driver.failures.front(), result.message);
    EXPECT_TRUE(downloadedFiles().isEmpty()) << downloadedFiles().join(u',').toStdString();
    // Shows at which stage the check stopped, not merely that it failed.
    EXPECT_EQ(std::count(requested.begin(), requested.end(), QStringLiteral("/lirva-1.5.0.pkg")),
              c.packageRequests);
}

INSTANTIATE_TEST_SUITE_P(
    Updater, UpdaterFailureTest,
    ::testing::Values(
        UpdaterFailureCase{"badSignature",
                           [](UpdaterFixture &f) {
                               // The right key signs a package that differs in its first byte, so
                               // the signature is genuine but belongs to other content.
                               QByteArray other = kUpdaterPackage;
                               other[0] = 'X';
                               serveSignedFeed(f, f.signer.sign(other), kUpdaterPackage.size());
                           },
                           UpdateErrorKind::Unverified, 1},
        UpdaterFailureCase{"signedByAnotherKey",
                           [](UpdaterFixture &f) {
                               // The content matches this time, but the key is not the one the
                               // updater was given.
                               const UpdateTestSigner stranger;
                               serveSignedFeed(f, stranger.sign(kUpdaterPackage),
                                               kUpdaterPackage.size());
                           },
                           UpdateErrorKind::Unverified, 1},
        UpdaterFailureCase{"packageLargerThanAnnounced",
                           [](UpdaterFixture &f) {
                               // Announces 4799 bytes while 4800 arrive. The signature is valid,
                               // so only the size can cause the failure.
                               serveSignedFeed(f, f.signer.sign(kUpdaterPackage),
                                               kUpdaterPackage.size() - 1);
                           },
                           UpdateErrorKind::BadPackage, 1},
        UpdaterFailureCase{"packageSmallerThanAnnounced",
                           [](UpdaterFixture &f) {
                               // The opposite: 4801 are announced and the download ends one byte
                               // early.
                               serveSignedFeed(f, f.signer.sign(kUpdaterPackage),
                                               kUpdaterPackage.size() + 1);
                           },
                           UpdateErrorKind::BadPackage, 1},
        UpdaterFailureCase{"packageMissing",
                           [](UpdaterFixture &f) {
                               // Only the feed is queued, so the request for the package gets the
                               // 404 and counts as a network error.
                               f.serveFeed(QStringLiteral("/appcast.xml"),
                                           {f.release(QStringLiteral("1.5.0"),
                                                      f.signer.sign(kUpdaterPackage))});
                           },
                           UpdateErrorKind::Network, 1},
        UpdaterFailureCase{
            "malformedFeed",
            [](UpdaterFixture &f) {
                // The XML breaks off inside an open item.
                f.serve(QStringLiteral("/appcast.xml"), {200, "<rss><channel><item>", {}, false});
            },
            UpdateErrorKind::BadFeed, 0},
        UpdaterFailureCase{"feedMissing", [](UpdaterFixture &) {}, UpdateErrorKind::Network, 0},
        UpdaterFailureCase{"redirectToAnotherHost",
                           [](UpdaterFixture &f) {
                               // The same server under another name.
                               f.serve(QStringLiteral("/appcast.xml"),
                                       {302,
                                        {},
                                        QStringLiteral("http://localhost:%1/moved.xml")
                                            .arg(f.server.port())
                                            .toLatin1(),
                                        false});
                               // The target holds a good feed, so following the redirect would
                               // lead to an offer. The failure therefore comes from the refusal
                               // and not from a missing page.
                               f.serveFeed(QStringLiteral("/moved.xml"),
                                           {f.release(QStringLiteral("1.5.0"),
                                                      f.signer.sign(kUpdaterPackage))});
                           },
                           UpdateErrorKind::Refused, 0},
        UpdaterFailureCase{"sixRedirects",
                           [](UpdaterFixture &f) {
                               // One redirect to /r1 and five more from /r1 to /r5 make six. /r6
                               // answers with a valid empty feed, so an updater that followed them
                               // all would report being up to date instead of failing.
                               f.serve(QStringLiteral("/appcast.xml"), {302, {}, "/r1", false});
                               for (int i = 1; i <= 5; ++i) {
                                   f.serve(QStringLiteral("/r%1").arg(i),
                                           {307, {}, "/r" + QByteArray::number(i + 1), false});
                               }
                               f.serveFeed(QStringLiteral("/r6"), {});
                           },
                           UpdateErrorKind::Refused, 0}),
    [](const ::testing::TestParamInfo<UpdaterFailureCase> &info) {
        // Becomes part of the test's name, so each case name must be unique and made of letters,
        // digits or underscores.
        return std::string(info.param.name);
    });

// The other side of the limit: one redirect to /r1 and four from /r1 to /r4 make five.
TEST_F(UpdaterFixture, FiveSameHostRedirectsAreFollowed) {
    serve(QStringLiteral("/appcast.xml"), {301, {}, "/r1", false});
    for (int i = 1; i <= 4; ++i) {
        serve(QStringLiteral("/r%1").arg(i), {302, {}, "/r" + QByteArray::number(i + 1), false});
    }
    serveFeed(QStringLiteral("/r5"),
              {release(QStringLiteral("1.5.0"), signer.sign(kUpdaterPackage))});
    serve(QStringLiteral("/lirva-1.5.0.pkg"), {200, kUpdaterPackage, {}, false});
    auto updater = makeUpdater(server.url(QStringLiteral("/appcast.xml")));

    const UpdateCheckResult result = check(*updater);

    EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::UpdateReady)
        << result.message.toStdString();
    // Six requests to reach the feed (/appcast.xml and /r1 to /r5) and one for the package.
    EXPECT_EQ(requested.size(), 7u);
}

TEST_F(UpdaterFixture, AnOlderOrEqualVersionOffersNothing) {
    // One older version and two equal ones: "1.4" is the running 1.4.0, as a missing part counts
    // as zero.
    for (const char *version : {"1.3.9", "1.4.0", "1.4"}) {
        // The package queued in each round is never fetched, and the logs would add up, so
        // everything is reset before the next version.
        replies.clear();
        requested.clear();
        driver = RecordingUpdateUserDriver();
        serveFeed(QStringLiteral("/appcast.xml"),
                  {release(QString::fromLatin1(version), signer.sign(kUpdaterPackage))});
        serve(QStringLiteral("/lirva-%1.pkg").arg(QString::fromLatin1(version)),
              {200, kUpdaterPackage, {}, false});
        auto updater = makeUpdater(server.url(QStringLiteral("/appcast.xml")));

        const UpdateCheckResult result = check(*updater);

        EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::UpToDate) << version;
        EXPECT_EQ(requested, (std::vector<QString>{"/appcast.xml"})) << version;
        // The user is told the version that is running, not the one in the feed.
        EXPECT_EQ(driver.upToDate, (std::vector<QString>{"1.4.0"})) << version;
        EXPECT_TRUE(driver.offers.empty()) << version;
    }
}

TEST_F(UpdaterFixture, ABackgroundCheckStaysQuietUnlessAnUpdateIsReady) {
    auto updater = makeUpdater(server.url(QStringLiteral("/appcast.xml")));
    // Nothing there: the failure is only logged.
    const UpdateCheckResult failed = check(*updater, false);
    // The caller still gets the failure as a result; only the user driver is left alone.
    EXPECT_EQ(failed.outcome, UpdateCheckResult::Outcome::Failed);
    serveFeed(QStringLiteral("/appcast.xml"), {});
    EXPECT_EQ(check(*updater, false).outcome, UpdateCheckResult::Outcome::UpToDate);
    EXPECT_TRUE(driver.failures.empty());
    EXPECT_TRUE(driver.upToDate.empty());
}

TEST_F(UpdaterFixture, ChecksRunAMinuteAfterStartThenDaily) {
    // Queued twice because a reply serves one request and two checks are to run.
    serveFeed(QStringLiteral("/appcast.xml"), {});
    serveFeed(QStringLiteral("/appcast.xml"), {});
    auto updater = makeUpdater(server.url(QStringLiteral("/appcast.xml")));
    QObject::connect(updater.get(), &Updater::checkFinished, updater.get(),
                     [this](const UpdateCheckResult &) { ++finishedChecks; });
    // One millisecond short of a minute nothing may have started; the next step reaches 60,000
    // exactly.
    scheduler.advance(59'999);
    EXPECT_FALSE(updater->isChecking());
    scheduler.advance(1);
    EXPECT_TRUE(updater->isChecking());
    ASSERT_TRUE(drive([this]() { return finishedChecks == 1; }));
    // The clock stands at 60,000 and moves by 86,339,999 to 86,399,999, one millisecond short of a
    // full day. The second check is thus due 24 hours after start, not 24 hours after the first
    // check.
    scheduler.advance(24 * 3600 * 1000 - 60'001);
    EXPECT_FALSE(updater->isChecking());
    scheduler.advance(1);
    ASSERT_TRUE(drive([this]() { return finishedChecks == 2; }));
    EXPECT_EQ(requested.size(), 2u);
}

TEST_F(UpdaterFixture, AFeedThatStopsAnsweringTimesOutAfterThirtySeconds) {
    serve(QStringLiteral("/appcast.xml"), {200, {}, {}, true});
    auto updater = makeUpdater(server.url(QStringLiteral("/appcast.xml")));
    const auto out = startCheck(*updater, true);
    // Waits until the request has reached the server before moving the clock, so that the timeout
    // is tested on a request truly in flight.
    ASSERT_TRUE(drive([this]() { return held.size() == 1; }));
    scheduler.advance(29'999);
    // Lets events already queued run, so that a check ending too early would be noticed by the
    // next line.
    QCoreApplication::processEvents();
    EXPECT_FALSE(out->done);
    scheduler.advance(1);
    ASSERT_TRUE(drive([&out]() { return out->done; }));
    EXPECT_EQ(out->result.error, UpdateErrorKind::TimedOut);
}

TEST_F(UpdaterFixture, AUserCheckDuringABackgroundCheckJoinsItAndSeesTheOutcome) {
    serve(QStringLiteral("/appcast.xml"), {200, {}, {}, true});
    auto updater = makeUpdater(server.url(QStringLiteral("/appcast.xml")));
    const auto background = startCheck(*updater, false);
    // The background check is now stuck on its held reply, so the user's check is certain to start
    // while it is running.
    ASSERT_TRUE(drive([this]() { return held.size() == 1; }));
    const auto user = startCheck(*updater, true);
    // One answer has to finish both checks; a second request would find no reply queued.
    held.front()->write(updateTestFeed({}), "application/xml");
    ASSERT_TRUE(drive([&]() { return background->done && user->done; }));
    EXPECT_EQ(requested.size(), 1u);
    EXPECT_EQ(user->result.outcome, UpdateCheckResult::Outcome::UpToDate);
    // A background check alone would show nothing. The user who joined it must be told, and only
    // once.
    EXPECT_EQ(driver.upToDate.size(), 1u);
}

TEST(UpdateAddresses, SecureOrLoopbackOnlyAndRedirectsStayOnTheHost) {
    struct Case {
        const char *url;
        bool allowed;
    };
    const Case urls[] = {
        {"https://lirva.app/appcast.xml", true},
        {"http://127.0.0.1:8080/a", true},
        {"http://127.5.0.1/a", true},
        {"http://[::1]/a", true},
        {"http://localhost/a", true},
        {"http://lirva.app/appcast.xml", false},
        {"http://10.0.0.1/a", false},
        {"ftp://lirva.app/a", false},
        {"https://user:pw@lirva.app/a", false},
        {"/appcast.xml", false},
        {"file:///tmp/a", false},
    };
    for (const Case &c : urls) {
        EXPECT_EQ(isAllowedUpdateUrl(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
    }
    struct RedirectCase {
        const char *from;
        const char *to;
        bool allowed;
    };
    const RedirectCase redirects[] = {
        {"https://lirva.app/a", "https://lirva.app/b", true},
        {"https://lirva.app/a", "https://LIRVA.app/b", true},
        {"https://lirva.app/a", "https://cdn.lirva.app/b", false},
        {"https://lirva.app/a", "http://lirva.app/b", false},
        {"http://127.0.0.1:1/a", "http://localhost:1/b", false},
    };
    for (const RedirectCase &c : redirects) {
        EXPECT_EQ(
            isAllowedRedirect(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to))),
            c.allowed)
            << c.from << " -> " << c.to;
    }
}

// The application library's end of "/update": every status the host sends.
struct UpdateAppEnd {
    // With listening false the two ends are connected but no handler is set, which stands for an
    // app that does not take part in updates.
    explicit UpdateAppEnd(bool listening) {
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        if (listening) {
            channel.setMethodCallHandler(
                [this](const toolkit::MethodCall &call,
                       std::shared_ptr<toolkit::MethodResponder> responder) {
                    if (call.method == QStringLiteral("status")) {
                        statuses.push_back(call.arguments);
                    }
                    // Answers every call, also those other than "status", so that the host is
                    // never left waiting for a reply.
                    responder->respond(toolkit::Value());
                });
        }
    }
    // The statuses in order, a repeated one once.
    [[nodiscard]] QStringList names() const {
        QStringList names;
        for (const toolkit::Value &status : statuses) {
            const QString name = toolkit::toQString(status.value("status", std::string()));
            if (names.isEmpty() || names.back() != name) {
                names << name;
            }
        }
        return names;
    }

    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    // Built on appEnd, so it must stay declared after it.
    toolkit::MethodChannel channel{
        appEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kUpdate)};
    std::vector<toolkit::Value> statuses;
};

TEST_F(UpdaterFixture, TheAppSeesTheCheckTheDownloadAndTheVerifiedPackage) {
    serveFeed(QStringLiteral("/appcast.xml"),
              {release(QStringLiteral("1.5.0"), signer.sign(kUpdaterPackage))});
    serve(QStringLiteral("/lirva-1.5.0.pkg"), {200, kUpdaterPackage, {}, false});
    UpdateAppEnd app(true);
    auto dialogs = std::make_shared<RecordingUpdateUserDriver>();
    // Stands in for the fixture's recorder as the updater's user driver. That is why these tests
    // build their updater by hand instead of calling makeUpdater.
    UpdateChannel bridge(app.hostEnd, dialogs);
    UpdaterConfig config;
    config.feedUrl = server.url(QStringLiteral("/appcast.xml"));
    config.publicKey = signer.publicKey();
    config.currentVersion = QStringLiteral("1.4.0");
    config.downloadDirectory = downloads();
    Updater updater(config, network, scheduler, bridge);
    ASSERT_EQ(updater.start(), std::nullopt);
    // The bridge has to exist before the updater that takes it, so it learns of the updater only
    // now.
    bridge.attach(&updater);

    (void)check(updater);
    // The check may finish before its last status has passed through the messengers, so the test
    // waits for that status itself.
    ASSERT_TRUE(drive([&app]() { return app.names().endsWith(QStringLiteral("ready")); }));

    EXPECT_EQ(app.names(), (QStringList{"idle", "checking", "available", "downloading", "ready"}));
    const toolkit::Value &ready = app.statuses.back();
    EXPECT_EQ(ready.value("active", false), true);
    EXPECT_EQ(ready.value("version", std::string()), "1.5.0");
    // At the end received equals total: the 16 bytes times 300 of kUpdaterPackage.
    EXPECT_EQ(ready.value("received", qint64(0)), 4800);
    EXPECT_EQ(ready.value("total", qint64(0)), 4800);
    // The app shows it: no dialog on top.
    EXPECT_TRUE(dialogs->offers.empty());
    // The state that can be asked for must agree with the last status that was sent.
    EXPECT_EQ(bridge.state(), ready);
}

TEST_F(UpdaterFixture, WithoutTheAppListeningTheDialogsShowTheOffer) {
    serveFeed(QStringLiteral("/appcast.xml"),
              {release(QStringLiteral("1.5.0"), signer.sign(kUpdaterPackage))});
    serve(QStringLiteral("/lirva-1.5.0.pkg"), {200, kUpdaterPackage, {}, false});
    // No handler on the app's side, so the bridge has to fall back on the dialogs it was given.
    UpdateAppEnd app(false);
    auto dialogs = std::make_shared<RecordingUpdateUserDriver>();
    UpdateChannel bridge(app.hostEnd, dialogs);
    UpdaterConfig config;
    config.feedUrl = server.url(QStringLiteral("/appcast.xml"));
    config.publicKey = signer.publicKey();
    config.currentVersion = QStringLiteral("1.4.0");
    config.downloadDirectory = downloads();
    Updater updater(config, network, scheduler, bridge);
    ASSERT_EQ(updater.start(), std::nullopt);
    bridge.attach(&updater);

    (void)check(updater);

    // An assertion, as front() on an empty list would be undefined.
    ASSERT_EQ(dialogs->offers.size(), 1u);
    EXPECT_EQ(dialogs->offers.front().version, QStringLiteral("1.5.0"));
}

TEST_F(UpdaterFixture, AForgedPackageReachesTheAppAsAFailureWithItsReason) {
    // Signs the package, while the configuration below trusts the fixture's signer.
    UpdateTestSigner other;
    serveFeed(QStringLiteral("/appcast.xml"),
              {release(QStringLiteral("1.5.0"), other.sign(kUpdaterPackage))});
    serve(QStringLiteral("/lirva-1.5.0.pkg"), {200, kUpdaterPackage, {}, false});
    UpdateAppEnd app(true);
    UpdateChannel bridge(app.hostEnd, std::make_shared<RecordingUpdateUserDriver>());
    UpdaterConfig config;
    config.feedUrl = server.url(QStringLiteral("/appcast.xml"));
    config.publicKey = signer.publicKey();
    config.currentVersion = QStringLiteral("1.4.0");
    config.downloadDirectory = downloads();
    Updater updater(config, network, scheduler, bridge);
    ASSERT_EQ(updater.start(), std::nullopt);
    bridge.attach(&updater);

    (void)check(updater);
    ASSERT_TRUE(drive([&app]() { return app.names().endsWith(QStringLiteral("failed")); }));

    // The same path as a good update up to "downloading", because the signature can be judged only
    // once the package is there.
    EXPECT_EQ(app.names(), (QStringList{"idle", "checking", "available", "downloading", "failed"}));
    // The app receives the full sentence meant for the user, so changing the wording means
    // changing it here too.
    EXPECT_EQ(app.statuses.back().value("message", std::string()),
              "The downloaded update is not signed by Lirva's developers and was deleted.");
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

} // namespace
} // namespace lirva::host::update
