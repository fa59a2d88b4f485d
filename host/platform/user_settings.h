#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>

#include <memory>

namespace lirva::host::platform {

// Where the user's settings file sits: ~/.config/Lirva/<application>.conf,
// ~/.config/Lirva/Lirva.conf for the program. The organisation is named
// here because the program sets none (its data folders would carry both
// names).
inline constexpr auto kSettingsOrganization = "Lirva";

[[nodiscard]] inline std::unique_ptr<QSettings> openUserSettings() {
    return std::make_unique<QSettings>(QString::fromLatin1(kSettingsOrganization),
                                       QCoreApplication::applicationName());
}

} // namespace lirva::host::platform
