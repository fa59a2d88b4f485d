/*
 * Finds the computer's name by asking hostnamed for two properties in turn and then falling back
 * to a local function. readProperty turns a missing bus, an error reply and a value that is not
 * text into an empty string, so computerNameAsync needs only to test for emptiness before it tries
 * the next source.
 */
#include "app/base/device/linux_device_information.h"

#include "app/base/device/dbus_variant.h"
#include "utils/logger.h"

#include <QtCore/QSysInfo>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusVariant>

#include <qcoro/qcorodbuspendingcall.h>

namespace lirva::app::base::device {

namespace {

constexpr auto kDeviceTag = "DeviceInformation";

} // namespace

LinuxDeviceInformation::LinuxDeviceInformation(QDBusConnection systemBus, utils::Logger &logger,
                                               HostName hostName)
    : bus_(std::move(systemBus)), logger_(logger), hostName_(std::move(hostName)) {
    // Calling an empty std::function throws, so the default is put in here and computerNameAsync
    // can call it unchecked.
    if (!hostName_) {
        hostName_ = []() { return QSysInfo::machineHostName(); };
    }
}

// The name is taken by value so that the coroutine frame owns it while the call is awaited.
QCoro::Task<QString> LinuxDeviceInformation::readProperty(QString name) {
    if (!bus_.isConnected()) {
        co_return QString();
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(kHostnameService), QString::fromLatin1(kHostnamePath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << QString::fromLatin1(kHostnameInterface) << name;
    QDBusConnection bus = bus_;
    const QDBusMessage answer = co_await bus.asyncCall(message, kReadTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        logger_.i(QStringLiteral("Computer name: no ") + name +
                      QStringLiteral(" from hostnamed: ") + answer.errorName(),
                  QString::fromLatin1(kDeviceTag));
        co_return QString();
    }
    const QVariant value = innermostDBusValue(answer.arguments().constFirst());
    // Only a text is a name; anything else is as good as none.
    if (value.userType() != QMetaType::QString) {
        co_return QString();
    }
    co_return value.toString().trimmed();
}

QCoro::Task<QString> LinuxDeviceInformation::computerNameAsync() {
    QString name = co_await readProperty(QStringLiteral("PrettyHostname"));
    if (name.isEmpty()) {
        name = co_await readProperty(QStringLiteral("StaticHostname"));
    }
    // Names are trimmed before this test, so one of blanks only also falls through. If both reads
    // time out, this point is reached after about four seconds.
    if (name.isEmpty()) {
        name = hostName_().trimmed();
    }
    co_return name;
}

} // namespace lirva::app::base::device
