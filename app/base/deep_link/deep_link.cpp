/*
 * Takes a link through the policy check, normalisation, a wait for page readiness and then
 * dispatch by path segments. Links from the system enter through handleIncoming, which spawns a
 * task per link; other callers await processLink directly. processReady picks an action from the
 * number and text of the segments, and what it does not know goes to defaultProcess, which tries
 * the route table. The bool passed back means that the link was recognised, not that its action
 * succeeded. The object can be destroyed during a wait, so code that goes on afterwards checks a
 * QPointer or uses locals only.
 */
#include "app/base/deep_link/deep_link.h"
#include "app/base/deep_link/share_link_short_id.h"

#include "api/rest/operation.h"

#include "app/base/deep_link/deep_link_handlers.h"
#include "app/base/deep_link/incoming_links.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_readiness.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>

#include <stdexcept>

namespace lirva::app::base::deep_link {

namespace {

const QString kTagText = QString::fromLatin1(DeepLink::kTag);

std::shared_ptr<DeepLinkHandlers> handlersOf(const di::ServiceContainer &container) {
    return container.isRegistered<DeepLinkHandlers>() ? container.get<DeepLinkHandlers>() : nullptr;
}

// Empty both when the key is absent and when its value is empty; callers treat the two alike.
QString nonEmptyQuery(const QUrl &uri, const QString &key) {
    return QUrlQuery(uri).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

DeepLink::DeepLink(di::ServiceContainer &container, utils::Scheduler &scheduler,
                   utils::Logger &logger, single_instance::LinkPolicy policy, QObject *parent)
    : QObject(parent)
    , m_container(&container)
    , m_scheduler(&scheduler)
    , m_logger(&logger)
    , m_policy(std::move(policy))
    , m_recent(scheduler) {}

DeepLink::~DeepLink() {
    dispose();
}

bool DeepLink::isSignInCallback(const QUrl &uri) {
    return uri.scheme() == QStringLiteral("lirvaapp") && uri.host() == QStringLiteral("auth") &&
           uri.path() == QStringLiteral("/apple/callback");
}

QUrl DeepLink::routeLinkOf(const QUrl &uri) {
    if (uri.scheme() != QStringLiteral("lirvaapp")) {
        return uri;
    }
    const QString host = uri.host(QUrl::FullyEncoded);
    if (host == QStringLiteral("open") || (host.isEmpty() && uri.path().isEmpty())) {
        return uri;
    }
    QUrl route = uri;
    const QString path = uri.path(QUrl::FullyEncoded);
    QString joined = host.isEmpty() ? path : QLatin1Char('/') + host + path;
    if (!joined.startsWith(QLatin1Char('/'))) {
        joined.prepend(QLatin1Char('/'));
    }
    route.setHost(QStringLiteral("open"));
    route.setPath(joined, QUrl::StrictMode);
    return route.isValid() ? route : uri;
}

void DeepLink::initUniLinks(IncomingLinks &links) {
    if (m_subscription) {
        return;
    }
    // Connected before attach, which switches delivery from keeping links to emitting them: in the
    // other order a link emitted in between would reach nobody. The kept links come back as a list
    // and are not emitted.
    m_subscription = connect(&links, &IncomingLinks::linkArrived, this, &DeepLink::handleIncoming);
    for (const QUrl &link : links.attach()) {
        handleIncoming(link);
    }
}

void DeepLink::dispose() {
    if (m_subscription) {
        disconnect(m_subscription);
        m_subscription = {};
    }
}

void DeepLink::handleIncoming(const QUrl &uri) {
    QPointer<DeepLink> self(this);
    utils::Logger *logger = m_logger;
    // Everything is a parameter, not a capture: a coroutine copies its parameters into its frame,
    // while captures would die with the lambda object at the end of this statement. The separate
    // logger pointer stays usable after the DeepLink is gone.
    utils::spawn([](QPointer<DeepLink> link, QUrl url, utils::Logger *log) -> QCoro::Task<void> {
        try {
            if (!link) {
                co_return;
            }
            const bool taken = co_await link->processLink(url);
            if (!taken) {
                log->w(QStringLiteral("Link ") + url.toString() +
                           QStringLiteral(" is not handled."),
                       kTagText);
            }
        } catch (...) {
            const auto error = std::current_exception();
            log->e(utils::describeException(error), error, kTagText);
        }
    }(self, uri, logger));
}

QCoro::Task<bool> DeepLink::processLink(std::optional<QUrl> uri) {
    // Routes match paths only, so the host is checked here, before anything
    // else: a web link of another host is not ours whatever its path.
    if (!uri || !m_policy.allows(*uri)) {
        co_return false;
    }
    // Taken without any action here. Tested on the link as it arrived, because routeLinkOf would
    // turn the host "auth" into the first path segment.
    if (isSignInCallback(*uri)) {
        co_return true;
    }
    // From here on every form of a route link is the same link (and counts
    // as the same one against repeats).
    const QUrl route = routeLinkOf(*uri);
    QPointer<DeepLink> self(this);
    if (m_container->isRegistered<navigation::PageReadiness>()) {
        const auto readiness = m_container->get<navigation::PageReadiness>();
        utils::Logger *logger = m_logger;
        bool ready = true;
        // Only the time limit is handled; other errors go to the caller. Without a registered
        // PageReadiness the link goes on at once.
        try {
            co_await readiness->pagesReadyAsync(*m_scheduler, kReadyLimitMs);
        } catch (const utils::TimeoutError &) {
            ready = false;
        }
        // The object may have gone during the wait, so the copied logger is used. Returning true
        // keeps handleIncoming from reporting the dropped link a second time as not handled.
        if (!ready) {
            logger->w(QStringLiteral("Link ") + uri->toString() +
                          QStringLiteral(" dropped: the app was not ready within ") +
                          QString::number(kReadyLimitMs) + QStringLiteral(" ms."),
                      kTagText);
            co_return true;
        }
        if (!self) {
            co_return false;
        }
    }
    co_return co_await processReady(route);
}

QCoro::Task<bool> DeepLink::processReady(QUrl uri) {
    QPointer<DeepLink> self(this);
    const QStringList segments = router::RouteState::segmentsOf(uri);
    const auto count = segments.size();
    if (count == 0) {
        co_return true;
    }
    const std::shared_ptr<DeepLinkHandlers> handlers = handlersOf(*m_container);
    if (count == 2 &&
        (segments[0] == QStringLiteral("share") || segments[0] == QStringLiteral("s"))) {
        // The id goes into requests to the backend: only an id of the
        // short-id form goes on ("", "." or ".." never do).
        const QString &shortId = segments[1];
        if (!isShareLinkShortId(shortId)) {
            m_logger->w(QStringLiteral("Share link not opened: its id is not a share link id."),
                        kTagText);
        } else if (handlers) {
            co_await handlers->openShareLinkAsync(shortId);
        } else {
            m_logger->w(QStringLiteral("Share link ") + segments[1] +
                            QStringLiteral(" not opened: no link actions are registered."),
                        kTagText);
        }
        co_return true;
    }
    auto home = navigation::NavigationDi::homeI(*m_container);
    if (count == 2 && segments[0] == QStringLiteral("invite")) {
        // The token goes into requests to the backend: only a token of the
        // form it issues goes on. It is a credential: never logged.
        if (api::rest::isInviteTokenForm(segments[1])) {
            navigation::RelationshipInviteNavigate::open(*home, segments[1]);
        } else {
            m_logger->w(QStringLiteral("Invitation link not opened: its token is not an "
                                       "invitation token."),
                        kTagText);
        }
        co_return true;
    }
    // Matches "/playlist/us/p1/author" with an optional fifth segment, where only "dislikes"
    // selects dislikes. With four segments the count test comes first and keeps segments[4] from
    // being read out of range. The id (segment 2) is passed before the storefront (segment 1).
    if ((count == 4 || count == 5) && segments[0] == QStringLiteral("playlist") &&
        segments[3] == QStringLiteral("author")) {
        const bool likes = count == 4 || segments[4] != QStringLiteral("dislikes");
        navigation::PlaylistAuthorNavigate::open(*home, likes, segments[2], segments[1]);
        co_return true;
    }
    if (count != 3) {
        co_return defaultProcess(uri);
    }
    const QString &kind = segments[0];
    const QString &storefront = segments[1];
    const QString &id = segments[2];
    if (kind == QStringLiteral("playlist")) {
        navigation::PlaylistDetailArgs args;
        args.id = id;
        args.store = storefront;
        navigation::PlaylistDetailNavigate::open(*home, args);
    } else if (kind == QStringLiteral("album")) {
        navigation::AlbumNavigate::open(*home, id, storefront);
    } else if (kind == QStringLiteral("artist")) {
        navigation::ArtistNavigate::open(
            *home, navigation::ArtistArgs{id, storefront, std::nullopt, std::nullopt});
    } else if (kind == QStringLiteral("song")) {
        if (handlers) {
            co_await handlers->playSongByIsrcAsync(id, storefront);
        } else {
            m_logger->w(QStringLiteral("Song link not played: no link actions are registered."),
                        kTagText);
        }
    } else if (kind == QStringLiteral("api")) {
        // The callback path also has three segments, so it arrives here as kind "api". Another
        // "api" path gives false and is tried on the route table, provided the object still exists
        // after the wait.
        const bool taken = co_await spotifyCallback(uri);
        if (!self) {
            co_return taken;
        }
        co_return taken ? true : defaultProcess(uri);
    } else {
        co_return defaultProcess(uri);
    }
    // Reached only for playlist, album, artist and song; the other kinds have returned. After the
    // wait for a song only locals are used, which stay valid if the object is gone.
    if (handlers) {
        handlers->sharedOpen(kind, id, storefront);
    }
    co_return true;
}

QCoro::Task<bool> DeepLink::spotifyCallback(QUrl uri) {
    const QStringList segments = router::RouteState::segmentsOf(uri);
    // This is the only false result: once the path matches, the link is taken even when the
    // sign-in fails.
    if (segments !=
        QStringList{QStringLiteral("api"), QStringLiteral("spotify"), QStringLiteral("callback")}) {
        co_return false;
    }
    utils::Logger *logger = m_logger;
    const QString error = nonEmptyQuery(uri, QStringLiteral("error"));
    const QString code = nonEmptyQuery(uri, QStringLiteral("code"));
    if (!error.isEmpty()) {
        logger->w(QStringLiteral("Spotify OAuth callback returned error: ") + error, kTagText);
    } else if (!code.isEmpty()) {
        // OAuth expects the redirect URI in the exchange to equal the one in the authorisation
        // request, so scheme, authority and path are kept and the query with the code and state is
        // left off.
        const QString redirect = uri.scheme() + QStringLiteral("://") + uri.authority() +
                                 QLatin1Char('/') + segments.join(QLatin1Char('/'));
        const QUrlQuery query(uri);
        // An absent state stays distinct from an empty one: "?code=a" gives none, "?code=a&state="
        // gives an empty string.
        const std::optional<QString> state = query.hasQueryItem(QStringLiteral("state"))
                                                 ? std::optional<QString>(query.queryItemValue(
                                                       QStringLiteral("state"), QUrl::FullyDecoded))
                                                 : std::nullopt;
        const std::shared_ptr<DeepLinkHandlers> handlers = handlersOf(*m_container);
        try {
            if (!handlers) {
                throw std::runtime_error("the Spotify sign-in is not available");
            }
            co_await handlers->exchangeSpotifyCodeAsync(code, redirect, state);
            logger->i(QStringLiteral("Spotify OAuth callback handled successfully."), kTagText);
        } catch (...) {
            const auto failure = std::current_exception();
            logger->e(utils::describeException(failure), failure, kTagText);
        }
    } else {
        // Without the query: it carries the flow's state.
        logger->w(QStringLiteral("Spotify OAuth callback without code: ") +
                      uri.toString(QUrl::RemoveQuery),
                  kTagText);
    }
    co_return true;
}

bool DeepLink::defaultProcess(const QUrl &uri) {
    auto home = navigation::NavigationDi::homeI(*m_container);
    const std::vector<router::RouteConfig> &routes = home->routes();
    // The state as it arrived, not made absolute; the unknown route is left out.
    const router::RouteState state{uri, nullptr, {}};
    // The last route is the unknown one, so of three routes two are tried. An empty list is tested
    // first, since end() - 1 would be invalid.
    const auto end = routes.empty() ? routes.end() : routes.end() - 1;
    const bool matched =
        std::any_of(routes.begin(), end,
                    [&state](const router::RouteConfig &route) { return route.matcher(state); });
    if (!matched) {
        return false;
    }
    // A repeat within the window is not pushed but still counts as taken. The key is the whole
    // link, so another query makes it a different link.
    if (m_recent.admit(uri.toString())) {
        home->push(uri);
    }
    return true;
}

QUrl ShareLink::createDynamicLink(const QString &text) const {
    // Strict parsing refuses malformed text instead of correcting it; empty text throws too, as an
    // empty QUrl is not valid.
    const QUrl uri(text, QUrl::StrictMode);
    if (!uri.isValid()) {
        throw std::invalid_argument("not a valid link: " + text.toStdString());
    }
    return uri;
}

} // namespace lirva::app::base::deep_link
