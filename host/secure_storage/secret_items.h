#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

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
    // Whether there is a store that keeps what is written past this run.
    [[nodiscard]] virtual bool available() { return true; }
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
    bool available() override {
        const QMutexLocker lock(&m_mutex);
        return !m_unavailable;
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
    bool available() override { return hasStore(); }

private:
    [[nodiscard]] bool hasStore();

    QString m_service;
    bool m_storeAvailable;
};

// The host's own secrets (`keys`) on a desktop without a secret store: a
// write the store refuses as unavailable is kept in memory until the
// program quits instead, never in a file, and read back from there; a
// removal forgets both. Every other key, and every key where a store
// exists, goes to `inner` as it is.
class RunMemorySecretItems final : public SecretItems {
public:
    RunMemorySecretItems(std::shared_ptr<SecretItems> inner, std::vector<QString> keys)
        : m_inner(std::move(inner)), m_keys(std::move(keys)) {}

    std::optional<QByteArray> read(const QString &key) override {
        if (isOwn(key)) {
            const QMutexLocker lock(&m_mutex);
            const auto it = m_memory.find(key);
            if (it != m_memory.end()) {
                return it->second;
            }
        }
        return m_inner->read(key);
    }
    void write(const QString &key, const QByteArray &value) override {
        if (!isOwn(key)) {
            m_inner->write(key, value);
            return;
        }
        try {
            m_inner->write(key, value);
        } catch (const SecretItemsError &error) {
            if (error.kind() != SecretItemsError::Kind::unavailable) {
                throw;
            }
            const QMutexLocker lock(&m_mutex);
            m_memory[key] = value;
            return;
        }
        const QMutexLocker lock(&m_mutex);
        m_memory.erase(key);
    }
    void remove(const QString &key) override {
        {
            const QMutexLocker lock(&m_mutex);
            m_memory.erase(key);
        }
        m_inner->remove(key);
    }
    bool available() override { return m_inner->available(); }

private:
    [[nodiscard]] bool isOwn(const QString &key) const {
        return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end();
    }

    std::shared_ptr<SecretItems> m_inner;
    std::vector<QString> m_keys;
    QMutex m_mutex;
    std::map<QString, QByteArray> m_memory;
};

} // namespace lirva::host::secure_storage
