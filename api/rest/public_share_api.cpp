/*
 * Fetches the public view of one share link with a single GET; the HttpInfo variant builds the
 * call, and the plain variant awaits it and decodes the answer.
 */
#include "api/rest/public_share_api.h"

#include "api/rest/operation.h"

namespace lirva::api::rest {

QCoro::Task<ApiResponse>
PublicShareApi::apiSharePublicShortIdGetWithHttpInfo(QString shortId) const {
    OperationCall call;
    call.method = QStringLiteral("GET");
    call.path = QStringLiteral("/api/share/public/") + pathSegment(shortId);
    // The limit is fixed, so the query is limit=100 and callers can't ask for another amount.
    const std::vector<QueryParam> limit = partQueryParams(QStringLiteral("limit"), 100);
    call.query.insert(call.query.end(), limit.begin(), limit.end());
    call.shortId = shortId;
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::PublicShareViewResponse>>
PublicShareApi::apiSharePublicShortIdGet(QString shortId) const {
    const ApiResponse response = co_await apiSharePublicShortIdGetWithHttpInfo(shortId);
    co_return operationModel<models::PublicShareViewResponse>(
        response, QStringLiteral("PublicShareViewResponse"));
}

} // namespace lirva::api::rest
