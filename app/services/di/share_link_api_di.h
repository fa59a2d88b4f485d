#pragma once

#include <memory>

namespace lirva::api::rest {
class ShareLinkApi;
}

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::services::di {

// Registers the one `api::rest::ShareLinkApi` of the process as a lazy
// singleton: made at first use around the REST client of the product
// backend (base address of the configured product API, the empty
// configuration's when none is loaded; bearer token asked from the account
// token provider for every request). The relationship, invite and public
// share APIs are made on demand around the same client.
void registerShareLinkApi(base::di::ServiceContainer &container);

[[nodiscard]] std::shared_ptr<api::rest::ShareLinkApi>
shareLinkApi(const base::di::ServiceContainer &container);

} // namespace lirva::app::services::di
