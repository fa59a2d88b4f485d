#include "app/base/config/app_config.h"
#include "app/base/deep_link/deep_link.h"
#include "app/base/deep_link/deep_link_di.h"
#include "app/base/deep_link/deep_link_opener.h"
#include "app/base/deep_link/incoming_links.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_readiness.h"
#include "app/base/single_instance/link_forwarding.h"
#include "app/base/single_instance/link_policy.h"
#include "app/core/link_delivery.h"
#include "tests/support/run_task.h"
#include "tests/utils/log_capture.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::core {
namespace {

// The app's link handling with the shipped web hosts: the deep-link service
// subscribed to the process's incoming links, the router behind it, both
// pages ready.
struct LinkFormsBed {
    LinkFormsBed() {
        base::navigation::NavigationDi().registerScreenBaseScope(container);
        auto configuration =
            std::make_shared<base::config::AppConfig>(base::config::AppConfig::empty());
        configuration->lirvaApi.properties.insert(QStringLiteral("webHosts"),
                                                  QStringLiteral("lirva.app,www.lirva.app"));
        container.registerSingleton(configuration);
        auto readiness = std::make_shared<base::navigation::PageReadiness>();
        readiness->markAppPageReady();
        readiness->markHomePageReady();
        container.registerSingleton(readiness);
        base::deep_link::DeepLinkDi(incoming, scheduler)
            .registerServiceBaseScope(container, base::di::Environment::release);
    }

    QStringList pages() const {
        QStringList names;
        const auto home = base::navigation::NavigationDi::homeI(container);
        for (const auto &page : home->pages().value_or(std::vector<router::RoutePage>{})) {
            names << page.name;
        }
        return names;
    }

    base::single_instance::LinkPolicy policy{
        QStringList{QStringLiteral("lirva.app"), QStringLiteral("www.lirva.app")}};
    test::LogCapture logs;
    utils::VirtualScheduler scheduler;
    base::deep_link::IncomingLinks incoming;
    base::di::ServiceContainer container;
};

enum class LinkPath {
    pushMessage,
    commandLine,
    secondInstance,
};

// Hands `text` to the app the way `path` does and returns the pages the
// router then shows.
QStringList linkFormsDeliver(LinkPath path, const QString &text) {
    LinkFormsBed bed;
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString server = dir.filePath(QStringLiteral("links"));
    switch (path) {
    case LinkPath::pushMessage: {
        // As the push handler parses a message's link.
        const QUrl url(text.trimmed(), QUrl::StrictMode);
        (void)test::runTask(
            bed.container.get<base::deep_link::DeepLinkOpener>()->processLinkAsync(url));
        break;
    }
    case LinkPath::commandLine: {
        // The first launch: nobody listens on the socket yet.
        EXPECT_EQ(
            LinkDelivery::begin({QStringLiteral("lirva"), text}, bed.incoming, server, bed.policy),
            LinkDelivery::Outcome::firstInstance);
        break;
    }
    case LinkPath::secondInstance: {
        // This process runs already; a later launch forwards its argument.
        base::single_instance::LinkForwardServer running(bed.scheduler, bed.policy);
        EXPECT_EQ(running.listen(server),
                  base::single_instance::LinkForwardServer::ListenResult::listening);
        QObject::connect(&running, &base::single_instance::LinkForwardServer::linkReceived,
                         &bed.incoming, &base::deep_link::IncomingLinks::deliver);
        // A message is read once the later launch has closed its end. The
        // later launch connects twice: first to learn whether anyone listens
        // (an empty message, heard as an activation), then with its link;
        // each message ends in one signal here (it carries one link at most).
        int read = 0;
        QObject::connect(&running, &base::single_instance::LinkForwardServer::linkReceived,
                         &running, [&read] { ++read; });
        QObject::connect(&running, &base::single_instance::LinkForwardServer::linkRejected,
                         &running, [&read] { ++read; });
        QObject::connect(&running, &base::single_instance::LinkForwardServer::activationRequested,
                         &running, [&read] { ++read; });
        base::deep_link::IncomingLinks later;
        EXPECT_EQ(LinkDelivery::begin({QStringLiteral("lirva"), text}, later, server, bed.policy),
                  LinkDelivery::Outcome::forwarded);
        EXPECT_TRUE(test::pumpUntil([&read] { return read >= 2; }, bed.scheduler));
        break;
    }
    }
    // Each link is routed in a task of its own; with both pages ready it
    // finishes within the turn it arrived in.
    QCoreApplication::processEvents();
    return bed.pages();
}

struct LinkFormCase {
    const char *name;
    const char *link;
    QStringList pages;
};

class LinkForms : public ::testing::TestWithParam<LinkFormCase> {};

// Whatever path a link takes into the app, the same link opens the same page:
// the forms push messages and tests use work from the command line and from
// a second launch too.
TEST_P(LinkForms, OpenTheSamePageFromEveryPathIntoTheApp) {
    const LinkFormCase &c = GetParam();
    for (const LinkPath path :
         {LinkPath::pushMessage, LinkPath::commandLine, LinkPath::secondInstance}) {
        EXPECT_EQ(linkFormsDeliver(path, QString::fromUtf8(c.link)), c.pages)
            << c.link << " by path " << static_cast<int>(path);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LinkForms,
    ::testing::Values(
        LinkFormCase{"app_scheme_host", "lirvaapp://settings", {"SettingsPage"}},
        LinkFormCase{"app_scheme_open", "lirvaapp://open/settings", {"SettingsPage"}},
        LinkFormCase{"app_scheme_no_host", "lirvaapp:///settings", {"SettingsPage"}},
        LinkFormCase{"app_scheme_bare_path", "lirvaapp:settings", {"SettingsPage"}},
        LinkFormCase{"app_scheme_capitals", "LIRVAAPP://Settings", {"SettingsPage"}},
        LinkFormCase{"app_scheme_query", "lirvaapp://recent?tabIndex=1", {"RecentPage"}},
        LinkFormCase{"app_scheme_invite", "lirvaapp://invite/tok-42", {"RelationshipInvitePage"}},
        LinkFormCase{"app_scheme_playlist", "lirvaapp://playlist/us/pl.1", {"PlaylistDetailPage"}},
        LinkFormCase{"web_link", "https://lirva.app/settings", {"SettingsPage"}},
        LinkFormCase{"web_link_second_host", "https://www.lirva.app/feed", {"FeedPage"}},
        LinkFormCase{"web_link_other_host", "https://any.host/settings", {}},
        LinkFormCase{"other_scheme", "file:///etc/passwd", {}},
        LinkFormCase{"app_scheme_nothing", "lirvaapp://", {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::core
