#pragma once

#include "app/base/config/api.h"
#include "app/base/config/api_base.h"

#include <map>
#include <stdexcept>

namespace lirva::app::services::network {

using base::config::Api;
using base::config::ApiBase;
using base::config::ApiPath;

// A path the resolver does not serve: a programming error, never a request
// failure.
class UnmappedApiPathError : public std::logic_error {
public:
    explicit UnmappedApiPathError(ApiPath path);
};

// One configured API and the path segment of each logical path under it.
class ApiResolverService {
public:
    ApiResolverService(ApiBase apiBase, std::map<ApiPath, QString> paths)
        : m_apiBase(std::move(apiBase)), m_paths(std::move(paths)) {}

    [[nodiscard]] const ApiBase &apiBase() const { return m_apiBase; }
    [[nodiscard]] const std::map<ApiPath, QString> &paths() const { return m_paths; }
    // Throws UnmappedApiPathError for a path it does not map.
    [[nodiscard]] Api getApi(ApiPath path) const;

private:
    ApiBase m_apiBase;
    std::map<ApiPath, QString> m_paths;
};

} // namespace lirva::app::services::network
