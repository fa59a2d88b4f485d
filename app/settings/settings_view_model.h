#pragma once

#include "app/auth/sign_in/storefront_data.h"
#include "app/services/settings/appearance.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace lirva::app::settings {

using auth::sign_in::StorefrontData;
using services::settings::Brightness;

// What the settings page shows of the stored settings and the storefronts.
struct SettingsViewModel {
    std::optional<Brightness> brightness;
    bool isRotated = false;
    // Every storefront of the music service.
    std::optional<std::vector<StorefrontData>> storefronts;
    // The storefront selected for browsing.
    std::optional<StorefrontData> storeFront;

    // Each argument replaces its field when given; isRotated is kept.
    [[nodiscard]] SettingsViewModel
    copyWith(std::optional<Brightness> newBrightness = std::nullopt,
             std::optional<StorefrontData> newStoreFront = std::nullopt,
             std::optional<std::vector<StorefrontData>> newStorefronts = std::nullopt) const {
        SettingsViewModel copy = *this;
        if (newBrightness) {
            copy.brightness = newBrightness;
        }
        if (newStoreFront) {
            copy.storeFront = std::move(newStoreFront);
        }
        if (newStorefronts) {
            copy.storefronts = std::move(newStorefronts);
        }
        return copy;
    }

    // "SettingsViewModel(brightness: …, storefronts: 3, storeFront: …, isRotated: false)".
    [[nodiscard]] QString toString() const;

    // Only the brightness and the rotation count.
    friend bool operator==(const SettingsViewModel &a, const SettingsViewModel &b) {
        return a.brightness == b.brightness && a.isRotated == b.isRotated;
    }
};

} // namespace lirva::app::settings
