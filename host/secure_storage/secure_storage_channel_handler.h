#pragma once

#include "host/secure_storage/secret_items.h"
#include "toolkit/method_call.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace lirva::toolkit {
class BinaryMessenger;
class MethodChannel;
} // namespace lirva::toolkit

namespace lirva::host::secure_storage {

// Answers the "secure_storage" channel: each call moves, in arrival order,
// to the secret store's worker (`dispatch`; the store may block, and its
// client library must only be driven from that one thread), and its answer
// comes back on the main thread. A value is never logged.
class SecureStorageChannelHandler final : public QObject {
    Q_OBJECT
public:
    // Keys are the app's own names: short, printable, no path.
    static constexpr int kMaxKeyLength = 128;
    // A secret larger than this is refused.
    static constexpr int kMaxValueBytes = 16 * 1024;

    // Runs a piece of work on the secret store's worker, in order.
    using Dispatch = std::function<void(std::function<void()> work)>;

    SecureStorageChannelHandler(std::shared_ptr<SecretItems> items, Dispatch dispatch,
                                toolkit::BinaryMessenger &messenger, QObject *parent = nullptr);
    ~SecureStorageChannelHandler() override;

    // What one call is answered (runs on the calling thread).
    [[nodiscard]] static toolkit::MethodResult handle(SecretItems &items,
                                                      const toolkit::MethodCall &call);

private:
    std::shared_ptr<SecretItems> m_items;
    std::unique_ptr<toolkit::MethodChannel> m_channel;
};

} // namespace lirva::host::secure_storage
