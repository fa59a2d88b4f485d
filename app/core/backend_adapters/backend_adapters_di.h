#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

namespace lirva::app::core::backend_adapters {

// Registers the roads from the catalogue and the kit to the legacy backend
// facade (personal song ratings, artist-rating sync and the app bar's share
// source) and the "Listen together" page's source over the product backend
// and the catalogue. They live here, at the composition root, so that neither the
// services nor the kit has to know the other.
class BackendAdaptersDi final : public base::di::ServiceBaseDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("BackendAdaptersDi");
    }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
};

} // namespace lirva::app::core::backend_adapters
