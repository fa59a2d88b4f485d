#include "host/accessibility_bus_guard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>
#include <QtGui/QAccessible>

namespace lirva::host {

namespace {

// Where the bridge answers for every control, on its own connection.
constexpr auto kBusName = "a11y";
constexpr auto kControlsPath = "/org/a11y/atspi/accessible";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";

class AccessibleControlsFront final : public QDBusVirtualObject {
public:
    AccessibleControlsFront(QDBusVirtualObject *bridge, QObject *parent)
        : QDBusVirtualObject(parent), bridge_(bridge) {}

    QString introspect(const QString &path) const override {
        return bridge_ ? bridge_->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        if (!bridge_) {
            return false;
        }
        // Get and Set name an interface and a property; GetAll only the
        // interface, which the bridge cannot take.
        if (message.interface() == QLatin1String(kProperties) && message.arguments().size() < 2) {
            return connection.send(message.createErrorReply(
                QDBusError::UnknownMethod,
                QStringLiteral("%1 is not answered here").arg(message.member())));
        }
        return bridge_->handleMessage(message, connection);
    }

private:
    QPointer<QDBusVirtualObject> bridge_;
};

// Puts the front before the bridge's controls, once the bridge has put
// them on the bus (right after it turned accessibility on).
void frontBridge() {
    QDBusConnection bus{QString::fromLatin1(kBusName)};
    if (!bus.isConnected()) {
        return;
    }
    const QString path = QLatin1String(kControlsPath);
    auto *bridge = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(path));
    if (bridge == nullptr || dynamic_cast<AccessibleControlsFront *>(bridge) != nullptr) {
        return;
    }
    bus.unregisterObject(path);
    // The front goes with the bridge.
    auto *front = new AccessibleControlsFront(bridge, bridge);
    if (!bus.registerVirtualObject(path, front, QDBusConnection::SubPath)) {
        // Never leave the controls off the bus: the bridge answers again.
        delete front;
        bus.registerVirtualObject(path, bridge, QDBusConnection::SubPath);
    }
}

class BridgeActivation final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        if (active) {
            // The bridge registers its controls right after it says so.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { frontBridge(); }, Qt::QueuedConnection);
        }
    }
};

} // namespace

void guardAccessibilityBus() {
    static BridgeActivation observer;
    static const bool installed = [] {
        QAccessible::installActivationObserver(&observer);
        return true;
    }();
    Q_UNUSED(installed);
    if (QAccessible::isActive()) {
        observer.accessibilityActiveChanged(true);
    }
}

} // namespace lirva::host
