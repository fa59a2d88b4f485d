/*
 * Chooses the words and icons for the owner devices screen from a locale and a device's fields.
 * The functions keep no state, and each text is picked anew on every call, so a caller has to ask
 * again after a language change.
 */
#include "app/screens/owner_devices/owner_devices_text.h"

#include "app/screens/share_link/quick_connections_model.h"
#include "app/screens/share_link/share_inline_text.h"

#include <QtCore/QLocale>

namespace lirva::app::screens::owner_devices {

using share_link::shareInlineText;

QString ownerDevicesTitle(const QLocale &locale) {
    return shareInlineText(locale, QStringLiteral("My devices"), QStringLiteral("Мои устройства"));
}

QString ownerDevicesSubtitle(const QLocale &locale) {
    return shareInlineText(
        locale,
        QStringLiteral("Choose where music plays. Control is available only to your account."),
        QStringLiteral("Выберите, где играет музыка. Управление доступно только вашему аккаунту."));
}

QString ownerDeviceName(const QLocale &locale, const app::share_link::OwnerDeviceView &device) {
    if (!device.name.isEmpty()) {
        return device.name;
    }
    return shareInlineText(locale, QStringLiteral("Lirva device"),
                           QStringLiteral("Устройство Lirva"));
}

QString ownerDeviceAvailability(const QLocale &locale,
                                const app::share_link::OwnerDeviceView &device) {
    // Being offline wins over nowPlaying, so a song recorded for an unreachable device is not
    // shown.
    if (!device.available) {
        return shareInlineText(locale, QStringLiteral("Offline"), QStringLiteral("Не в сети"));
    }
    // An available device reads "Online" only when nowPlaying is absent.
    return device.nowPlaying.value_or(
        shareInlineText(locale, QStringLiteral("Online"), QStringLiteral("В сети")));
}

components::Glyph ownerDeviceGlyph(const std::optional<QString> &platform) {
    // Letter case does not matter: "Web" and "web" both give the globe. A missing platform fails
    // this test and goes on to the quick connections' choice.
    if (platform.value_or(QString()).toLower() == QStringLiteral("web")) {
        return components::Glyph::language;
    }
    return share_link::quickConnectionDeviceGlyph(platform);
}

} // namespace lirva::app::screens::owner_devices
