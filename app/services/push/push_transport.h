#pragma once

#include "app/services/push/push_message.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::services::push {

// The messaging client of the platform: where push messages and the device's
// push token come from. Signals are emitted on the UI thread.
class PushTransport : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~PushTransport() override = default;

    // The message whose notification launched the application, if any.
    virtual QCoro::Task<std::optional<PushMessage>> initialMessageAsync() = 0;
    // Asks the user to allow alerts, badges and sounds; true when allowed.
    virtual QCoro::Task<bool> requestPermissionAsync() = 0;
    // The device's current push token, if it has one.
    virtual QCoro::Task<std::optional<QString>> tokenAsync() = 0;
    [[nodiscard]] virtual bool supportsBadge() const = 0;
    virtual void setBadge(int count) = 0;

signals:
    // A message received while the application is in front.
    void messageReceived(const lirva::app::services::push::PushMessage &message);
    // A message the user opened from the system's notification list.
    void messageOpened(const lirva::app::services::push::PushMessage &message);
    void tokenRefreshed(const QString &token);
};

// The production transport on a desktop without a push service: no
// messages, no token, no badge.
class NoopPushTransport final : public PushTransport {
    Q_OBJECT

public:
    using PushTransport::PushTransport;

    QCoro::Task<std::optional<PushMessage>> initialMessageAsync() override;
    QCoro::Task<bool> requestPermissionAsync() override;
    QCoro::Task<std::optional<QString>> tokenAsync() override;
    [[nodiscard]] bool supportsBadge() const override { return false; }
    void setBadge(int count) override { Q_UNUSED(count); }
};

// A transport driven by hand: tests and the developer screen deliver
// messages and token changes through it.
class SimulatedPushTransport final : public PushTransport {
    Q_OBJECT

public:
    using PushTransport::PushTransport;

    QCoro::Task<std::optional<PushMessage>> initialMessageAsync() override;
    QCoro::Task<bool> requestPermissionAsync() override;
    QCoro::Task<std::optional<QString>> tokenAsync() override;
    [[nodiscard]] bool supportsBadge() const override { return true; }
    void setBadge(int count) override { badge_ = count; }

    void setInitialMessage(std::optional<PushMessage> message) { initial_ = std::move(message); }
    void setPermissionGranted(bool granted) { permissionGranted_ = granted; }
    void setToken(std::optional<QString> token) { token_ = std::move(token); }
    // Makes the next calls of the client fail, as a broken vendor client would.
    void setFailing(bool failing) { failing_ = failing; }

    void deliverForeground(const PushMessage &message) { emit messageReceived(message); }
    void deliverOpened(const PushMessage &message) { emit messageOpened(message); }
    void refreshToken(const QString &token) {
        token_ = token;
        emit tokenRefreshed(token);
    }

    [[nodiscard]] std::optional<int> badge() const { return badge_; }
    [[nodiscard]] int permissionRequests() const { return permissionRequests_; }

private:
    void throwIfFailing() const;

    std::optional<PushMessage> initial_;
    std::optional<QString> token_;
    std::optional<int> badge_;
    bool permissionGranted_ = true;
    bool failing_ = false;
    int permissionRequests_ = 0;
};

} // namespace lirva::app::services::push
