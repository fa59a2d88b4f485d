#include "app/core/link_delivery.h"

#include "app/core/deep_link/incoming_links.h"
#include "app/core/single_instance/link_forwarding.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QCoreApplication>

namespace lirva::app::core {

LinkDelivery::Outcome LinkDelivery::begin(const QStringList &arguments,
                                          deep_link::IncomingLinks &links,
                                          const QString &serverName,
                                          std::function<void()> onActivate) {
    const single_instance::LinkPolicy policy;
    const QList<QUrl> fromCommandLine = policy.linksFromArguments(arguments);
    // Parented to the application, so it lives as long as the process does.
    auto *server = new single_instance::LinkForwardServer(utils::QtScheduler::instance(), policy,
                                                          QCoreApplication::instance());
    utils::Logger &logger = utils::LoggerDi::logger(QStringLiteral("serviceDeepLink"));
    switch (server->listen(serverName)) {
    case single_instance::LinkForwardServer::ListenResult::otherInstanceRunning:
        delete server;
        if (single_instance::forwardToRunningInstance(fromCommandLine, serverName)) {
            return Outcome::forwarded;
        }
        logger.w(QStringLiteral("Running instance did not take the links"),
                 QStringLiteral("LinkDelivery"));
        break;
    case single_instance::LinkForwardServer::ListenResult::failed:
        logger.w(QStringLiteral("Link socket unavailable; links of later launches are lost"),
                 QStringLiteral("LinkDelivery"));
        delete server;
        break;
    case single_instance::LinkForwardServer::ListenResult::listening:
        QObject::connect(server, &single_instance::LinkForwardServer::linkReceived, &links,
                         &deep_link::IncomingLinks::deliver);
        QObject::connect(server, &single_instance::LinkForwardServer::linkRejected, server,
                         [&logger](const QString &reason) {
                             logger.w(QStringLiteral("Forwarded link refused: ") + reason,
                                      QStringLiteral("LinkDelivery"));
                         });
        if (onActivate) {
            QObject::connect(server, &single_instance::LinkForwardServer::activationRequested,
                             server, onActivate);
            QObject::connect(server, &single_instance::LinkForwardServer::linkReceived, server,
                             onActivate);
        }
        for (const QUrl &link : fromCommandLine) {
            links.deliver(link);
        }
        return Outcome::firstInstance;
    }
    for (const QUrl &link : fromCommandLine) {
        links.deliver(link);
    }
    return Outcome::standalone;
}

} // namespace lirva::app::core
