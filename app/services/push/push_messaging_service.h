#pragma once

#include "utils/logger.h"
#include "utils/scheduler.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

namespace lirva::app::base::navigation {
class PageReadiness;
}

namespace lirva::app::services::push {

class PushMessageHandler;
class PushService;
class PushTransport;

// Connects the messaging transport to push handling: messages in front and
// opened messages to the handler, the launch message as a tap, the token to
// the backend (again on every refresh). Failures of the transport are logged
// and never reach the user; the application goes on without push.
class PushMessagingService final : public QObject {
    Q_OBJECT

public:
    static constexpr const char *kTag = "PushMessagingService";
    static constexpr qint64 kPermissionDelayMs = 1000;

    // `configIsTest`: the configuration file's environment is "test", where no
    // permission is asked and no token is sent.
    PushMessagingService(PushTransport &transport, PushService &pushService,
                         PushMessageHandler &handler, utils::Logger &logger, bool configIsTest,
                         QObject *parent = nullptr);

    QCoro::Task<void> init();
    QCoro::Task<void> requestPermission();

    // Once the application page exists, waits a second and asks for the
    // permission. Nothing waits meanwhile: a connection and a timer, both
    // dropped with the service.
    void schedulePermissionRequest(base::navigation::PageReadiness &readiness,
                                   utils::Scheduler &scheduler);

    [[nodiscard]] bool isReady() const { return ready_; }

private:
    QCoro::Task<void> handleInitialMessageAsync();

    PushTransport &transport_;
    PushService &pushService_;
    PushMessageHandler &handler_;
    utils::Logger &logger_;
    const bool configIsTest_;
    bool ready_ = false;
    bool listeningToRefresh_ = false;
};

} // namespace lirva::app::services::push
