#pragma once

#include "host/identity/identity_store.h"
#include "toolkit/method_channel.h"

#include <QtCore/QObject>
#include <QtCore/QThreadPool>

#include <memory>

namespace lirva::host::identity {

// Answers "/identity": each call moves, in arrival order, to one serial
// worker (the keychain may block), and its answer comes back on the main
// thread. The main thread never waits for the keychain.
class IdentityChannelHandler : public QObject {
    Q_OBJECT
public:
    IdentityChannelHandler(std::shared_ptr<IdentityStore> store, QObject *parent = nullptr);
    ~IdentityChannelHandler() override;

    void install(toolkit::MethodChannel &channel);

private:
    std::shared_ptr<IdentityStore> m_store;
    QThreadPool m_serial;
};

// The production keychain: the secret store, falling back to a device file
// in `dataFolder` where there is none.
[[nodiscard]] std::shared_ptr<IdentityKeychain> makeSystemKeychain(const QString &applicationId,
                                                                   const QString &dataFolder);

[[nodiscard]] std::shared_ptr<IdentityKeychain> makeDeviceFileKeychain(const QString &dataFolder);

} // namespace lirva::host::identity
