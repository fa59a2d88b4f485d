#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <map>
#include <optional>
#include <stdexcept>

namespace lirva::host::secure_storage {

// Why a secret could not be kept or read.
class SecretItemsError : public std::runtime_error {
public:
    enum class Kind {
        // There is no secret store on this desktop.
        unavailable,
        // The store refused, failed or did not answer in time.
        failed,
    };
    SecretItemsError(Kind kind, const char *what) : std::runtime_error(what), m_kind(kind) {}
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Named secrets of the app, one item each. Calls block; the channel handler
// runs them on its own worker, never on the main thread.
class SecretItems {
public:
    virtual ~SecretItems() = default;
    // None when there is no such item (or no store at all).
    [[nodiscard]] virtual std::optional<QByteArray> read(const QString &key) = 0;
    virtual void write(const QString &key, const QByteArray &value) = 0;
    // Removing an item that does not exist does nothing.
    virtual void remove(const QString &key) = 0;
};

// Kept in memory: tests, and the answers a test wants from a store. Can be
// told to behave like a desktop without a secret store.
class MemorySecretItems final : public SecretItems {
public:
    std::optional<QByteArray> read(const QString &key) override {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_values.find(key);
        return it == m_values.end() ? std::nullopt : std::optional<QByteArray>(it->second);
    }
    void write(const QString &key, const QByteArray &value) override {
        const QMutexLocker lock(&m_mutex);
        if (m_unavailable) {
            throw SecretItemsError(SecretItemsError::Kind::unavailable, "no secret store");
        }
        m_values[key] = value;
    }
    void remove(const QString &key) override {
        const QMutexLocker lock(&m_mutex);
        m_values.erase(key);
    }
    void setUnavailable(bool unavailable) {
        const QMutexLocker lock(&m_mutex);
        m_unavailable = unavailable;
    }
    [[nodiscard]] std::size_t size() const {
        const QMutexLocker lock(&m_mutex);
        return m_values.size();
    }

private:
    mutable QMutex m_mutex;
    std::map<QString, QByteArray> m_values;
    bool m_unavailable = false;
};

// The desktop's secret store (Secret Service through QtKeychain): service
// "<application id>.secrets", one key per secret. Where no Secret Service
// exists on the session bus, nothing is kept: reads find nothing and writes
// fail as unavailable, never falling back to a file.
class SecretServiceItems final : public SecretItems {
public:
    static constexpr int kTimeoutMs = 15'000;

    explicit SecretServiceItems(QString applicationId, bool storeAvailable = true);

    std::optional<QByteArray> read(const QString &key) override;
    void write(const QString &key, const QByteArray &value) override;
    void remove(const QString &key) override;

private:
    [[nodiscard]] bool hasStore();

    QString m_service;
    bool m_storeAvailable;
};

} // namespace lirva::host::secure_storage
