#pragma once

#include "app/base/di/feature_delegate_registry.h"

#include <memory>
#include <span>

namespace lirva::app::core {

// The app's one order of registration classes, with the hooks (scopes) each
// takes part in.
[[nodiscard]] std::span<const base::di::DelegateOrderEntry> featureDelegateOrder();

// The one place that lists the features' registration classes. A feature
// adds its Di class here and its name with its hooks to the order above;
// the registry puts it in that order in every scope it takes part in.
[[nodiscard]] std::shared_ptr<base::di::FeatureDelegateRegistry> applicationDelegates();

} // namespace lirva::app::core
