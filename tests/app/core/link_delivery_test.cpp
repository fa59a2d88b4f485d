/*
 * Checks how the links of a command line reach an app that is already running, and which web hosts
 * the policy lets through. The fixture puts a listening server and the launch that begins delivery
 * in one process: the launch sifts its arguments by the policy, passes the accepted link over the
 * local socket, and the server's signal fills a list the test reads. The remaining tests build the
 * policy from a configuration, once the shipped one and once an empty directory.
 */
#include "app/core/link_delivery.h"

#include "app/base/deep_link/incoming_links.h"
#include "app/base/single_instance/link_forwarding.h"
#include "app/base/single_instance/link_policy.h"
#include "app/core/main.h"
#include "utils/asset_loader.h"
#include "utils/virtual_scheduler.h"

#include "tests/support/run_task.h"
#include "tests/utils/log_capture.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::core {
namespace {

class LinkDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The socket name lies inside a fresh temporary directory, so tests running side by side
        // do not meet on one server.
        ASSERT_TRUE(dir.isValid());
        name = dir.filePath(QStringLiteral("links"));
        QObject::connect(&running, &base::single_instance::LinkForwardServer::linkReceived,
                         &running, [this](const QUrl &url) { received << url.toString(); });
    }
    QStringList warnings() const {
        QStringList messages;
        for (const auto &entry : logs.entriesOf(QStringLiteral("serviceDeepLink"))) {
            messages << entry.record.message;
        }
        return messages;
    }

    test::LogCapture logs;
    QTemporaryDir dir;
    QString name;
    base::single_instance::LinkPolicy policy{{QStringLiteral("lirva.app")}};
    // Declared before the server, which is constructed from the scheduler and the policy; members
    // are initialised in declaration order.
    utils::VirtualScheduler scheduler;
    // The instance that runs already.
    base::single_instance::LinkForwardServer running{scheduler, policy};
    base::deep_link::IncomingLinks links;
    QStringList received;
};

TEST_F(LinkDeliveryTest, LinksRefusedAtIntakeAreLoggedAndTheRestIsForwarded) {
    ASSERT_EQ(running.listen(name),
              base::single_instance::LinkForwardServer::ListenResult::listening);
    // The fixed part has 25 characters, so the link is 725 characters long, though its host is
    // allowed. The expected warning quotes the first 120: those 25 and 95 of the repeated letters.
    const QString longInvite =
        QStringLiteral("https://lirva.app/invite/") + QString(700, QChar(0x0436));
    const LinkDelivery::Outcome outcome =
        LinkDelivery::begin({QStringLiteral("lirva"), QStringLiteral("lirvaapp://open/feed"),
                             longInvite, QStringLiteral("https://any.host/settings")},
                            links, name, policy);
    EXPECT_EQ(outcome, LinkDelivery::Outcome::forwarded);
    // The message arrives through the event loop, so the list stays empty until events are pumped.
    ASSERT_TRUE(test::pumpUntil([this]() { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{QStringLiteral("lirvaapp://open/feed")});
    EXPECT_EQ(warnings(),
              (QStringList{QStringLiteral("Link of the command line refused (too long): ") +
                               longInvite.left(120),
                           QStringLiteral("Link of the command line refused (web host not "
                                          "allowed): https://any.host/settings")}));
}

TEST(LinkDeliveryPolicy, WebHostsComeFromTheShippedConfiguration) {
    Main::initialiseAssets();
    EXPECT_EQ(LinkDelivery::policyOfConfiguration(utils::AssetLoader()).webHosts(),
              (QStringList{QStringLiteral("lirva.app"), QStringLiteral("www.lirva.app")}));
}

TEST(LinkDeliveryPolicy, WithoutConfigurationOnlyTheAppSchemePasses) {
    test::LogCapture logs;
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const base::single_instance::LinkPolicy policy =
        LinkDelivery::policyOfConfiguration(utils::AssetLoader(QStringList{empty.path()}));
    EXPECT_TRUE(policy.webHosts().isEmpty());
    EXPECT_FALSE(policy.accept(QStringLiteral("https://lirva.app/s/AbC")).has_value());
    EXPECT_TRUE(policy.accept(QStringLiteral("lirvaapp://open/feed")).has_value());
    // One entry in all: the missing configuration is logged once, and the refusal above adds none.
    ASSERT_EQ(logs.entriesOf(QStringLiteral("serviceDeepLink")).size(), 1U);
}

} // namespace
} // namespace lirva::app::core
