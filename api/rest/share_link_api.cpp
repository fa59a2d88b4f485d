/*
 * Carries out the share calls in four path families: the clock, the owner's playback devices, the
 * share links and the running sessions. An HttpInfo method fills an OperationCall with verb, path
 * and, where needed, query or JSON body, then passes it to runOperation; its plain partner awaits
 * that task and either decodes the answer into a model or only checks the status. Calls on one
 * link are addressed by short id and also record it in call.shortId, while session calls put a
 * session id in the path and nowhere else. The code keeps no state between calls.
 */
#include "api/rest/share_link_api.h"

#include "api/rest/operation.h"

namespace lirva::api::rest {

// With no co_await in it, this is an ordinary function that passes on the task from runOperation.
// The local call is moved because it isn't needed again.
QCoro::Task<ApiResponse> ShareLinkApi::apiShareClockGetWithHttpInfo() const {
    OperationCall call;
    call.method = QStringLiteral("GET");
    call.path = QStringLiteral("/api/share/clock");
    return runOperation(m_apiClient, std::move(call));
}

// The coroutine reads the object only to start the request; after the await it works on the
// response alone. The optional can be empty, so test it before reading the clock.
QCoro::Task<std::optional<models::ShareClockResponse>> ShareLinkApi::apiShareClockGet() const {
    const ApiResponse response = co_await apiShareClockGetWithHttpInfo();
    co_return operationModel<models::ShareClockResponse>(response,
                                                         QStringLiteral("ShareClockResponse"));
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareDevicesRegisterPostWithHttpInfo(
    const models::RegisterOwnerPlaybackDeviceRequest &body) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    call.path = QStringLiteral("/api/share/devices/register");
    // Serializing happens here, before the task is returned, so the task doesn't depend on the
    // caller's request object staying alive.
    call.body = body.toJson();
    return runOperation(m_apiClient, std::move(call));
}

// The request is taken by value so that the coroutine frame owns it. With a const reference, a
// temporary passed by the caller could be gone while the coroutine is still suspended.
QCoro::Task<std::optional<models::OwnerPlaybackDeviceSessionDto>>
ShareLinkApi::apiShareDevicesRegisterPost(models::RegisterOwnerPlaybackDeviceRequest body) const {
    const ApiResponse response = co_await apiShareDevicesRegisterPostWithHttpInfo(body);
    co_return operationModel<models::OwnerPlaybackDeviceSessionDto>(
        response, QStringLiteral("OwnerPlaybackDeviceSessionDto"));
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareDevicesGetWithHttpInfo() const {
    OperationCall call;
    call.method = QStringLiteral("GET");
    call.path = QStringLiteral("/api/share/devices");
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<std::vector<models::OwnerPlaybackDeviceDto>>>
ShareLinkApi::apiShareDevicesGet() const {
    const ApiResponse response = co_await apiShareDevicesGetWithHttpInfo();
    // Listed devices have their own type, OwnerPlaybackDeviceDto; registering and connecting
    // answer with OwnerPlaybackDeviceSessionDto instead, so the results can't stand in for each
    // other.
    co_return operationModelList<models::OwnerPlaybackDeviceDto>(
        response, QStringLiteral("List<OwnerPlaybackDeviceDto>"));
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareDevicesDeviceIdConnectPostWithHttpInfo(
    QString deviceId, models::ShareLocalPlaybackMode localPlaybackMode) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    // The id is encoded before the literal parts are joined around it, which keeps their slashes
    // as separators: "d1" gives "/api/share/devices/d1/connect".
    call.path =
        QStringLiteral("/api/share/devices/") + pathSegment(deviceId) + QStringLiteral("/connect");
    // The mode is the one argument outside the path and goes into the query as wire text, still
    // unencoded; the call has no body.
    call.query.push_back(
        QueryParam{QStringLiteral("localPlaybackMode"), models::wireQString(localPlaybackMode)});
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::OwnerPlaybackDeviceSessionDto>>
ShareLinkApi::apiShareDevicesDeviceIdConnectPost(
    QString deviceId, models::ShareLocalPlaybackMode localPlaybackMode) const {
    const ApiResponse response =
        co_await apiShareDevicesDeviceIdConnectPostWithHttpInfo(deviceId, localPlaybackMode);
    co_return operationModel<models::OwnerPlaybackDeviceSessionDto>(
        response, QStringLiteral("OwnerPlaybackDeviceSessionDto"));
}

QCoro::Task<ApiResponse>
ShareLinkApi::apiShareDevicesDeviceIdDeleteWithHttpInfo(QString deviceId) const {
    OperationCall call;
    call.method = QStringLiteral("DELETE");
    call.path = QStringLiteral("/api/share/devices/") + pathSegment(deviceId);
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<void> ShareLinkApi::apiShareDevicesDeviceIdDelete(QString deviceId) const {
    const ApiResponse response = co_await apiShareDevicesDeviceIdDeleteWithHttpInfo(deviceId);
    // The awaited response may hold an error status, as the HttpInfo variant doesn't throw for
    // one; this line turns it into an exception.
    throwOnErrorStatus(response);
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareLinksGetWithHttpInfo() const {
    OperationCall call;
    call.method = QStringLiteral("GET");
    call.path = QStringLiteral("/api/share/links");
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<std::vector<models::ShareLink>>> ShareLinkApi::apiShareLinksGet() const {
    const ApiResponse response = co_await apiShareLinksGetWithHttpInfo();
    // A present but empty list means the answer had no links, while an empty optional means it had
    // no content to decode.
    co_return operationModelList<models::ShareLink>(response, QStringLiteral("List<ShareLink>"));
}

QCoro::Task<ApiResponse>
ShareLinkApi::apiShareLinksPostWithHttpInfo(const models::CreateShareLinkRequest &body) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    // Listing and creating share this path, so the verb and the body are what tell the two calls
    // apart.
    call.path = QStringLiteral("/api/share/links");
    call.body = body.toJson();
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::ShareLink>>
ShareLinkApi::apiShareLinksPost(models::CreateShareLinkRequest body) const {
    const ApiResponse response = co_await apiShareLinksPostWithHttpInfo(body);
    co_return operationModel<models::ShareLink>(response, QStringLiteral("ShareLink"));
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareLinksHistoryGetWithHttpInfo() const {
    OperationCall call;
    call.method = QStringLiteral("GET");
    // The word "history" stands where calls on one link put the short id. It names no link, so
    // shortId stays unset here.
    call.path = QStringLiteral("/api/share/links/history");
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<std::vector<models::ConnectionHistoryItem>>>
ShareLinkApi::apiShareLinksHistoryGet() const {
    const ApiResponse response = co_await apiShareLinksHistoryGetWithHttpInfo();
    co_return operationModelList<models::ConnectionHistoryItem>(
        response, QStringLiteral("List<ConnectionHistoryItem>"));
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareLinksShortIdGetWithHttpInfo(QString shortId) const {
    OperationCall call;
    call.method = QStringLiteral("GET");
    call.path = QStringLiteral("/api/share/links/") + pathSegment(shortId);
    // The id is kept on the call as passed in, besides its encoded form in the path. The methods
    // here that address one link all do this, so a new one should set it too.
    call.shortId = shortId;
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::ShareLinkDetailResponse>>
ShareLinkApi::apiShareLinksShortIdGet(QString shortId) const {
    const ApiResponse response = co_await apiShareLinksShortIdGetWithHttpInfo(shortId);
    // A single link is decoded as ShareLinkDetailResponse, whereas listing, creating and updating
    // give the ShareLink type.
    co_return operationModel<models::ShareLinkDetailResponse>(
        response, QStringLiteral("ShareLinkDetailResponse"));
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareLinksShortIdPutWithHttpInfo(
    QString shortId, const models::UpdateShareLinkRequest &body) const {
    OperationCall call;
    call.method = QStringLiteral("PUT");
    // Reading, updating and deleting a link use the same path and differ in the verb; of the
    // three, only the update sends a body.
    call.path = QStringLiteral("/api/share/links/") + pathSegment(shortId);
    call.body = body.toJson();
    call.shortId = shortId;
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::ShareLink>>
ShareLinkApi::apiShareLinksShortIdPut(QString shortId, models::UpdateShareLinkRequest body) const {
    // Both arguments live in this coroutine's frame, and the reference to body is used up while
    // the call is being built, before the answer is awaited.
    const ApiResponse response = co_await apiShareLinksShortIdPutWithHttpInfo(shortId, body);
    co_return operationModel<models::ShareLink>(response, QStringLiteral("ShareLink"));
}

QCoro::Task<ApiResponse>
ShareLinkApi::apiShareLinksShortIdDeleteWithHttpInfo(QString shortId) const {
    OperationCall call;
    call.method = QStringLiteral("DELETE");
    call.path = QStringLiteral("/api/share/links/") + pathSegment(shortId);
    call.shortId = shortId;
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<void> ShareLinkApi::apiShareLinksShortIdDelete(QString shortId) const {
    const ApiResponse response = co_await apiShareLinksShortIdDeleteWithHttpInfo(shortId);
    // Success gives the caller nothing but a finished task; any trouble with the status arrives as
    // an exception when the task is awaited.
    throwOnErrorStatus(response);
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareLinksShortIdJoinPostWithHttpInfo(
    QString shortId, const models::JoinShareSessionRequest &body) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    // Joining is a POST below the link, so "s1" gives "/api/share/links/s1/join". The suffix is
    // added after encoding to keep its slash a separator.
    call.path =
        QStringLiteral("/api/share/links/") + pathSegment(shortId) + QStringLiteral("/join");
    call.body = body.toJson();
    call.shortId = shortId;
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::ShareSessionContextDto>>
ShareLinkApi::apiShareLinksShortIdJoinPost(QString shortId,
                                           models::JoinShareSessionRequest body) const {
    const ApiResponse response = co_await apiShareLinksShortIdJoinPostWithHttpInfo(shortId, body);
    co_return operationModel<models::ShareSessionContextDto>(
        response, QStringLiteral("ShareSessionContextDto"));
}

QCoro::Task<ApiResponse>
ShareLinkApi::apiShareLinksShortIdSessionsPostWithHttpInfo(QString shortId) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    // Unlike join, this call sends no body; the short id is its only input. Both are decoded into
    // ShareSessionContextDto, so callers can handle the two results alike.
    call.path =
        QStringLiteral("/api/share/links/") + pathSegment(shortId) + QStringLiteral("/sessions");
    call.shortId = shortId;
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::ShareSessionContextDto>>
ShareLinkApi::apiShareLinksShortIdSessionsPost(QString shortId) const {
    const ApiResponse response = co_await apiShareLinksShortIdSessionsPostWithHttpInfo(shortId);
    co_return operationModel<models::ShareSessionContextDto>(
        response, QStringLiteral("ShareSessionContextDto"));
}

QCoro::Task<ApiResponse>
ShareLinkApi::apiShareLinksShortIdRevokePostWithHttpInfo(QString shortId) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    // Revoking is a POST to a sub-path of the link, separate from the DELETE on the link itself.
    // The matching restore call has the same form with another suffix.
    call.path =
        QStringLiteral("/api/share/links/") + pathSegment(shortId) + QStringLiteral("/revoke");
    call.shortId = shortId;
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<void> ShareLinkApi::apiShareLinksShortIdRevokePost(QString shortId) const {
    const ApiResponse response = co_await apiShareLinksShortIdRevokePostWithHttpInfo(shortId);
    throwOnErrorStatus(response);
}

QCoro::Task<ApiResponse>
ShareLinkApi::apiShareLinksShortIdRestorePostWithHttpInfo(QString shortId) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    call.path =
        QStringLiteral("/api/share/links/") + pathSegment(shortId) + QStringLiteral("/restore");
    call.shortId = shortId;
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<void> ShareLinkApi::apiShareLinksShortIdRestorePost(QString shortId) const {
    const ApiResponse response = co_await apiShareLinksShortIdRestorePostWithHttpInfo(shortId);
    // Only the status is looked at, and no link is returned. A caller that needs the link's state
    // after a restore has to fetch it with a further call.
    throwOnErrorStatus(response);
}

QCoro::Task<ApiResponse>
ShareLinkApi::apiShareLinksShortIdPlaybackDeviceDeviceIdPostWithHttpInfo(QString shortId,
                                                                         QString deviceId) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    // Two ids go into one path, each encoded alone: link "s1" and device "d2" give
    // "/api/share/links/s1/playback-device/d2". Both are QString, so a swapped pair would compile
    // and address the wrong things.
    call.path = QStringLiteral("/api/share/links/") + pathSegment(shortId) +
                QStringLiteral("/playback-device/") + pathSegment(deviceId);
    call.shortId = shortId;
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::ShareLink>>
ShareLinkApi::apiShareLinksShortIdPlaybackDeviceDeviceIdPost(QString shortId,
                                                             QString deviceId) const {
    const ApiResponse response =
        co_await apiShareLinksShortIdPlaybackDeviceDeviceIdPostWithHttpInfo(shortId, deviceId);
    // The answer is decoded as a ShareLink, the type that creating and updating also give, so a
    // caller can replace its copy of the link with it.
    co_return operationModel<models::ShareLink>(response, QStringLiteral("ShareLink"));
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareSessionsSessionIdCommandsPostWithHttpInfo(
    QString sessionId, const models::PlaybackCommandRequest &body) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    // From here on the path holds a session id instead of a link's short id. The two are both
    // QString, so the compiler can't tell them apart.
    call.path = QStringLiteral("/api/share/sessions/") + pathSegment(sessionId) +
                QStringLiteral("/commands");
    call.body = body.toJson();
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::SubmitPlaybackCommandResponse>>
ShareLinkApi::apiShareSessionsSessionIdCommandsPost(QString sessionId,
                                                    models::PlaybackCommandRequest body) const {
    const ApiResponse response =
        co_await apiShareSessionsSessionIdCommandsPostWithHttpInfo(sessionId, body);
    // The result describes the submitted command and isn't a PlaybackSnapshotDto; that type comes
    // from the host observations call.
    co_return operationModel<models::SubmitPlaybackCommandResponse>(
        response, QStringLiteral("SubmitPlaybackCommandResponse"));
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareSessionsSessionIdLeavePostWithHttpInfo(
    QString sessionId, const models::LeaveShareSessionRequest &body) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    call.path =
        QStringLiteral("/api/share/sessions/") + pathSegment(sessionId) + QStringLiteral("/leave");
    // Leaving needs a request body besides the session id, which is what sets it apart in form
    // from closing.
    call.body = body.toJson();
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<void>
ShareLinkApi::apiShareSessionsSessionIdLeavePost(QString sessionId,
                                                 models::LeaveShareSessionRequest body) const {
    const ApiResponse response =
        co_await apiShareSessionsSessionIdLeavePostWithHttpInfo(sessionId, body);
    throwOnErrorStatus(response);
}

QCoro::Task<ApiResponse>
ShareLinkApi::apiShareSessionsSessionIdClosePostWithHttpInfo(QString sessionId) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    // The session id in the path is the whole input, so no body is set: "x1" gives
    // "/api/share/sessions/x1/close".
    call.path =
        QStringLiteral("/api/share/sessions/") + pathSegment(sessionId) + QStringLiteral("/close");
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<void> ShareLinkApi::apiShareSessionsSessionIdClosePost(QString sessionId) const {
    const ApiResponse response = co_await apiShareSessionsSessionIdClosePostWithHttpInfo(sessionId);
    throwOnErrorStatus(response);
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareSessionsSessionIdHostResumePostWithHttpInfo(
    QString sessionId, const models::ResumeShareSessionRequest &body) const {
    OperationCall call;
    call.method = QStringLiteral("POST");
    // Resume, lease and observations sit under "/host/" within the session path, while heartbeat,
    // commands, leave and close hang directly below the session.
    call.path = QStringLiteral("/api/share/sessions/") + pathSegment(sessionId) +
                QStringLiteral("/host/resume");
    call.body = body.toJson();
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::ShareSessionContextDto>>
ShareLinkApi::apiShareSessionsSessionIdHostResumePost(
    QString sessionId, models::ResumeShareSessionRequest body) const {
    const ApiResponse response =
        co_await apiShareSessionsSessionIdHostResumePostWithHttpInfo(sessionId, body);
    // Resuming gives the same model as joining or starting a session through a link, so the three
    // results can share one handling path.
    co_return operationModel<models::ShareSessionContextDto>(
        response, QStringLiteral("ShareSessionContextDto"));
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareSessionsSessionIdHeartbeatPutWithHttpInfo(
    QString sessionId, const models::HeartbeatShareSessionRequest &body) const {
    OperationCall call;
    // The heartbeat is a PUT, as are the lease renewal and the observations; the other session
    // calls here are POSTs.
    call.method = QStringLiteral("PUT");
    call.path = QStringLiteral("/api/share/sessions/") + pathSegment(sessionId) +
                QStringLiteral("/heartbeat");
    call.body = body.toJson();
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::ShareSessionPresenceDto>>
ShareLinkApi::apiShareSessionsSessionIdHeartbeatPut(
    QString sessionId, models::HeartbeatShareSessionRequest body) const {
    const ApiResponse response =
        co_await apiShareSessionsSessionIdHeartbeatPutWithHttpInfo(sessionId, body);
    // A heartbeat returns presence data, so it is decoded, unlike the lease renewal, which reports
    // only through its status.
    co_return operationModel<models::ShareSessionPresenceDto>(
        response, QStringLiteral("ShareSessionPresenceDto"));
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareSessionsSessionIdHostLeasePutWithHttpInfo(
    QString sessionId, const models::RenewHostLeaseRequest &body) const {
    OperationCall call;
    call.method = QStringLiteral("PUT");
    call.path = QStringLiteral("/api/share/sessions/") + pathSegment(sessionId) +
                QStringLiteral("/host/lease");
    call.body = body.toJson();
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<void>
ShareLinkApi::apiShareSessionsSessionIdHostLeasePut(QString sessionId,
                                                    models::RenewHostLeaseRequest body) const {
    const ApiResponse response =
        co_await apiShareSessionsSessionIdHostLeasePutWithHttpInfo(sessionId, body);
    // A failed renewal shows up only as the exception thrown here, so a caller that never awaits
    // the task won't learn that its renewal was refused.
    throwOnErrorStatus(response);
}

QCoro::Task<ApiResponse> ShareLinkApi::apiShareSessionsSessionIdHostObservationsPutWithHttpInfo(
    QString sessionId, const models::HostObservationRequest &body) const {
    OperationCall call;
    call.method = QStringLiteral("PUT");
    call.path = QStringLiteral("/api/share/sessions/") + pathSegment(sessionId) +
                QStringLiteral("/host/observations");
    // The observation is copied into JSON at this point, so changes the caller makes to its
    // request object afterwards don't reach the call.
    call.body = body.toJson();
    return runOperation(m_apiClient, std::move(call));
}

QCoro::Task<std::optional<models::PlaybackSnapshotDto>>
ShareLinkApi::apiShareSessionsSessionIdHostObservationsPut(
    QString sessionId, models::HostObservationRequest body) const {
    const ApiResponse response =
        co_await apiShareSessionsSessionIdHostObservationsPutWithHttpInfo(sessionId, body);
    // Sending an observation also brings back a playback snapshot. It may be absent when the
    // answer has no content, so check the optional before using it.
    co_return operationModel<models::PlaybackSnapshotDto>(response,
                                                          QStringLiteral("PlaybackSnapshotDto"));
}

} // namespace lirva::api::rest
