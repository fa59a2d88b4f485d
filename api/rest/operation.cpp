/*
 * Runs one described REST operation and interprets its answer. runOperation checks the ids, sends
 * the call through ApiClient and hides the invite token in failure texts. It returns the response
 * whatever its status; callers then apply throwOnErrorStatus before operationResult, as the
 * header's templates do, because the latter decodes a body without looking for an error status.
 */
#include "api/rest/operation.h"

#include "api/client/api_exception.h"

#include <stdexcept>

namespace lirva::api::rest {

namespace {

// Compares against ASCII ranges, so accented letters, dots and slashes fail. A length of 128
// passes; 0 and 129 do not.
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
    // Kept apart from the call, whose query and body are moved away below.
    const QString path = call.path;
    // Encoded the same way as a path segment, so the text searched for equals what the path
    // contains.
    const std::optional<QString> secret =
        call.inviteToken ? std::optional<QString>(pathSegment(*call.inviteToken)) : std::nullopt;
    try {
        ApiResponse response =
            co_await client->invokeAPI(path, call.method, std::move(call.query),
                                       std::move(call.body), HeaderMap(), HeaderMap(), contentType);
        co_return response;
    } catch (const client::ApiException &error) {
        // Without an invite token there is nothing to hide, and the original exception continues
        // untouched.
        if (!secret) {
            throw;
        }
        // Failure texts name the path and end up in logs and crash reports;
        // an invite token is a credential and must not.
        const QString needle = QLatin1Char('/') + *secret;
        QString message = error.message();
        message.replace(needle, QStringLiteral("/***"));
        // The cause can name the address as well, so it is rebuilt from its cleaned text. Its
        // concrete type is lost; code and stack trace are carried over.
        std::exception_ptr inner = error.innerException();
        if (inner) {
            try {
                std::rethrow_exception(inner);
            } catch (const std::exception &cause) {
                QString text = QString::fromUtf8(cause.what());
                text.replace(needle, QStringLiteral("/***"));
                inner = std::make_exception_ptr(std::runtime_error(text.toStdString()));
            } catch (...) {
                inner = std::make_exception_ptr(std::runtime_error("transport failure"));
            }
        }
        throw client::ApiException(error.code(), message, inner, error.stackTrace());
    }
}

void throwOnErrorStatus(const ApiResponse &response) {
    // Statuses below 400, redirects included, pass.
    if (response.statusCode >= 400) {
        throw client::ApiException(response.statusCode, partDecodeBodyBytes(response));
    }
}

std::optional<ApiValue> operationResult(const ApiResponse &response, const QString &typeName) {
    // Checked before decoding, because an empty text is not valid JSON and would fail instead of
    // meaning no result.
    if (response.body.isEmpty() || response.statusCode == 204) {
        return std::nullopt;
    }
    return ApiClient::deserialize(partDecodeBodyBytes(response), typeName);
}

} // namespace lirva::api::rest
