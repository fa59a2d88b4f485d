/*
 * Offers the share calls as coroutine tasks built around one shared ApiClient, the only state the
 * class holds. Nothing about a device, link or session is remembered between calls, so the caller
 * keeps the ids it works with and passes them in again each time. Request models go in and typed
 * models come out; the raw half of a pair suits a caller that has to look at the status or the
 * body itself. The class enforces no order of calls: a call that acts on a device, link or session
 * simply needs its id first.
 */
#pragma once

#include "api/models/connection_history_item.h"
#include "api/models/create_share_link_request.h"
#include "api/models/heartbeat_share_session_request.h"
#include "api/models/host_observation_request.h"
#include "api/models/join_share_session_request.h"
#include "api/models/leave_share_session_request.h"
#include "api/models/owner_playback_device_dto.h"
#include "api/models/owner_playback_device_session_dto.h"
#include "api/models/playback_command_request.h"
#include "api/models/playback_snapshot_dto.h"
#include "api/models/register_owner_playback_device_request.h"
#include "api/models/renew_host_lease_request.h"
#include "api/models/resume_share_session_request.h"
#include "api/models/share_clock_response.h"
#include "api/models/share_link.h"
#include "api/models/share_link_detail_response.h"
#include "api/models/share_local_playback_mode.h"
#include "api/models/share_session_context_dto.h"
#include "api/models/share_session_presence_dto.h"
#include "api/models/submit_playback_command_response.h"
#include "api/models/update_share_link_request.h"
#include "api/rest/api_client.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::api::rest {

// The share endpoints under "/api/share/": the server clock, the owner's
// playback devices, share links and shared playback sessions.
// Each operation is a pair: the ...WithHttpInfo variant gives the answer
// whatever its status; the plain variant fails with ApiException for a
// status of 400 or more and gives the typed result, none for status 204 or
// an empty body. Path arguments each stay inside one path segment.
class ShareLinkApi {
public:
    // Takes a share in the client, so the client lives at least as long as this object and can
    // serve other API classes as well. The pointer is stored without a null check, so a real
    // client must be passed.
    explicit ShareLinkApi(std::shared_ptr<ApiClient> apiClient)
        : m_apiClient(std::move(apiClient)) {}

    // The reference is to the member itself and is valid only while this object lives; copy the
    // pointer to keep the client for longer.
    [[nodiscard]] const std::shared_ptr<ApiClient> &apiClient() const { return m_apiClient; }

    // Being const does not free a call from its object: a member coroutine reaches its fields
    // through `this`, so the API object has to outlive every task it has handed out.
    [[nodiscard]] QCoro::Task<ApiResponse> apiShareClockGetWithHttpInfo() const;
    // Test the optional before using it, because an empty one is a normal outcome and not a
    // failure. A 200 with a body gives a value, a 204 gives none, and a 500 ends in an exception
    // that reaches the caller when the task is awaited.
    [[nodiscard]] QCoro::Task<std::optional<models::ShareClockResponse>> apiShareClockGet() const;
    // The body comes in by reference, and a coroutine does not copy what a reference parameter
    // refers to. Keep the request alive until the task has finished, and don't pass a temporary to
    // a task that is stored and awaited later.
    [[nodiscard]] QCoro::Task<ApiResponse> apiShareDevicesRegisterPostWithHttpInfo(
        const models::RegisterOwnerPlaybackDeviceRequest &body) const;
    // The body is taken by value here, so the call has its own copy and a temporary may be passed
    // even when the task is awaited later. Keep that difference from the raw variant when adding a
    // pair.
    [[nodiscard]] QCoro::Task<std::optional<models::OwnerPlaybackDeviceSessionDto>>
    apiShareDevicesRegisterPost(models::RegisterOwnerPlaybackDeviceRequest body) const;
    [[nodiscard]] QCoro::Task<ApiResponse> apiShareDevicesGetWithHttpInfo() const;
    // Two kinds of "nothing" can come back: an empty optional when there was no body, and an empty
    // vector when the answer was an empty list.
    [[nodiscard]] QCoro::Task<std::optional<std::vector<models::OwnerPlaybackDeviceDto>>>
    apiShareDevicesGet() const;
    [[nodiscard]] QCoro::Task<ApiResponse> apiShareDevicesDeviceIdConnectPostWithHttpInfo(
        QString deviceId, models::ShareLocalPlaybackMode localPlaybackMode) const;
    // Gives the same session type as registering a device, so one handler can take the result of
    // both.
    [[nodiscard]] QCoro::Task<std::optional<models::OwnerPlaybackDeviceSessionDto>>
    apiShareDevicesDeviceIdConnectPost(QString deviceId,
                                       models::ShareLocalPlaybackMode localPlaybackMode) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiShareDevicesDeviceIdDeleteWithHttpInfo(QString deviceId) const;
    // With no value to return, the exception is the only sign of failure; a task that is dropped
    // without being awaited hides it.
    [[nodiscard]] QCoro::Task<void> apiShareDevicesDeviceIdDelete(QString deviceId) const;
    [[nodiscard]] QCoro::Task<ApiResponse> apiShareLinksGetWithHttpInfo() const;
    [[nodiscard]] QCoro::Task<std::optional<std::vector<models::ShareLink>>>
    apiShareLinksGet() const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiShareLinksPostWithHttpInfo(const models::CreateShareLinkRequest &body) const;
    [[nodiscard]] QCoro::Task<std::optional<models::ShareLink>>
    apiShareLinksPost(models::CreateShareLinkRequest body) const;
    [[nodiscard]] QCoro::Task<ApiResponse> apiShareLinksHistoryGetWithHttpInfo() const;
    [[nodiscard]] QCoro::Task<std::optional<std::vector<models::ConnectionHistoryItem>>>
    apiShareLinksHistoryGet() const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiShareLinksShortIdGetWithHttpInfo(QString shortId) const;
    [[nodiscard]] QCoro::Task<std::optional<models::ShareLinkDetailResponse>>
    apiShareLinksShortIdGet(QString shortId) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiShareLinksShortIdPutWithHttpInfo(QString shortId,
                                        const models::UpdateShareLinkRequest &body) const;
    // The result is the link itself, not the detail type that the get by short id returns, so it
    // can't stand in for that answer.
    [[nodiscard]] QCoro::Task<std::optional<models::ShareLink>>
    apiShareLinksShortIdPut(QString shortId, models::UpdateShareLinkRequest body) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiShareLinksShortIdDeleteWithHttpInfo(QString shortId) const;
    [[nodiscard]] QCoro::Task<void> apiShareLinksShortIdDelete(QString shortId) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiShareLinksShortIdJoinPostWithHttpInfo(QString shortId,
                                             const models::JoinShareSessionRequest &body) const;
    // Joining, opening a session on a link and resuming as host all give the same context type, so
    // the code that enters a session can be shared by the three.
    [[nodiscard]] QCoro::Task<std::optional<models::ShareSessionContextDto>>
    apiShareLinksShortIdJoinPost(QString shortId, models::JoinShareSessionRequest body) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiShareLinksShortIdSessionsPostWithHttpInfo(QString shortId) const;
    [[nodiscard]] QCoro::Task<std::optional<models::ShareSessionContextDto>>
    apiShareLinksShortIdSessionsPost(QString shortId) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiShareLinksShortIdRevokePostWithHttpInfo(QString shortId) const;
    // Revoking and restoring return no link, so a caller that holds a ShareLink must fetch it
    // again to see its state afterwards.
    [[nodiscard]] QCoro::Task<void> apiShareLinksShortIdRevokePost(QString shortId) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiShareLinksShortIdRestorePostWithHttpInfo(QString shortId) const;
    [[nodiscard]] QCoro::Task<void> apiShareLinksShortIdRestorePost(QString shortId) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiShareLinksShortIdPlaybackDeviceDeviceIdPostWithHttpInfo(QString shortId,
                                                               QString deviceId) const;
    // Both ids are plain QStrings, so the compiler can't notice a swap: the link's short id comes
    // first, the device id second.
    [[nodiscard]] QCoro::Task<std::optional<models::ShareLink>>
    apiShareLinksShortIdPlaybackDeviceDeviceIdPost(QString shortId, QString deviceId) const;
    [[nodiscard]] QCoro::Task<ApiResponse> apiShareSessionsSessionIdCommandsPostWithHttpInfo(
        QString sessionId, const models::PlaybackCommandRequest &body) const;
    // From here on the calls take a session id, not the short id of a link. Both are QStrings, so
    // a mix-up still compiles.
    [[nodiscard]] QCoro::Task<std::optional<models::SubmitPlaybackCommandResponse>>
    apiShareSessionsSessionIdCommandsPost(QString sessionId,
                                          models::PlaybackCommandRequest body) const;
    [[nodiscard]] QCoro::Task<ApiResponse> apiShareSessionsSessionIdLeavePostWithHttpInfo(
        QString sessionId, const models::LeaveShareSessionRequest &body) const;
    [[nodiscard]] QCoro::Task<void>
    apiShareSessionsSessionIdLeavePost(QString sessionId,
                                       models::LeaveShareSessionRequest body) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiShareSessionsSessionIdClosePostWithHttpInfo(QString sessionId) const;
    [[nodiscard]] QCoro::Task<void> apiShareSessionsSessionIdClosePost(QString sessionId) const;
    [[nodiscard]] QCoro::Task<ApiResponse> apiShareSessionsSessionIdHostResumePostWithHttpInfo(
        QString sessionId, const models::ResumeShareSessionRequest &body) const;
    [[nodiscard]] QCoro::Task<std::optional<models::ShareSessionContextDto>>
    apiShareSessionsSessionIdHostResumePost(QString sessionId,
                                            models::ResumeShareSessionRequest body) const;
    [[nodiscard]] QCoro::Task<ApiResponse> apiShareSessionsSessionIdHeartbeatPutWithHttpInfo(
        QString sessionId, const models::HeartbeatShareSessionRequest &body) const;
    [[nodiscard]] QCoro::Task<std::optional<models::ShareSessionPresenceDto>>
    apiShareSessionsSessionIdHeartbeatPut(QString sessionId,
                                          models::HeartbeatShareSessionRequest body) const;
    [[nodiscard]] QCoro::Task<ApiResponse> apiShareSessionsSessionIdHostLeasePutWithHttpInfo(
        QString sessionId, const models::RenewHostLeaseRequest &body) const;
    // Unlike the heartbeat, which gives back the presence, this call has nothing to return; a
    // refused renewal shows only as the exception.
    [[nodiscard]] QCoro::Task<void>
    apiShareSessionsSessionIdHostLeasePut(QString sessionId,
                                          models::RenewHostLeaseRequest body) const;
    [[nodiscard]] QCoro::Task<ApiResponse> apiShareSessionsSessionIdHostObservationsPutWithHttpInfo(
        QString sessionId, const models::HostObservationRequest &body) const;
    [[nodiscard]] QCoro::Task<std::optional<models::PlaybackSnapshotDto>>
    apiShareSessionsSessionIdHostObservationsPut(QString sessionId,
                                                 models::HostObservationRequest body) const;

private:
    std::shared_ptr<ApiClient> m_apiClient;
};

} // namespace lirva::api::rest
