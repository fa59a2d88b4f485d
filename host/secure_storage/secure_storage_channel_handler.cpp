/*
 * Answers read, write and delete calls for secrets that arrive over a method channel. The
 * constructor installs a callback that hands each call to the dispatcher, where the static
 * handle() checks the arguments and drives the SecretItems. The result is then queued back to the
 * handler's thread and given to the responder. Bad arguments and store errors become error replies
 * rather than exceptions.
 */
#include "host/secure_storage/secure_storage_channel_handler.h"

#include "toolkit/method_channel.h"
#include "toolkit/secure_storage_channel.h"

#include <QtCore/QPointer>

namespace lirva::host::secure_storage {

namespace {

namespace words = toolkit::secure_storage;

toolkit::MethodResult secureStorageError(const char *code, const QString &message) {
    return toolkit::MethodError{QString::fromLatin1(code), message, nullptr};
}

// Gives no value when the arguments are not an object, the key is absent, or its value is not a
// string. Nothing is converted: a number 5 is refused, not read as "5".
std::optional<QString> secureStorageText(const toolkit::Value &arguments, const char *key) {
    if (!arguments.is_object()) {
        return std::nullopt;
    }
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_string()) {
        return std::nullopt;
    }
    return toolkit::toQString(it->get<std::string>());
}

// Accepts 1 to kMaxKeyLength characters of ASCII letters, digits, dot, underscore and hyphen. So
// "auth.token-1" passes, while "a/b", "a b" and an empty key fail.
bool secureStorageKeyIsValid(const QString &key) {
    if (key.isEmpty() || key.size() > SecureStorageChannelHandler::kMaxKeyLength) {
        return false;
    }
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                             (u >= u'0' && u <= u'9') || u == u'.' || u == u'_' || u == u'-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

} // namespace

SecureStorageChannelHandler::SecureStorageChannelHandler(std::shared_ptr<SecretItems> items,
                                                         Dispatch dispatch,
                                                         toolkit::BinaryMessenger &messenger,
                                                         QObject *parent)
    : QObject(parent)
    , m_items(std::move(items))
    , m_channel(std::make_unique<toolkit::MethodChannel>(messenger,
                                                         QString::fromLatin1(words::kChannel))) {
    const QPointer<SecureStorageChannelHandler> self(this);
    // The callback holds its own reference to the items and hands it on to the work, so the store
    // object lives until queued work has run, even if the handler is gone by then.
    m_channel->setMethodCallHandler(
        [self, items = m_items, dispatch = std::move(dispatch)](
            const toolkit::MethodCall &call, std::shared_ptr<toolkit::MethodResponder> responder) {
            if (!self) {
                responder->error(QString::fromLatin1(words::kFailedCode),
                                 QStringLiteral("The secret store is closed"));
                return;
            }
            // The call and the responder are captured by value because the work may run after this
            // callback has returned.
            dispatch([self, items, call, responder]() {
                const toolkit::MethodResult result = handle(*items, call);
                QMetaObject::invokeMethod(
                    self.data(), [responder, result]() { responder->respond(result); },
                    Qt::QueuedConnection);
            });
        });
}

SecureStorageChannelHandler::~SecureStorageChannelHandler() {
    // Detached first, so that no call reaches the callback while the members are being destroyed.
    m_channel->clearMethodCallHandler();
}

// Static, so the worker touches only the items and the call, never the handler's members. The key
// is checked before the method name: an unknown method without a valid key is answered "Invalid
// key", not as unimplemented.
toolkit::MethodResult SecureStorageChannelHandler::handle(SecretItems &items,
                                                          const toolkit::MethodCall &call) {
    const std::optional<QString> key = secureStorageText(call.arguments, "key");
    if (!key || !secureStorageKeyIsValid(*key)) {
        return secureStorageError(words::kFailedCode, QStringLiteral("Invalid key"));
    }
    try {
        if (call.method == QLatin1String(words::kRead)) {
            const std::optional<QByteArray> value = items.read(*key);
            if (!value) {
                // A missing secret is a successful null answer, not an error.
                return toolkit::Value(nullptr);
            }
            return toolkit::Value(value->toStdString());
        }
        if (call.method == QLatin1String(words::kWrite)) {
            const std::optional<QString> value = secureStorageText(call.arguments, "value");
            // The limit counts UTF-8 bytes, not characters: 10,000 letters "é" take 20,000 bytes
            // and exceed the 16,384 allowed. An empty string is accepted.
            if (!value || value->toUtf8().size() > kMaxValueBytes) {
                return secureStorageError(words::kFailedCode, QStringLiteral("Invalid value"));
            }
            items.write(*key, value->toUtf8());
            return toolkit::Value(nullptr);
        }
        if (call.method == QLatin1String(words::kDelete)) {
            items.remove(*key);
            return toolkit::Value(nullptr);
        }
    } catch (const SecretItemsError &error) {
        // Only the unavailable kind gets its own code, which lets the caller tell a missing store
        // from one that failed.
        return secureStorageError(error.kind() == SecretItemsError::Kind::unavailable
                                      ? words::kUnavailableCode
                                      : words::kFailedCode,
                                  QString::fromUtf8(error.what()));
    }
    return toolkit::NotImplemented{};
}

} // namespace lirva::host::secure_storage
