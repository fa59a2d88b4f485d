/*
 * Wraps an auth provider, or a function that finds one, into the two header callbacks a client
 * calls. The function is run again at each call, and its result is not kept from the first.
 */
#include "app/auth/common/auth_provider_base.h"

namespace lirva::app::auth {

namespace {

using services::network::HttpHeaders;

// Takes the function by value so that it lives in the coroutine frame; it must return a provider,
// never null.
QCoro::Task<std::optional<HttpHeaders>>
askAnonymous(std::function<std::shared_ptr<AuthProviderBase>()> lookup) {
    const std::shared_ptr<AuthProviderBase> provider = lookup();
    co_return co_await provider->anonymousBearer();
}

QCoro::Task<std::optional<HttpHeaders>>
askAuthorized(std::function<std::shared_ptr<AuthProviderBase>()> lookup) {
    const std::shared_ptr<AuthProviderBase> provider = lookup();
    co_return co_await provider->authorizedBearer();
}

} // namespace

BearerSources bearerSourcesOf(std::shared_ptr<AuthProviderBase> provider) {
    return lazyBearerSourcesOf([provider]() { return provider; });
}

BearerSources lazyBearerSourcesOf(std::function<std::shared_ptr<AuthProviderBase>()> lookup) {
    BearerSources sources;
    sources.anonymous = [lookup]() { return askAnonymous(lookup); };
    sources.authorized = [lookup]() { return askAuthorized(lookup); };
    return sources;
}

} // namespace lirva::app::auth
