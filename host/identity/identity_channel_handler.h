#pragma once

#include "host/identity/identity_store.h"
#include "toolkit/method_channel.h"

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <functional>
#include <memory>

namespace lirva::host::identity {

// Answers "/identity": each call moves, in arrival order, to the store's own
// worker thread (the keychain may block), and its answer comes back on the
// thread that owns the handler (the main thread). The main thread never waits
// for the keychain. The worker runs an event loop of its own, so a keychain
// job that outlives its wait still finishes and cleans up there.
class IdentityChannelHandler : public QObject {
    Q_OBJECT
public:
    IdentityChannelHandler(std::shared_ptr<IdentityStore> store, QObject *parent = nullptr);
    ~IdentityChannelHandler() override;

    void install(toolkit::MethodChannel &channel);

    // Runs `work` on the identity's worker, after the calls queued before
    // it. The desktop's secret store may only be driven from one thread:
    // whatever else keeps a secret there runs its jobs here too.
    void runOnWorker(std::function<void()> work);

private:
    std::shared_ptr<IdentityStore> m_store;
    QThread m_worker;
    // Lives on m_worker; calls are queued to it in arrival order.
    QObject *m_workerContext;
};

// The production keychain: the secret store, falling back to a device file
// in `dataFolder` where there is none.
[[nodiscard]] std::shared_ptr<IdentityKeychain> makeSystemKeychain(const QString &applicationId,
                                                                   const QString &dataFolder);

[[nodiscard]] std::shared_ptr<IdentityKeychain> makeDeviceFileKeychain(const QString &dataFolder);

} // namespace lirva::host::identity
