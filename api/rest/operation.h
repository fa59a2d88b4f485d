#pragma once

#include "api/rest/api_client.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::api::rest {

// Forms that ids from outside (a link someone sent, a pasted invite) must
// have before they go into a signed-in request: 1 to 128 letters, digits,
// "-" and "_".
[[nodiscard]] bool isShortIdForm(const QString &shortId);
[[nodiscard]] bool isInviteTokenForm(const QString &token);

// One generated operation's exchange: its method, the path with every
// argument already placed as one segment, its query and JSON body.
struct OperationCall {
    QString method;
    QString path;
    std::vector<QueryParam> query;
    std::optional<models::Json> body;
    // Checked before the token is asked for; a short id or invite token not
    // of its form fails with ApiException 400 and nothing is sent.
    std::optional<QString> shortId;
    std::optional<QString> inviteToken;
};

// The exchange variant: the answer whatever its status.
[[nodiscard]] QCoro::Task<ApiResponse> runOperation(std::shared_ptr<ApiClient> client,
                                                    OperationCall call);

// The plain variant's checks: ApiException(status, answer text) for a
// status of 400 or more.
void throwOnErrorStatus(const ApiResponse &response);

// The decoded result, or none for status 204 or an empty body.
[[nodiscard]] std::optional<ApiValue> operationResult(const ApiResponse &response,
                                                      const QString &typeName);

template <class T>
[[nodiscard]] std::optional<T> operationModel(const ApiResponse &response,
                                              const QString &typeName) {
    throwOnErrorStatus(response);
    const std::optional<ApiValue> value = operationResult(response, typeName);
    if (!value) {
        return std::nullopt;
    }
    return modelOf<T>(*value);
}

template <class T>
[[nodiscard]] std::optional<std::vector<T>> operationModelList(const ApiResponse &response,
                                                               const QString &typeName) {
    throwOnErrorStatus(response);
    const std::optional<ApiValue> value = operationResult(response, typeName);
    if (!value) {
        return std::nullopt;
    }
    return modelListOf<T>(*value);
}

} // namespace lirva::api::rest
