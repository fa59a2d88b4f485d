#include "api/rest/operation.h"

#include "api/client/api_exception.h"

namespace lirva::api::rest {

namespace {

bool operationIdForm(const QString &value) {
    if (value.isEmpty() || value.size() > 128) {
        return false;
    }
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                        (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isShortIdForm(const QString &shortId) {
    return operationIdForm(shortId);
}

bool isInviteTokenForm(const QString &token) {
    return operationIdForm(token);
}

QCoro::Task<ApiResponse> runOperation(std::shared_ptr<ApiClient> client, OperationCall call) {
    // The ids are never echoed: an invite token is a credential.
    if (call.shortId && !isShortIdForm(*call.shortId)) {
        throw client::ApiException(400, QStringLiteral("Invalid share link id"));
    }
    if (call.inviteToken && !isInviteTokenForm(*call.inviteToken)) {
        throw client::ApiException(400, QStringLiteral("Invalid invite token"));
    }
    std::optional<QString> contentType;
    if (call.body) {
        contentType = QStringLiteral("application/json");
    }
    ApiResponse response =
        co_await client->invokeAPI(call.path, call.method, std::move(call.query),
                                   std::move(call.body), HeaderMap(), HeaderMap(), contentType);
    co_return response;
}

void throwOnErrorStatus(const ApiResponse &response) {
    if (response.statusCode >= 400) {
        throw client::ApiException(response.statusCode, partDecodeBodyBytes(response));
    }
}

std::optional<ApiValue> operationResult(const ApiResponse &response, const QString &typeName) {
    if (response.body.isEmpty() || response.statusCode == 204) {
        return std::nullopt;
    }
    return ApiClient::deserialize(partDecodeBodyBytes(response), typeName);
}

} // namespace lirva::api::rest
