#pragma once

#include "app/services/network/https/apis/auth_provider_base.h"
#include "app/services/network/https/header_interceptors.h"
#include "app/services/network/https/http_headers.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::auth {

// The credentials of one backend, asked for by the bearer step before each
// request that needs them: the pipeline's own provider type, under which the
// service registry finds each provider by name.
using AuthProviderBase = services::network::AuthProviderBase;

// The two credential sources a client's bearer step takes from a provider.
struct BearerSources {
    services::network::HeadersSource anonymous;
    services::network::HeadersSource authorized;
};

// Sources that ask `provider` on every request.
[[nodiscard]] BearerSources bearerSourcesOf(std::shared_ptr<AuthProviderBase> provider);

// Sources that look the provider up at the first request that needs it, for
// a service the provider itself depends on.
[[nodiscard]] BearerSources
lazyBearerSourcesOf(std::function<std::shared_ptr<AuthProviderBase>()> lookup);

} // namespace lirva::app::auth
