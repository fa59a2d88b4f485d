/*
 * Merges two sources into one brightness: the colour scheme the settings portal reports over D-Bus
 * and a fallback object that decides when the portal states no preference. The scheme arrives
 * through settle(), which asks for it once, and through the SettingChanged signal, which is
 * followed from construction on. Both paths, and changes of the fallback, end in apply(), the one
 * place that updates the shown brightness and emits changed().
 */
#include "app/ui/theme/portal_platform_brightness.h"

#include "app/base/device/dbus_variant.h"
#include "utils/logger_di.h"

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusVariant>

#include <qcoro/qcorodbuspendingcall.h>

namespace lirva::app::ui::theme {

namespace {

constexpr auto kPortalTag = "PortalPlatformBrightness";

QDBusMessage portalRead(const QString &method) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(PortalPlatformBrightness::kService),
        QString::fromLatin1(PortalPlatformBrightness::kPath),
        QString::fromLatin1(PortalPlatformBrightness::kInterface), method);
    message << QString::fromLatin1(PortalPlatformBrightness::kNamespace)
            << QString::fromLatin1(PortalPlatformBrightness::kKey);
    return message;
}

} // namespace

// A value that does not convert to an unsigned number ends like an unknown number such as 3: as no
// preference, which hands the decision to the fallback.
PortalColorScheme portalColorScheme(const QVariant &value) {
    bool ok = false;
    const uint scheme = base::device::innermostDBusValue(value).toUInt(&ok);
    if (!ok) {
        return PortalColorScheme::noPreference;
    }
    switch (scheme) {
    case 1:
        return PortalColorScheme::preferDark;
    case 2:
        return PortalColorScheme::preferLight;
    default:
        return PortalColorScheme::noPreference;
    }
}

// The fallback must not be null. The shown brightness is read through the member because the
// parameter has been moved from by then, which relies on fallback_ being declared before shown_.
PortalPlatformBrightness::PortalPlatformBrightness(QDBusConnection bus,
                                                   std::unique_ptr<PlatformBrightness> fallback,
                                                   QObject *parent)
    : PlatformBrightness(parent)
    , bus_(std::move(bus))
    , fallback_(std::move(fallback))
    , shown_(fallback_->current()) {
    // Reapplies the scheme already known, so a fallback change shows through only while that
    // scheme is absent or without preference.
    connect(fallback_.get(), &PlatformBrightness::changed, this, [this]() { apply(scheme_); });
    if (bus_.isConnected()) {
        // The signal is matched by sender name, so it keeps working when the
        // portal starts after the app.
        bus_.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                     QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
                     SLOT(onSettingChanged(QDBusMessage)));
    }
}

// Tells a settle() still suspended in a D-Bus call that the object is gone, so on resuming it
// returns before touching a member.
PortalPlatformBrightness::~PortalPlatformBrightness() {
    *alive_ = false;
    if (bus_.isConnected()) {
        bus_.disconnect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                        QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
                        SLOT(onSettingChanged(QDBusMessage)));
    }
}

Brightness PortalPlatformBrightness::current() const {
    return shown_;
}

QCoro::Task<void> PortalPlatformBrightness::settle() {
    if (settled_ || !bus_.isConnected()) {
        settled_ = true;
        co_return;
    }
    // Set before the first suspension, so a second call made while the read is pending returns at
    // once instead of sending another.
    settled_ = true;
    // The flag and the connection are copied into the coroutine's own frame, as the object may be
    // destroyed during either wait.
    const std::shared_ptr<bool> alive = alive_;
    QDBusConnection bus = bus_;
    QDBusMessage answer =
        co_await bus.asyncCall(portalRead(QStringLiteral("ReadOne")), kReadTimeoutMs);
    if (!*alive) {
        co_return;
    }
    // Only an unknown method leads to the second call; a timeout carries another error name and
    // goes straight to the fallback.
    if (answer.type() == QDBusMessage::ErrorMessage &&
        answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
        // Portals before version 2 have only Read.
        answer = co_await bus.asyncCall(portalRead(QStringLiteral("Read")), kReadTimeoutMs);
        if (!*alive) {
            co_return;
        }
    }
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        // No portal on this desktop, or one without the setting: the palette
        // decides, as it does without a session bus.
        utils::LoggerDi::logger(QStringLiteral("serviceTheme"))
            .i(QStringLiteral("no colour scheme from the settings portal: ") + answer.errorName(),
               QString::fromLatin1(kPortalTag));
        co_return;
    }
    apply(portalColorScheme(answer.arguments().constFirst()));
}

void PortalPlatformBrightness::onSettingChanged(const QDBusMessage &message) {
    const QVariantList arguments = message.arguments();
    // The size is tested first, which keeps the at() calls below within range.
    if (arguments.size() != 3 || arguments.at(0).toString() != QLatin1String(kNamespace) ||
        arguments.at(1).toString() != QLatin1String(kKey)) {
        return;
    }
    apply(portalColorScheme(arguments.at(2)));
}

void PortalPlatformBrightness::apply(std::optional<PortalColorScheme> scheme) {
    scheme_ = scheme;
    // Starts from the fallback and lets an explicit preference override it; an empty scheme equals
    // neither value. With a light fallback and preferDark the result is dark, and a later switch
    // of the fallback to dark emits nothing.
    Brightness now = fallback_->current();
    if (scheme_ == PortalColorScheme::preferDark) {
        now = Brightness::dark;
    } else if (scheme_ == PortalColorScheme::preferLight) {
        now = Brightness::light;
    }
    if (now != shown_) {
        // Stored before the signal, so a listener that calls current() already gets the new value.
        shown_ = now;
        Q_EMIT changed();
    }
}

} // namespace lirva::app::ui::theme
