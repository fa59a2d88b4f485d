// The update checker's decision at launch and its menu item, with the
// updater reading a loopback feed.
#include "host/update_checker.h"

#include "host/update/updater.h"
#include "tests/host/update/update_test_support.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtHttpServer/QHttpServerResponder>
#include <QtNetwork/QNetworkAccessManager>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <gtest/gtest.h>

namespace lirva::host {
namespace {

using update::RecordingUpdateUserDriver;
using update::UpdateTestSigner;

// The phrase is 16 bytes long, so 64 repeats make 1,024. The feed's size and signature and the
// served download all come from these same bytes, which is what makes them agree.
const QByteArray kCheckerPackage = QByteArray("checker package ").repeated(64);

// Holds what a checker points at: the scheduler and network go into the deps as raw pointers. A
// checker declared in a test body is destroyed before the fixture's members, so those pointers
// outlive it.
class UpdateCheckerFixture : public ::testing::Test {
public:
    UpdateCheckerFixture() {
        applicationMenu = menuBar.addMenu(QStringLiteral("Lirva"));
        applicationMenu->addAction(QStringLiteral("About Lirva"));
        applicationMenu->addAction(QStringLiteral("Quit Lirva"));
        // The reply is built when a request arrives, not here, so the package address is asked of
        // the server at that time. The count tells a test whether the feed was read at all.
        server.server().route(QStringLiteral("/appcast.xml"), [this]() {
            ++feedRequests;
            return QHttpServerResponse(
                "application/xml",
                update::updateTestFeed({{QStringLiteral("2.0.0"),
                                         server.url(QStringLiteral("/lirva-2.pkg")).toString(),
                                         kCheckerPackage.size(), signer.sign(kCheckerPackage)}}));
        });
        server.server().route(QStringLiteral("/lirva-2.pkg"), []() {
            return QHttpServerResponse("application/octet-stream", kCheckerPackage);
        });
    }

    QString feed() const { return server.url(QStringLiteral("/appcast.xml")).toString(); }

    // Describes a copy that passes, given a good key: the feed in the info equals the expected one
    // and the receipt flag starts false. A test then spoils one value to see what that value alone
    // decides.
    UpdateCheckerDeps deps(const QString &key) {
        UpdateCheckerDeps d;
        d.info.insert(QStringLiteral("SUPublicEDKey"), key);
        d.info.insert(QStringLiteral("SUFeedURL"), feed());
        // Reads the member when it is called, so a test that changes the flag after building the
        // deps still changes the answer.
        d.hasStoreReceipt = [this]() { return receipt; };
        d.expectedFeedUrl = feed();
        d.currentVersion = QStringLiteral("1.0.0");
        d.downloadDirectory = folder.filePath(QStringLiteral("updates"));
        d.scheduler = &scheduler;
        d.network = &network;
        // The driver is shared by all checkers a test builds, so their offers add up in one list.
        d.userDriver = driver;
        return d;
    }

    QStringList applicationMenuTitles() const {
        QStringList titles;
        for (const QAction *action : applicationMenu->actions()) {
            titles << action->text();
        }
        return titles;
    }

    // Runs the loop (not the virtual clock) until `condition` holds.
    bool drive(const std::function<bool()> &condition) {
        return lirva::test::pumpUntil(condition, scheduler);
    }

    lirva::test::LoopbackHttpServer server;
    utils::VirtualScheduler scheduler;
    QNetworkAccessManager network;
    UpdateTestSigner signer;
    std::shared_ptr<RecordingUpdateUserDriver> driver =
        std::make_shared<RecordingUpdateUserDriver>();
    QTemporaryDir folder;
    QMenuBar menuBar;
    QMenu *applicationMenu = nullptr;
    bool receipt = false;
    int feedRequests = 0;
};

TEST_F(UpdateCheckerFixture, AnEligibleCopyStartsTheUpdaterAndAddsTheItemSecond) {
    UpdateChecker checker(deps(signer.publicKeyBase64()));
    checker.start(&menuBar);
    checker.start(&menuBar); // a second start changes nothing

    ASSERT_NE(checker.controller(), nullptr);
    EXPECT_TRUE(checker.controller()->isStarted());
    // The fixture's menu starts as About, Quit, so the item belongs at index 1. A second item from
    // the repeated start would show up here as a fourth title.
    EXPECT_EQ(applicationMenuTitles(),
              (QStringList{QStringLiteral("About Lirva"), QStringLiteral("Check for Updates\u2026"),
                           QStringLiteral("Quit Lirva")}));
    EXPECT_TRUE(checker.menuItem()->shortcut().isEmpty());

    // The item runs a check the user sees.
    checker.menuItem()->trigger();
    // The feed comes over a real loopback connection, so the offer cannot exist until the event
    // loop has run.
    ASSERT_TRUE(drive([this]() { return !driver->offers.empty(); }));
    EXPECT_EQ(driver->offers.front().version, QStringLiteral("2.0.0"));
    // The virtual clock has not been advanced, so this one read belongs to the click and not to a
    // timed check.
    EXPECT_EQ(feedRequests, 1);
}

TEST_F(UpdateCheckerFixture, IneligibleCopiesGetNeitherUpdaterNorItem) {
    struct Case {
        const char *name;
        QString key;
        QString feed; // empty: the expected one
        bool receipt;
    };
    // Each row breaks a single condition. The 31 and 33 byte keys encode to 44 characters of
    // base64, just as a 32 byte key does, so the length of the text cannot tell them apart; the
    // decoded length has to be checked.
    const Case cases[] = {
        {"key31Bytes", QString::fromLatin1(QByteArray(31, 'k').toBase64()), {}, false},
        {"key33Bytes", QString::fromLatin1(QByteArray(33, 'k').toBase64()), {}, false},
        {"keyBadBase64", QStringLiteral("%%%%not-base64%%%%"), {}, false},
        {"feedWithTrailingSlash", signer.publicKeyBase64(), feed() + u'/', false},
        {"storeReceipt", signer.publicKeyBase64(), {}, true},
    };
    for (const Case &c : cases) {
        receipt = c.receipt;
        UpdateCheckerDeps d = deps(c.key);
        if (!c.feed.isEmpty()) {
            // Replaces the feed in the info while the expected address stays as it was, so the two
            // differ by one slash.
            d.info.insert(QStringLiteral("SUFeedURL"), c.feed);
        }
        UpdateChecker checker(std::move(d));
        checker.start(&menuBar);
        // An ineligible copy still counts as started: the decision was made, and its outcome is
        // that there is no controller.
        EXPECT_TRUE(checker.isStarted()) << c.name;
        EXPECT_EQ(checker.controller(), nullptr) << c.name;
        // Two are the fixture's own About and Quit. The menu is shared by all rows, so an item
        // left behind by one would also fail the next.
        EXPECT_EQ(applicationMenu->actions().size(), 2) << c.name;
    }
    // Two days are 172,800,000 ms, which still fits an int. The loop's checkers are gone by now,
    // so this looks for a timer that one of them left in the scheduler.
    scheduler.advance(2 * 24 * 3600 * 1000);
    EXPECT_EQ(feedRequests, 0);

    // The matching 32-byte key turns it on.
    receipt = false;
    UpdateChecker eligible(deps(signer.publicKeyBase64()));
    eligible.start(&menuBar);
    EXPECT_NE(eligible.controller(), nullptr);
}

TEST_F(UpdateCheckerFixture, WithoutAnApplicationMenuTheUpdaterRunsWithoutItem) {
    QMenuBar empty;
    // The bar exists but holds no menu, while the second checker below gets no bar at all. Both
    // must lose the item and keep the updater.
    UpdateChecker withoutMenus(deps(signer.publicKeyBase64()));
    withoutMenus.start(&empty);
    EXPECT_NE(withoutMenus.controller(), nullptr);
    EXPECT_EQ(withoutMenus.menuItem(), nullptr);

    UpdateChecker withoutBar(deps(signer.publicKeyBase64()));
    withoutBar.start(nullptr);
    EXPECT_NE(withoutBar.controller(), nullptr);
    EXPECT_EQ(withoutBar.menuItem(), nullptr);

    // The background check still offers the update, a minute after launch.
    scheduler.advance(60'000);
    // Two offers, one from each checker, as both report to the fixture's driver. Both checkers
    // have to stay alive until here.
    ASSERT_TRUE(drive([this]() { return driver->offers.size() == 2; }));
}

TEST_F(UpdateCheckerFixture, AnUpdaterThatCannotStartLeavesNoItem) {
    // The download folder would have to be made inside a file.
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    // Opening for writing creates the file on disk, and it stays there after the close.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UpdateCheckerDeps d = deps(signer.publicKeyBase64());
    d.downloadDirectory = folder.filePath(QStringLiteral("blocker/updates"));
    UpdateChecker checker(std::move(d));
    checker.start(&menuBar);
    // Key, feed and receipt are all fine here, so the null controller comes from the failed start
    // and not from eligibility.
    EXPECT_EQ(checker.controller(), nullptr);
    EXPECT_EQ(applicationMenu->actions().size(), 2);
}

TEST_F(UpdateCheckerFixture, TheItemGoesFirstIntoAnEmptyApplicationMenuAndTakesTheLocalisedTitle) {
    applicationMenu->clear();
    UpdateCheckerDeps d = deps(signer.publicKeyBase64());
    // Returns the table and key it was asked for and ignores the third argument, so the title
    // checked below proves which entry was looked up.
    d.localizedText = [](const QString &key, const QString &table, const QString &) {
        return table + u'/' + key;
    };
    UpdateChecker checker(std::move(d));
    checker.start(&menuBar);
    EXPECT_EQ(applicationMenuTitles(),
              QStringList{QStringLiteral("InfoPlist/LirvaCheckForUpdates")});
}

} // namespace
} // namespace lirva::host
