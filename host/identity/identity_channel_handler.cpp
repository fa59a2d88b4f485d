#include "host/identity/identity_channel_handler.h"

#include "host/identity/system_keychain.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>

namespace lirva::host::identity {

IdentityChannelHandler::IdentityChannelHandler(std::shared_ptr<IdentityStore> store,
                                               QObject *parent)
    : QObject(parent), m_store(std::move(store)) {
    m_serial.setMaxThreadCount(1);
    m_serial.setExpiryTimeout(-1);
}

IdentityChannelHandler::~IdentityChannelHandler() {
    m_serial.waitForDone();
}

void IdentityChannelHandler::install(toolkit::MethodChannel &channel) {
    const QPointer<IdentityChannelHandler> self(this);
    channel.setMethodCallHandler(
        [self, store = m_store](const toolkit::MethodCall &call,
                                std::shared_ptr<toolkit::MethodResponder> responder) {
            if (!self) {
                responder->error(QStringLiteral("identity_unavailable"),
                                 QStringLiteral("Shared identity is missing or invalid"));
                return;
            }
            self->m_serial.start([self, store, call, responder]() {
                const toolkit::MethodResult result = store->handleCall(call);
                QMetaObject::invokeMethod(
                    self.data(), [responder, result]() { responder->respond(result); },
                    Qt::QueuedConnection);
            });
        });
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
