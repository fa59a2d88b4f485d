#pragma once

#include "app/settings/storefront_selection.h"

#include "app/base/di/di_delegate.h"

#include <memory>

namespace lirva::app::settings {
class SettingsBloc;
}

namespace lirva::app::core::settings {

// The settings page: in the screen-base scope the page of the route
// "settings", in the screen-user scope the one settings bloc (made at first
// use, kept for the process). It also keeps the interface language in the
// settings whenever it changes, with its script.
class SettingsPageDi final
    : public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    static constexpr auto kSupportAddress = "support@lirva.app";
    static constexpr auto kWebsite = "https://lirva.app";

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("SettingsPageDi"); }
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<app::settings::SettingsBloc>
    bloc(const base::di::ServiceContainer &container);
    // What a storefront pick needs of the app, for every page that offers
    // one; the pages with lists of their own add their reloads.
    [[nodiscard]] static app::settings::StorefrontSelectionDeps
    storefrontSelection(base::di::ServiceContainer &container);
};

} // namespace lirva::app::core::settings
