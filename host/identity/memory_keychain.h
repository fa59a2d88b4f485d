/*
 * Holds one optional record and one optional failure status behind a mutex. The keychain
 * operations take the lock, throw the failure status if one is set, and only then look at the
 * record, so a failing call changes nothing. setData() and data() skip the failure check.
 */
#pragma once

#include "host/identity/identity_keychain.h"

#include <QtCore/QMutex>

namespace lirva::host::identity {

// A keychain held in memory: for tests, and for sessions that must not
// persist an identity. Can be told to fail like a broken secret store.
class MemoryKeychain final : public IdentityKeychain {
public:
    std::optional<QByteArray> read() override {
        const QMutexLocker lock(&m_mutex);
        failIfAsked();
        return m_data;
    }
    bool add(const QByteArray &data) override {
        const QMutexLocker lock(&m_mutex);
        failIfAsked();
        if (m_data) {
            return false;
        }
        m_data = data;
        return true;
    }
    void update(const QByteArray &data) override {
        const QMutexLocker lock(&m_mutex);
        failIfAsked();
        if (!m_data) {
            throw IdentityError::keychain(1);
        }
        m_data = data;
    }

    void setData(std::optional<QByteArray> data) {
        const QMutexLocker lock(&m_mutex);
        m_data = std::move(data);
    }
    [[nodiscard]] std::optional<QByteArray> data() const {
        const QMutexLocker lock(&m_mutex);
        return m_data;
    }
    // The status stays until replaced: after failWithStatus(5) each read, add and update throws
    // status 5, and passing none ends that.
    void failWithStatus(std::optional<qint32> status) {
        const QMutexLocker lock(&m_mutex);
        m_failure = status;
    }

private:
    // Call with the mutex held; it takes no lock itself because QMutex is not recursive and a
    // second lock would deadlock.
    void failIfAsked() const {
        if (m_failure) {
            throw IdentityError::keychain(*m_failure);
        }
    }
    mutable QMutex m_mutex;
    std::optional<QByteArray> m_data;
    std::optional<qint32> m_failure;
};

} // namespace lirva::host::identity
