#pragma once

#include "app/apple/common/resource_json.h"

namespace lirva::app::catalogue {

// How the catalogue reads a resource it fetched or stored: in the storefront
// it was asked in, so that its songs carry that storefront.
[[nodiscard]] apple::ReadContext storeFrontReadContext(const QString &storeFront);

} // namespace lirva::app::catalogue
