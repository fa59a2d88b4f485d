/*
 * Answers D-Bus reads of a stored colour scheme and announces changes to it, so that a test can
 * play the desktop's side of the settings portal. Both read slots end in one lookup, which refuses
 * any other setting with an error reply. A test must register the object on a bus before a client
 * can reach it.
 */
#pragma once

#include "app/ui/theme/portal_platform_brightness.h"

#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

namespace lirva::app::ui::theme::test {

// org.freedesktop.portal.Settings with one setting, the colour scheme; an
// old portal (version 1) answers only Read, with the value wrapped twice.
class FakeSettingsPortal final
    : public QObject
    , protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    FakeSettingsPortal(uint scheme, bool readOneKnown) : scheme_(scheme), readOne_(readOneKnown) {}

    // Changes the scheme and announces it as the portal does.
    void set(QDBusConnection &bus, uint scheme) {
        // Stored before the signal goes out, so a read prompted by the signal already gets the new
        // scheme.
        scheme_ = scheme;
        // Built by hand, so path, interface and member are exactly the ones named here, and it
        // leaves on the connection the caller passes.
        QDBusMessage signal =
            QDBusMessage::createSignal(QString::fromLatin1(PortalPlatformBrightness::kPath),
                                       QString::fromLatin1(PortalPlatformBrightness::kInterface),
                                       QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(scheme));
        bus.send(signal);
    }

public slots:
    QDBusVariant ReadOne(const QString &settingNamespace, const QString &key) {
        if (!readOne_) {
            // Once an error reply is sent, QtDBus drops the slot's return value, so the empty
            // variant below does not reach the caller.
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                           QStringLiteral("No such method"));
            return {};
        }
        return value(settingNamespace, key);
    }
    QDBusVariant Read(const QString &settingNamespace, const QString &key) {
        // The lookup's variant goes inside a second one, so the caller must unwrap twice to get
        // the number.
        return QDBusVariant(QVariant::fromValue(value(settingNamespace, key)));
    }

signals:
    void SettingChanged(const QString &settingNamespace, const QString &key,
                        const QDBusVariant &value);

private:
    QDBusVariant value(const QString &settingNamespace, const QString &key) {
        if (settingNamespace != QLatin1String("org.freedesktop.appearance") ||
            key != QLatin1String("color-scheme")) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(scheme_);
    }

    uint scheme_;
    bool readOne_;
};

} // namespace lirva::app::ui::theme::test
