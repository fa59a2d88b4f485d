#pragma once

#include "app/base/deep_link/link_deduplicator.h"
#include "app/base/single_instance/link_policy.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::base::deep_link {

class IncomingLinks;

// Turns a link into an action: join a shared session, open an invite, a
// playlist author's ratings, a catalogue playlist, album or artist, play a
// song by ISRC, finish the second streaming service's sign-in, or push the
// first matching route. Only links the policy allows are routed (the
// application's scheme, https on the product's web hosts). Links act only
// once the application and home pages are ready, and are dropped when that
// takes longer than kReadyLimitMs.
class DeepLink final : public QObject {
    Q_OBJECT
public:
    static constexpr auto kTag = "DeepLink";
    // Long enough for a slow start-up, short enough that a link nobody will
    // ever route does not wait for the life of the process.
    static constexpr qint64 kReadyLimitMs = 60'000;

    DeepLink(di::ServiceContainer &container, utils::Scheduler &scheduler, utils::Logger &logger,
             single_instance::LinkPolicy policy, QObject *parent = nullptr);
    ~DeepLink() override;

    // Subscribes once; every link is handled in a task of its own.
    void initUniLinks(IncomingLinks &links);
    void dispose();
    [[nodiscard]] bool isSubscribed() const { return static_cast<bool>(m_subscription); }

    // True when the link was taken (even without effect, or dropped because
    // the pages were not ready in time), false when not: refused by the
    // policy or matching no route.
    [[nodiscard]] QCoro::Task<bool> processLink(std::optional<QUrl> uri);

    // "lirvaapp://auth/apple/callback": the sign-in flow's own link.
    [[nodiscard]] static bool isSignInCallback(const QUrl &uri);

    // The link as the routes read it. A link of the application's scheme
    // names its route in the host and path together: "lirvaapp://settings",
    // "lirvaapp:///settings" and "lirvaapp://open/settings" (the host "open"
    // names nothing) all become "lirvaapp://open/settings", query and
    // fragment kept. Web links are returned unchanged.
    [[nodiscard]] static QUrl routeLinkOf(const QUrl &uri);

    [[nodiscard]] const LinkDeduplicator &deduplicator() const { return m_recent; }

private:
    [[nodiscard]] QCoro::Task<bool> processReady(QUrl uri);
    [[nodiscard]] QCoro::Task<bool> spotifyCallback(QUrl uri);
    [[nodiscard]] bool defaultProcess(const QUrl &uri);
    void handleIncoming(const QUrl &uri);

    di::ServiceContainer *m_container;
    utils::Scheduler *m_scheduler;
    utils::Logger *m_logger;
    single_instance::LinkPolicy m_policy;
    LinkDeduplicator m_recent;
    QMetaObject::Connection m_subscription;
};

// The application's share-link builder: no shortening, just the parsed URI.
class ShareLink {
public:
    // Throws std::invalid_argument when `text` is not a valid URI.
    [[nodiscard]] QUrl createDynamicLink(const QString &text) const;
};

} // namespace lirva::app::base::deep_link
