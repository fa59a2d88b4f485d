#pragma once

#include "host/remote/media_key_event.h"
#include "host/remote/remote_media_key_monitor.h"
#include "toolkit/method_call.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::host::remote {

// What RemoteMediaKeys needs of the desktop and of the channel.
struct RemoteMediaKeysDeps {
    // Sends "command" with {"binding", "action", "fine"} to the app.
    std::function<void(const toolkit::Value &)> send;
    std::unique_ptr<RemoteMediaKeyMonitor> monitor;
    std::function<bool()> isActive;
    std::function<bool()> hasAccess;
    std::function<void()> requestAccess;
    std::function<bool(const QString &)> openURL;
    // The desktop's settings page where capture is allowed; empty where the
    // desktop has none (capture needs no permission there).
    QString accessibilitySettingsUrl;
    // Sends "status" with the new capture status to the app.
    std::function<void(const QString &)> onStatus;
};

// The host side of "/remote-controls": while the app wants the media keys
// (an "update" with "enabled" true and a "binding" text), the program is the
// active application and capture is allowed, media-key presses become
// "command"s for the app and are consumed. The capture status
// ("inactive", "permissionRequired", "monitoring", "unavailable") goes to
// the app as "status" whenever it changes.
class RemoteMediaKeys : public QObject {
    Q_OBJECT
public:
    static constexpr auto kInactive = "inactive";
    static constexpr auto kPermissionRequired = "permissionRequired";
    static constexpr auto kMonitoring = "monitoring";
    static constexpr auto kUnavailable = "unavailable";

    explicit RemoteMediaKeys(RemoteMediaKeysDeps deps, QObject *parent = nullptr);
    ~RemoteMediaKeys() override;

    // "update", "accessibilityPermission", "openAccessibilitySettings".
    [[nodiscard]] toolkit::MethodResult handleCall(const toolkit::MethodCall &call);

    // Recomputes the capture status (after "update" and on every change of
    // the active application).
    void evaluate();
    bool openAccessibilitySettings();
    // The event to pass on, or none when it is consumed.
    [[nodiscard]] std::optional<MediaKeyEvent> handleEvent(const MediaKeyEvent &event, bool active);
    [[nodiscard]] static std::optional<QString> actionForKey(int keyCode);

    [[nodiscard]] const QString &captureStatus() const { return m_captureStatus; }
    [[nodiscard]] const toolkit::Value &state() const { return m_state; }
    [[nodiscard]] int commandCount() const { return m_commandCount; }
    [[nodiscard]] bool requestedAccess() const { return m_requestedAccess; }

private:
    [[nodiscard]] std::optional<QString> wantedBinding() const;
    void setCaptureStatus(const QString &status);

    RemoteMediaKeysDeps m_deps;
    toolkit::Value m_state = toolkit::Value::object();
    bool m_requestedAccess = false;
    QString m_captureStatus = QString::fromLatin1(kInactive);
    int m_commandCount = 0;
};

} // namespace lirva::host::remote
