/*
 * Looks up a logical path in the resolver's map and pairs its segment with the configured API
 * base; an unmapped path throws an error that names it.
 */
#include "app/services/network/https/api_resolver_service.h"

namespace lirva::app::services::network {

UnmappedApiPathError::UnmappedApiPathError(ApiPath path)
    : std::logic_error((QStringLiteral("No path segment for ") + base::config::apiPathText(path))
                           .toStdString()) {}

Api ApiResolverService::getApi(ApiPath path) const {
    const auto found = m_paths.find(path);
    if (found == m_paths.end()) {
        throw UnmappedApiPathError(path);
    }
    return Api(found->second, m_apiBase);
}

} // namespace lirva::app::services::network
