#pragma once

#include "app/components/glyph.h"
#include "app/share_link/views/device_views.h"

#include <QtCore/QString>

#include <optional>

class QLocale;

namespace lirva::app::screens::owner_devices {

// The texts of the owner devices screen, in Russian for a Russian locale and
// in English otherwise.

// "My devices": the screen's title, also the navigation menu's.
[[nodiscard]] QString ownerDevicesTitle(const QLocale &locale);
[[nodiscard]] QString ownerDevicesSubtitle(const QLocale &locale);
// The device's name, or "Lirva device" when it has none.
[[nodiscard]] QString ownerDeviceName(const QLocale &locale,
                                      const app::share_link::OwnerDeviceView &device);
// "Offline", what plays there ("Song — Artist"), or "Online".
[[nodiscard]] QString ownerDeviceAvailability(const QLocale &locale,
                                              const app::share_link::OwnerDeviceView &device);
// A computer, an iPhone, an Android phone, a globe for the web, or devices
// in general.
[[nodiscard]] components::Glyph ownerDeviceGlyph(const std::optional<QString> &platform);

} // namespace lirva::app::screens::owner_devices
