#pragma once

#include <QtCore/QString>

namespace lirva::app::services::cache_base {

// Where repositories learn the user's selected storefront (the account store
// implements it).
class SelectedStorefront {
public:
    virtual ~SelectedStorefront() = default;
    [[nodiscard]] virtual QString selectedStorefrontId() const = 0;
};

} // namespace lirva::app::services::cache_base
