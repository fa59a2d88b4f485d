#pragma once

#include "app/base/di/feature_delegate_registry.h"

#include <memory>

namespace lirva::app::core {

// The one place that lists the features' registration classes. A feature
// adds its Di class here; the registry puts it in the fixed order of every
// scope it takes part in.
[[nodiscard]] std::shared_ptr<base::di::FeatureDelegateRegistry> applicationDelegates();

} // namespace lirva::app::core
