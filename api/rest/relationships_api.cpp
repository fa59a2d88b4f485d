/*
 * Sends the calls that list, delete and downgrade relationships, list and connect the devices
 * behind one, and read its liked songs and playlists. Apart from the listing, a call is addressed
 * by a relationship id placed in the path. Control runs from a plain coroutine to its HttpInfo
 * partner, which assembles an OperationCall, and on to runOperation; the response then comes back
 * to the plain coroutine, which turns it into a model, a list of models or just a status check.
 */
#include "api/rest/relationships_api.h"

#include "api/rest/operation.h"

namespace lirva::api::rest {

QCoro::Task<ApiResponse> RelationshipsApi::apiRelationshipsGetWithHttpInfo() const {
    OperationCall call;
    call.method = QStringLiteral("GET");
    call.path = QStringLiteral("/api/relationships");
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<std::vector<models::RelationshipDto>>>
RelationshipsApi::apiRelationshipsGet() const {
    const ApiResponse response = co_await apiRelationshipsGetWithHttpInfo();
    // An empty list and an empty optional are different results: the first is an answer with no
    // entries, the second an answer without a body. Callers have to test the optional before they
    // loop over it.
    co_return operationModelList<models::RelationshipDto>(response,
                                                          QStringLiteral("List<RelationshipDto>"));
}

QCoro::Task<ApiResponse>
RelationshipsApi::apiRelationshipsRelationshipIdDeleteWithHttpInfo(QString relationshipId) const {
    OperationCall call;
    call.method = QStringLiteral("DELETE");
    call.path = QStringLiteral("/api/relationships/") + pathSegment(relationshipId);
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<void>
RelationshipsApi::apiRelationshipsRelationshipIdDelete(QString relationshipId) const {
    const ApiResponse response =
        co_await apiRelationshipsRelationshipIdDeleteWithHttpInfo(relationshipId);
    // Without this check an error status would pass unnoticed, since the HttpInfo variant hands
    // back the response whatever its status and nothing is decoded here.
    throwOnErrorStatus(response);
}

QCoro::Task<ApiResponse> RelationshipsApi::apiRelationshipsRelationshipIdDowngradePostWithHttpInfo(
    QString relationshipId) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    // Only the id is encoded, and the fixed suffix is joined on afterwards; encoding the whole
    // text would also escape its separating slashes. For the id "r1" the path is
    // "/api/relationships/r1/downgrade".
    call.path = QStringLiteral("/api/relationships/") + pathSegment(relationshipId) +
                QStringLiteral("/downgrade");
    // No body is set although this is a POST: the verb and the path say all there is to say.
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::RelationshipDto>>
RelationshipsApi::apiRelationshipsRelationshipIdDowngradePost(QString relationshipId) const {
    const ApiResponse response =
        co_await apiRelationshipsRelationshipIdDowngradePostWithHttpInfo(relationshipId);
    co_return operationModel<models::RelationshipDto>(response, QStringLiteral("RelationshipDto"));
}

QCoro::Task<ApiResponse> RelationshipsApi::apiRelationshipsRelationshipIdDevicesGetWithHttpInfo(
    QString relationshipId) const {
    OperationCall call;
    call.method = QStringLiteral("GET");
    call.path = QStringLiteral("/api/relationships/") + pathSegment(relationshipId) +
                QStringLiteral("/devices");
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<std::vector<models::FamilyPlaybackDeviceDto>>>
RelationshipsApi::apiRelationshipsRelationshipIdDevicesGet(QString relationshipId) const {
    const ApiResponse response =
        co_await apiRelationshipsRelationshipIdDevicesGetWithHttpInfo(relationshipId);
    co_return operationModelList<models::FamilyPlaybackDeviceDto>(
        response, QStringLiteral("List<FamilyPlaybackDeviceDto>"));
}

QCoro::Task<ApiResponse>
RelationshipsApi::apiRelationshipsRelationshipIdDevicesDeviceIdConnectPostWithHttpInfo(
    QString relationshipId, QString deviceId,
    models::ShareLocalPlaybackMode localPlaybackMode) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    // Each id is encoded on its own, so neither can spill into the other's segment: "r1" and "d2"
    // give "/api/relationships/r1/devices/d2/connect".
    call.path = QStringLiteral("/api/relationships/") + pathSegment(relationshipId) +
                QStringLiteral("/devices/") + pathSegment(deviceId) + QStringLiteral("/connect");
    // The mode travels in the query, not in a body. The value is the plain wire text, because
    // QueryParam::toString does the URL encoding; encoding it here too would escape it twice.
    call.query.push_back(
        QueryParam{QStringLiteral("localPlaybackMode"), models::wireQString(localPlaybackMode)});
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::FamilyPlaybackDeviceSessionDto>>
RelationshipsApi::apiRelationshipsRelationshipIdDevicesDeviceIdConnectPost(
    QString relationshipId, QString deviceId,
    models::ShareLocalPlaybackMode localPlaybackMode) const {
    const ApiResponse response =
        co_await apiRelationshipsRelationshipIdDevicesDeviceIdConnectPostWithHttpInfo(
            relationshipId, deviceId, localPlaybackMode);
    co_return operationModel<models::FamilyPlaybackDeviceSessionDto>(
        response, QStringLiteral("FamilyPlaybackDeviceSessionDto"));
}

QCoro::Task<ApiResponse>
RelationshipsApi::apiRelationshipsRelationshipIdLibraryLikesGetWithHttpInfo(
    QString relationshipId) const {
    OperationCall call;
    call.method = QStringLiteral("GET");
    call.path = QStringLiteral("/api/relationships/") + pathSegment(relationshipId) +
                QStringLiteral("/library/likes");
    // Going through partQueryParams gives the number its decimal wire form, so the parameter reads
    // limit=30.
    const std::vector<QueryParam> limit = partQueryParams(QStringLiteral("limit"), 30);
    call.query.insert(call.query.end(), limit.begin(), limit.end());
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<std::vector<models::FriendLikedSongDto>>>
RelationshipsApi::apiRelationshipsRelationshipIdLibraryLikesGet(QString relationshipId) const {
    const ApiResponse response =
        co_await apiRelationshipsRelationshipIdLibraryLikesGetWithHttpInfo(relationshipId);
    co_return operationModelList<models::FriendLikedSongDto>(
        response, QStringLiteral("List<FriendLikedSongDto>"));
}

QCoro::Task<ApiResponse>
RelationshipsApi::apiRelationshipsRelationshipIdLibraryPlaylistsGetWithHttpInfo(
    QString relationshipId) const {
    OperationCall call;
    call.method = QStringLiteral("GET");
    call.path = QStringLiteral("/api/relationships/") + pathSegment(relationshipId) +
                QStringLiteral("/library/playlists");
    // This limit is set separately from the one for liked songs, so a change to either leaves the
    // other at 30.
    const std::vector<QueryParam> limit = partQueryParams(QStringLiteral("limit"), 30);
    call.query.insert(call.query.end(), limit.begin(), limit.end());
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<std::vector<models::FriendPlaylistDto>>>
RelationshipsApi::apiRelationshipsRelationshipIdLibraryPlaylistsGet(QString relationshipId) const {
    const ApiResponse response =
        co_await apiRelationshipsRelationshipIdLibraryPlaylistsGetWithHttpInfo(relationshipId);
    co_return operationModelList<models::FriendPlaylistDto>(
        response, QStringLiteral("List<FriendPlaylistDto>"));
}

} // namespace lirva::api::rest
