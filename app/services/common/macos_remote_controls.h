#pragma once

#include "app/services/common/shared_playback_engine.h"
#include "toolkit/method_call.h"
#include "toolkit/value.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lirva::toolkit {
class BinaryMessenger;
class MethodChannel;
} // namespace lirva::toolkit

namespace lirva::app::services::common {

// Lets the keyboard's media and volume keys steer a shared session that this
// device controls but does not play: the host captures the keys while the
// app asks for them ("update" on "/remote-controls" with a binding) and
// sends each press back as a "command" carrying that binding. A press is
// acted on only when its binding is still the current session, connection
// and generation, so a key pressed for an earlier session never reaches a
// later one.
class MacosRemoteControls : public QObject {
    Q_OBJECT
public:
    using ErrorCallback = std::function<void(std::exception_ptr error, const QString &stackTrace)>;

    static constexpr double kVolumeStep = 1.0 / 16.0;
    static constexpr double kFineVolumeStep = 1.0 / 64.0;

    MacosRemoteControls(toolkit::BinaryMessenger &messenger, SharedPlaybackCoordinator &coordinator,
                        SharedVolumeController &volume, ErrorCallback onError,
                        QObject *parent = nullptr);
    ~MacosRemoteControls() override;

    // Installs the handler of host calls, follows the coordinator and the
    // volume, and publishes once.
    void start();
    // Stops following, removes the handler and tells the host to stop.
    QCoro::Task<void> dispose();

    [[nodiscard]] static QCoro::Task<std::optional<bool>>
    accessibilityPermissionAsync(toolkit::BinaryMessenger &messenger);
    [[nodiscard]] static QCoro::Task<bool>
    openAccessibilitySettingsAsync(toolkit::BinaryMessenger &messenger);

    // "sessionId/connectionId/generation" of a session this device may steer
    // remotely; none otherwise.
    [[nodiscard]] std::optional<QString> binding() const;
    [[nodiscard]] bool enabled() const;
    [[nodiscard]] toolkit::Value stateMap() const;
    [[nodiscard]] const std::optional<toolkit::Value> &lastSent() const { return lastSent_; }
    [[nodiscard]] const std::optional<QString> &lastStatus() const { return lastStatus_; }
    [[nodiscard]] bool isDisposed() const { return isDisposed_; }

    // A host call, as the channel handler passes it (public for the tests of
    // malformed arguments).
    QCoro::Task<toolkit::Value> onCallAsync(toolkit::MethodCall call);

private:
    void publish();
    QCoro::Task<void> sendAsync(toolkit::Value map);
    void nativeStatus(const std::optional<QString> &status);
    QCoro::Task<bool> commandAsync(toolkit::Value arguments);
    bool volumeKey(const QString &action, bool fine);
    bool muteKey();
    void report(std::exception_ptr error);

    std::unique_ptr<toolkit::MethodChannel> channel_;
    QPointer<SharedPlaybackCoordinator> coordinator_;
    QPointer<SharedVolumeController> volume_;
    ErrorCallback onError_;
    QMetaObject::Connection viewStateSubscription_;
    QMetaObject::Connection volumeSubscription_;
    std::optional<toolkit::Value> lastSent_;
    bool isDisposed_ = false;
    bool commandInFlight_ = false;
    std::optional<QString> lastStatus_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lirva::app::services::common
