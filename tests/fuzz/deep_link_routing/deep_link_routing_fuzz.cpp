// The input is a link as it reaches the deep-link service (from the command
// line, another instance or a push message) and as a location the platform
// reports to the router. Routing must finish at once when the pages are
// ready, must route nothing the link policy refuses (another host, user
// information, another port) and must not depend on which of the product's
// web hosts a link names. The router itself must take any URI.
#include "app/base/deep_link/deep_link.h"
#include "app/base/deep_link/deep_link_handlers.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_readiness.h"
#include "app/base/single_instance/link_policy.h"
#include "router/base_router_delegate.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/logger_di.h"
#include "utils/logger_output.h"
#include "utils/virtual_scheduler.h"

#include <cstdlib>

namespace deep_link_routing_fuzz {

using namespace lirva::app::base;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const single_instance::LinkPolicy &policy() {
    static const single_instance::LinkPolicy shipped(
        {QStringLiteral("lirva.app"), QStringLiteral("www.lirva.app")});
    return shipped;
}

// Logging is not under test; writing every warning would slow the search.
class SilentOutput final : public lirva::utils::LoggerOutput {
public:
    using LoggerOutput::LoggerOutput;

protected:
    void write(const lirva::utils::LogRecord &) override {}
};

void silenceLogs() {
    static const bool done = []() {
        lirva::utils::LoggerDi::resetForTests(
            {[](lirva::utils::LogLevel level, const QString &path) {
                return std::make_unique<SilentOutput>(level, path);
            }});
        return true;
    }();
    (void)done;
}

class RecordingHandlers final : public deep_link::DeepLinkHandlers {
public:
    QCoro::Task<void> openShareLinkAsync(QString shortId) override {
        calls << QStringLiteral("share ") + shortId;
        co_return;
    }
    QCoro::Task<void> playSongByIsrcAsync(QString isrc, QString storefront) override {
        calls << QStringLiteral("song ") + isrc + QLatin1Char(' ') + storefront;
        co_return;
    }
    QCoro::Task<void> exchangeSpotifyCodeAsync(QString code, QString,
                                               std::optional<QString> state) override {
        calls << QStringLiteral("spotify ") + code + QLatin1Char(' ') +
                     state.value_or(QStringLiteral("-"));
        co_return;
    }
    void sharedOpen(const QString &kind, const QString &id, const QString &storefront) override {
        calls << QStringLiteral("opened ") + kind + QLatin1Char(' ') + id + QLatin1Char(' ') +
                     storefront;
    }
    QStringList calls;
};

struct Routed {
    bool taken = false;
    QStringList pages;
    QStringList calls;
    friend bool operator==(const Routed &, const Routed &) = default;
};

QCoro::Task<void> processInto(deep_link::DeepLink *link, QUrl url, bool *taken, bool *finished) {
    *taken = co_await link->processLink(url);
    *finished = true;
}

QStringList pageNames(const lirva::router::BaseRouterDelegate &home) {
    QStringList names;
    for (const lirva::router::RoutePage &page :
         home.pages().value_or(std::vector<lirva::router::RoutePage>{})) {
        names << page.name;
    }
    return names;
}

// The application a link goes through: pages ready, every feature present.
// Built once (the route table is the costly part); each link starts from the
// intro page, and time moves past the repeat window between links.
struct Application {
    Application() {
        navigation::NavigationDi().registerScreenBaseScope(container);
        auto readiness = std::make_shared<navigation::PageReadiness>();
        readiness->markAppPageReady();
        readiness->markHomePageReady();
        container.registerSingleton(readiness);
        container.registerSingleton<deep_link::DeepLinkHandlers>(handlers);
        home = navigation::NavigationDi::homeI(container);
    }

    Routed route(const QUrl &url) {
        home->replace(QUrl(QStringLiteral("/intro")));
        handlers->calls.clear();
        Routed routed;
        bool finished = false;
        auto task = processInto(&link, url, &routed.taken, &finished);
        // Nothing waits: the pages are ready and the features answer at once.
        require(finished);
        routed.pages = pageNames(*home).mid(1);
        routed.calls = handlers->calls;
        scheduler.advance(2'000);
        return routed;
    }

    lirva::utils::VirtualScheduler scheduler;
    di::ServiceContainer container;
    std::shared_ptr<RecordingHandlers> handlers = std::make_shared<RecordingHandlers>();
    std::shared_ptr<navigation::NavlvRouterDelegate> home;
    deep_link::DeepLink link{container, scheduler,
                             lirva::utils::LoggerDi::logger(QStringLiteral("serviceDeepLink")),
                             policy()};
};

Routed route(const QUrl &url) {
    static Application application;
    return application.route(url);
}

// The router under the deep-link rules takes any URI and any location.
void routeRaw(const QUrl &url, const QString &location) {
    static di::ServiceContainer container;
    static const bool registered = []() {
        navigation::NavigationDi().registerScreenBaseScope(container);
        return true;
    }();
    (void)registered;
    const auto home = navigation::NavigationDi::homeI(container);
    (void)lirva::router::RouteState::segmentsOf(url);
    home->replace(QUrl(QStringLiteral("/intro")));
    home->push(url);
    require(home->pages().has_value() && home->pages()->size() == 2);
    const lirva::router::RouteState reported =
        navigation::NavigationDi::stateRouteParser(container)->parseRouteInformation(
            lirva::router::RouteInformation{location, lirva::utils::Json()});
    home->setNewRoutePath(reported);
    home->replace(url);
    require(home->pages().has_value() && home->pages()->size() == 1);
    (void)home->pop();
    require(!home->buildPage().empty());
}

} // namespace deep_link_routing_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace deep_link_routing_fuzz;
    lirva::fuzz::ensureCoreApplication();
    silenceLogs();
    const QString text = lirva::fuzz::toText(data, size);
    const QUrl url(text, QUrl::StrictMode);

    routeRaw(url, text);

    const Routed routed = route(url);
    // Independent of the policy's code: a web link that acts is one of ours.
    const bool acted = routed.taken || !routed.pages.isEmpty() || !routed.calls.isEmpty();
    if (acted && url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0) {
        const QString host = url.host(QUrl::FullyEncoded).toLower();
        require(host == QStringLiteral("lirva.app") || host == QStringLiteral("www.lirva.app"));
        require(!url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')));
        require(url.port(443) == 443);
    }
    if (!policy().allows(url)) {
        require(routed == Routed{});
        return 0;
    }
    // Every form of a route of the application's scheme routes alike.
    const QUrl canonical = deep_link::DeepLink::routeLinkOf(url);
    if (canonical != url && !deep_link::DeepLink::isSignInCallback(url) &&
        policy().allows(canonical)) {
        require(route(canonical) == routed);
    }
    if (url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0) {
        QUrl other = url;
        other.setHost(url.host().compare(QStringLiteral("lirva.app"), Qt::CaseInsensitive) == 0
                          ? QStringLiteral("www.lirva.app")
                          : QStringLiteral("lirva.app"));
        // Four more letters may pass the bound: only a link taken is compared.
        if (policy().allows(other)) {
            require(route(other) == routed);
        }
    }
    return 0;
}
