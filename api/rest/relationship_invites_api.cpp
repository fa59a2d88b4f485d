/*
 * Builds and sends the calls that list, create, delete, preview and accept invites. An HttpInfo
 * method fills an OperationCall and hands it to runOperation with the shared client; the plain
 * method of the same name awaits that task and decodes the answer or checks its status. The
 * HttpInfo methods are ordinary functions, not coroutines, so their call is fully built before
 * they return. The plain ones are coroutines and take their arguments by value, because a
 * reference could dangle once they suspend.
 */
#include "api/rest/relationship_invites_api.h"

#include "api/rest/operation.h"

namespace lirva::api::rest {

QCoro::Task<ApiResponse> RelationshipInvitesApi::apiRelationshipInvitesGetWithHttpInfo() const {
    OperationCall call;
    call.method = QStringLiteral("GET");
    call.path = QStringLiteral("/api/relationship-invites");
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<std::vector<models::RelationshipInviteDto>>>
RelationshipInvitesApi::apiRelationshipInvitesGet() const {
    const ApiResponse response = co_await apiRelationshipInvitesGetWithHttpInfo();
    co_return operationModelList<models::RelationshipInviteDto>(
        response, QStringLiteral("List<RelationshipInviteDto>"));
}

QCoro::Task<ApiResponse> RelationshipInvitesApi::apiRelationshipInvitesPostWithHttpInfo(
    const models::CreateRelationshipInviteRequest &body) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    call.path = QStringLiteral("/api/relationship-invites");
    // The body becomes JSON before the task is returned, so the referenced request has to live
    // only for the duration of this call.
    call.body = body.toJson();
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::RelationshipInviteDto>>
RelationshipInvitesApi::apiRelationshipInvitesPost(
    models::CreateRelationshipInviteRequest body) const {
    const ApiResponse response = co_await apiRelationshipInvitesPostWithHttpInfo(body);
    co_return operationModel<models::RelationshipInviteDto>(
        response, QStringLiteral("RelationshipInviteDto"));
}

QCoro::Task<ApiResponse>
RelationshipInvitesApi::apiRelationshipInvitesInviteIdDeleteWithHttpInfo(QString inviteId) const {
    OperationCall call;
    call.method = QStringLiteral("DELETE");
    call.path = QStringLiteral("/api/relationship-invites/") + pathSegment(inviteId);
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<void>
RelationshipInvitesApi::apiRelationshipInvitesInviteIdDelete(QString inviteId) const {
    const ApiResponse response =
        co_await apiRelationshipInvitesInviteIdDeleteWithHttpInfo(inviteId);
    // There is no model to decode after a delete, so the status is the only result and a failure
    // reaches the awaiting caller as an exception.
    throwOnErrorStatus(response);
}

QCoro::Task<ApiResponse>
RelationshipInvitesApi::apiRelationshipInvitesPublicTokenGetWithHttpInfo(QString token) const {
    OperationCall call;
    call.method = QStringLiteral("GET");
    call.path = QStringLiteral("/api/relationship-invites/public/") + pathSegment(token);
    // The token goes in twice: as an encoded segment of the path, and here exactly as the caller
    // passed it.
    call.inviteToken = token;
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::RelationshipInvitePreviewDto>>
RelationshipInvitesApi::apiRelationshipInvitesPublicTokenGet(QString token) const {
    const ApiResponse response = co_await apiRelationshipInvitesPublicTokenGetWithHttpInfo(token);
    co_return operationModel<models::RelationshipInvitePreviewDto>(
        response, QStringLiteral("RelationshipInvitePreviewDto"));
}

QCoro::Task<ApiResponse> RelationshipInvitesApi::apiRelationshipInvitesAcceptPostWithHttpInfo(
    const models::AcceptRelationshipInviteRequest &body) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    call.path = QStringLiteral("/api/relationship-invites/accept");
    call.body = body.toJson();
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::RelationshipDto>>
RelationshipInvitesApi::apiRelationshipInvitesAcceptPost(
    models::AcceptRelationshipInviteRequest body) const {
    const ApiResponse response = co_await apiRelationshipInvitesAcceptPostWithHttpInfo(body);
    // The answer is decoded as a relationship, not as an invite, unlike the POST that creates an
    // invite on the collection path.
    co_return operationModel<models::RelationshipDto>(response, QStringLiteral("RelationshipDto"));
}

} // namespace lirva::api::rest
