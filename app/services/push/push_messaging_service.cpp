/*
 * Wires the transport's signals to the message handler and the device's token to the push service.
 * init() subscribes, looks for a launch message and clears the badge. requestPermission() is a
 * separate path that goes through permission, token and registration in that order, and
 * schedulePermissionRequest() starts it once the application page is ready. The coroutines can
 * outlive the service, so they hold a QPointer to it and check that after an await before touching
 * a member.
 */
#include "app/services/push/push_messaging_service.h"

#include "app/base/navigation/page_readiness.h"
#include "app/services/push/push_message_handler.h"
#include "app/services/push/push_service.h"
#include "app/services/push/push_transport.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

namespace lirva::app::services::push {

namespace {

const QString &messagingTag() {
    static const QString kText = QString::fromLatin1(PushMessagingService::kTag);
    return kText;
}

} // namespace

PushMessagingService::PushMessagingService(PushTransport &transport, PushService &pushService,
                                           PushMessageHandler &handler, utils::Logger &logger,
                                           bool configIsTest, QObject *parent)
    : QObject(parent)
    , transport_(transport)
    , pushService_(pushService)
    , handler_(handler)
    , logger_(logger)
    , configIsTest_(configIsTest) {}

QCoro::Task<void> PushMessagingService::init() {
    // Set before the connections, so isReady() is true even when the set-up below fails and is
    // logged.
    ready_ = true;
    try {
        // Call init() once: a second call would connect again and every message would be handled
        // twice. The coroutine takes its message by value, so the signal's argument need not
        // outlive the slot.
        connect(
            &transport_, &PushTransport::messageReceived, this,
            [this](const PushMessage &message) { utils::spawn(handler_.onMessageAsync(message)); });
        connect(&transport_, &PushTransport::messageOpened, this,
                [this](const PushMessage &message) { utils::spawn(handler_.onTapAsync(message)); });
        // Spawned, not awaited, so a slow transport does not hold up the rest of init().
        utils::spawn(handleInitialMessageAsync());
        if (transport_.supportsBadge()) {
            transport_.setBadge(0);
        }
    } catch (const std::exception &error) {
        logger_.e(QStringLiteral("init failed"), error, messagingTag());
    }
    co_return;
}

QCoro::Task<void> PushMessagingService::handleInitialMessageAsync() {
    QPointer<PushMessagingService> self(this);
    try {
        const std::optional<PushMessage> initial = co_await transport_.initialMessageAsync();
        // The pointer lives in the coroutine's frame, so it can be read even when the service is
        // gone.
        if (!self) {
            co_return;
        }
        if (initial) {
            co_await handler_.onTapAsync(*initial);
        }
    } catch (const std::exception &error) {
        if (self) {
            logger_.e(QStringLiteral("initial message failed"), error, messagingTag());
        }
    }
}

QCoro::Task<void> PushMessagingService::requestPermission() {
    QPointer<PushMessagingService> self(this);
    logger_.d(QStringLiteral("Try register for push."), messagingTag());
    if (configIsTest_) {
        co_return;
    }
    try {
        // The answer is not used: the token is asked for after a refusal too.
        co_await transport_.requestPermissionAsync();
        if (!self) {
            co_return;
        }
        const std::optional<QString> token = co_await transport_.tokenAsync();
        if (!self || !token) {
            co_return;
        }
        co_await pushService_.sendPush(*token);
        if (!self) {
            co_return;
        }
        // Without the flag, a second request would connect again and each refreshed token would be
        // sent twice.
        if (!listeningToRefresh_) {
            listeningToRefresh_ = true;
            connect(&transport_, &PushTransport::tokenRefreshed, this,
                    [this](const QString &fresh) { utils::spawn(pushService_.sendPush(fresh)); });
        }
    } catch (const std::exception &error) {
        if (self) {
            logger_.e(QStringLiteral("push registration failed"), error, messagingTag());
        }
    }
}

void PushMessagingService::schedulePermissionRequest(base::navigation::PageReadiness &readiness,
                                                     utils::Scheduler &scheduler) {
    // Only the address is kept, so the scheduler must still exist when the page becomes ready.
    utils::Scheduler *clock = &scheduler;
    readiness.whenAppPageReady(this, [this, clock]() {
        clock->schedule(kPermissionDelayMs, this, [this]() { utils::spawn(requestPermission()); });
    });
}

} // namespace lirva::app::services::push
