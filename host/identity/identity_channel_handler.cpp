/*
 * Keeps identity work off the channel's thread. install() gives the channel a closure that queues
 * each call on a context object living on the worker; the store runs there, and the result is
 * queued back to the handler's own thread before the responder is used. runOnWorker() feeds the
 * same queue, so outside jobs and identity calls run one at a time. The two factories at the end
 * share one file path.
 */
#include "host/identity/identity_channel_handler.h"

#include "host/identity/system_keychain.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>

namespace lirva::host::identity {

// The context gets no parent because Qt refuses to move an object that has one to another thread;
// the destructor therefore deletes it by hand.
IdentityChannelHandler::IdentityChannelHandler(std::shared_ptr<IdentityStore> store,
                                               QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_workerContext(new QObject) {
    m_worker.setObjectName(QStringLiteral("identity"));
    m_workerContext->moveToThread(&m_worker);
    m_worker.start();
}

IdentityChannelHandler::~IdentityChannelHandler() {
    // Calls already queued run to their end; their answers find no handler.
    m_worker.quit();
    // Must come before the delete: once the thread has ended, nothing can still be running on the
    // context.
    m_worker.wait();
    delete m_workerContext;
}

void IdentityChannelHandler::install(toolkit::MethodChannel &channel) {
    const QPointer<IdentityChannelHandler> self(this);
    channel.setMethodCallHandler(
        [self, store = m_store](const toolkit::MethodCall &call,
                                std::shared_ptr<toolkit::MethodResponder> responder) {
            // The channel can outlive this handler; such a call gets an error answer at once
            // instead of being queued to a deleted context.
            if (!self) {
                responder->error(QStringLiteral("identity_unavailable"),
                                 QStringLiteral("Shared identity is missing or invalid"));
                return;
            }
            // The job holds its own copies of the call, the responder and the store pointer,
            // because it runs after this closure has returned.
            QMetaObject::invokeMethod(
                self->m_workerContext,
                [self, store, call, responder]() {
                    const toolkit::MethodResult result = store->handleCall(call);
                    QMetaObject::invokeMethod(
                        self.data(), [responder, result]() { responder->respond(result); },
                        Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        });
}

void IdentityChannelHandler::runOnWorker(std::function<void()> work) {
    QMetaObject::invokeMethod(m_workerContext, std::move(work), Qt::QueuedConnection);
}

namespace {

QString identityFilePath(const QString &dataFolder) {
    return QDir(dataFolder).absoluteFilePath(QStringLiteral("identity.json"));
}

} // namespace

std::shared_ptr<IdentityKeychain> makeSystemKeychain(const QString &applicationId,
                                                     const QString &dataFolder) {
    return std::make_shared<ResilientKeychain>(
        std::make_unique<SecretServiceKeychain>(applicationId + QStringLiteral(".identity")),
        std::make_unique<DeviceFileKeychain>(identityFilePath(dataFolder)));
}

std::shared_ptr<IdentityKeychain> makeDeviceFileKeychain(const QString &dataFolder) {
    return std::make_shared<DeviceFileKeychain>(identityFilePath(dataFolder));
}

} // namespace lirva::host::identity
