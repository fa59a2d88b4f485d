#pragma once

#include "api/models/public_share_view_response.h"
#include "api/models/share_local_playback_mode.h"
#include "api/rest/api_client.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::api::rest {

// The public view of a share link with its author's listening history.
// Each operation is a pair: the ...WithHttpInfo variant gives the answer
// whatever its status; the plain variant fails with ApiException for a
// status of 400 or more and gives the typed result, none for status 204 or
// an empty body. Path arguments each stay inside one path segment.
class PublicShareApi {
public:
    explicit PublicShareApi(std::shared_ptr<ApiClient> apiClient)
        : m_apiClient(std::move(apiClient)) {}

    [[nodiscard]] const std::shared_ptr<ApiClient> &apiClient() const { return m_apiClient; }

    [[nodiscard]] QCoro::Task<ApiResponse>
    apiSharePublicShortIdGetWithHttpInfo(QString shortId) const;
    [[nodiscard]] QCoro::Task<std::optional<models::PublicShareViewResponse>>
    apiSharePublicShortIdGet(QString shortId) const;

private:
    std::shared_ptr<ApiClient> m_apiClient;
};

} // namespace lirva::api::rest
