/*
 * Decides at launch whether this process handles links itself or hands them to an instance already
 * running. The command line is first filtered by the link policy, then the process tries to listen
 * on the per-user socket, and the result picks the path. A first instance connects the socket to
 * the incoming-link stream and delivers its own links. A later one forwards its links, and if that
 * fails it delivers them locally like an instance without a socket.
 */
#include "app/core/link_delivery.h"

#include "app/base/config/app_settings.h"
#include "app/base/deep_link/incoming_links.h"
#include "app/base/single_instance/link_forwarding.h"
#include "app/base/single_instance/link_policy.h"
#include "utils/asset_loader.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QCoreApplication>

namespace lirva::app::core {

namespace {

// Enough of a refused argument to recognise it in the log.
constexpr qsizetype kLoggedArgumentChars = 120;

} // namespace

// Anything thrown while the configuration is read or the policy is built ends in the catch-all, so
// a bad asset costs the web links but does not stop the launch.
base::single_instance::LinkPolicy
LinkDelivery::policyOfConfiguration(const utils::AssetLoader &assets) {
    try {
        return base::single_instance::LinkPolicy(
            base::config::AppSettingsPersistent::appConfigNow(assets).webHosts());
    } catch (...) {
        utils::LoggerDi::logger(QStringLiteral("serviceDeepLink"))
            .w(QStringLiteral("No configuration, web links are refused: ") +
                   utils::describeException(std::current_exception()),
               QStringLiteral("LinkDelivery"));
        return base::single_instance::LinkPolicy();
    }
}

LinkDelivery::Outcome LinkDelivery::begin(const QStringList &arguments,
                                          base::deep_link::IncomingLinks &links,
                                          const QString &serverName,
                                          const base::single_instance::LinkPolicy &policy,
                                          std::function<void()> onActivate) {
    utils::Logger &logger = utils::LoggerDi::logger(QStringLiteral("serviceDeepLink"));
    QList<base::single_instance::LinkRefusal> refusals;
    const QList<QUrl> fromCommandLine = policy.linksFromArguments(arguments, &refusals);
    // Refusals do not hold up the accepted links. The text is cut for the log, so of a
    // 500-character argument the first 120 are written.
    for (const base::single_instance::LinkRefusal &refusal : refusals) {
        logger.w(QStringLiteral("Link of the command line refused (") + refusal.reason +
                     QStringLiteral("): ") + refusal.text.left(kLoggedArgumentChars),
                 QStringLiteral("LinkDelivery"));
    }
    // Parented to the application, so it lives as long as the process does.
    auto *server = new base::single_instance::LinkForwardServer(
        utils::QtScheduler::instance(), policy, QCoreApplication::instance());
    // Only the listening case returns from inside the switch on success. A failed hand-over and a
    // failed socket both break out to the shared local delivery at the end.
    switch (server->listen(serverName)) {
    case base::single_instance::LinkForwardServer::ListenResult::otherInstanceRunning: {
        delete server;
        // Called with an empty list too, so a second launch without links also ends as `forwarded`
        // once the running instance has answered.
        const base::single_instance::ForwardResult result =
            base::single_instance::forwardToRunningInstance(fromCommandLine, serverName);
        if (result == base::single_instance::ForwardResult::delivered) {
            return Outcome::forwarded;
        }
        // The links are not lost: this launch goes on and handles them.
        logger.w(QStringLiteral("Running instance did not take the links (") +
                     base::single_instance::forwardResultText(result) +
                     QStringLiteral("); this instance handles them"),
                 QStringLiteral("LinkDelivery"));
        break;
    }
    case base::single_instance::LinkForwardServer::ListenResult::failed:
        logger.w(QStringLiteral("Link socket unavailable; links of later launches are lost"),
                 QStringLiteral("LinkDelivery"));
        delete server;
        break;
    case base::single_instance::LinkForwardServer::ListenResult::listening:
        QObject::connect(server, &base::single_instance::LinkForwardServer::linkReceived, &links,
                         &base::deep_link::IncomingLinks::deliver);
        // The logger is captured by reference and used for as long as the server lives, so it must
        // outlast the server.
        QObject::connect(server, &base::single_instance::LinkForwardServer::linkRejected, server,
                         [&logger](const QString &reason) {
                             logger.w(QStringLiteral("Forwarded link refused: ") + reason,
                                      QStringLiteral("LinkDelivery"));
                         });
        // An empty std::function would throw when called, hence the check. Both signals are
        // connected, so a forwarded link brings the window forward as a bare activation does,
        // while a refused one does not. The link's delivery was connected earlier, and Qt runs
        // slots in connection order.
        if (onActivate) {
            QObject::connect(server, &base::single_instance::LinkForwardServer::activationRequested,
                             server, onActivate);
            QObject::connect(server, &base::single_instance::LinkForwardServer::linkReceived,
                             server, onActivate);
        }
        for (const QUrl &link : fromCommandLine) {
            links.deliver(link);
        }
        return Outcome::firstInstance;
    }
    // Reached when there is no server of our own. The listening case has already returned, so no
    // link is delivered twice here.
    for (const QUrl &link : fromCommandLine) {
        links.deliver(link);
    }
    return Outcome::standalone;
}

} // namespace lirva::app::core
