#pragma once

#include "app/settings/settings_events.h"
#include "app/settings/settings_state.h"
#include "bloc/qv_bloc.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::settings {

// Where the settings bloc reads and writes, from the service container.
struct SettingsBlocDeps {
    // Every storefront, in the interface language; none when unavailable.
    std::function<QCoro::Task<std::optional<std::vector<StorefrontData>>>()> storefronts;
    // The stored brightness ("isDark").
    std::function<QCoro::Task<std::optional<Brightness>>()> brightness;
    std::function<bool()> isRotated;
    // The authorisation record's storefront selected for browsing.
    std::function<std::optional<StorefrontData>()> selectedStoreFront;
    // Hands the user's brightness to the theme.
    std::function<void(Brightness)> chooseBrightness;
};

// The settings page's state: what it shows of the stored settings and the
// storefronts. Created at first use and kept for the process, so its view
// model survives closing the page; every opening loads it again.
class SettingsBloc final : public bloc::QvBloc<SettingsEvent, SettingsState> {
public:
    static constexpr auto kLoggerName = "flowSettings";

    explicit SettingsBloc(SettingsBlocDeps deps);

    [[nodiscard]] const SettingsBlocDeps &deps() const { return deps_; }

protected:
    // Events run on their own: a storefront change need not wait for a load.
    [[nodiscard]] bloc::EventTransformer<SettingsEvent> transform() override;

private:
    SettingsBlocDeps deps_;
};

// The storefront's name, or its upper-case id when it has none.
[[nodiscard]] QString storefrontName(const StorefrontData &storefront);
// "US - United States"; the upper-case id alone for a storefront without a name.
[[nodiscard]] QString storefrontSubtitle(const StorefrontData &storefront);

} // namespace lirva::app::settings
