#pragma once

#include "api/models/accept_relationship_invite_request.h"
#include "api/models/create_relationship_invite_request.h"
#include "api/models/relationship_dto.h"
#include "api/models/relationship_invite_dto.h"
#include "api/models/relationship_invite_preview_dto.h"
#include "api/models/share_local_playback_mode.h"
#include "api/rest/api_client.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::api::rest {

// Relationship invites under "/api/relationship-invites".
// Each operation is a pair: the ...WithHttpInfo variant gives the answer
// whatever its status; the plain variant fails with ApiException for a
// status of 400 or more and gives the typed result, none for status 204 or
// an empty body. Path arguments each stay inside one path segment.
class RelationshipInvitesApi {
public:
    explicit RelationshipInvitesApi(std::shared_ptr<ApiClient> apiClient)
        : m_apiClient(std::move(apiClient)) {}

    [[nodiscard]] const std::shared_ptr<ApiClient> &apiClient() const { return m_apiClient; }

    [[nodiscard]] QCoro::Task<ApiResponse> apiRelationshipInvitesGetWithHttpInfo() const;
    [[nodiscard]] QCoro::Task<std::optional<std::vector<models::RelationshipInviteDto>>>
    apiRelationshipInvitesGet() const;
    [[nodiscard]] QCoro::Task<ApiResponse> apiRelationshipInvitesPostWithHttpInfo(
        const models::CreateRelationshipInviteRequest &body) const;
    [[nodiscard]] QCoro::Task<std::optional<models::RelationshipInviteDto>>
    apiRelationshipInvitesPost(models::CreateRelationshipInviteRequest body) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiRelationshipInvitesInviteIdDeleteWithHttpInfo(QString inviteId) const;
    [[nodiscard]] QCoro::Task<void> apiRelationshipInvitesInviteIdDelete(QString inviteId) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiRelationshipInvitesPublicTokenGetWithHttpInfo(QString token) const;
    [[nodiscard]] QCoro::Task<std::optional<models::RelationshipInvitePreviewDto>>
    apiRelationshipInvitesPublicTokenGet(QString token) const;
    [[nodiscard]] QCoro::Task<ApiResponse> apiRelationshipInvitesAcceptPostWithHttpInfo(
        const models::AcceptRelationshipInviteRequest &body) const;
    [[nodiscard]] QCoro::Task<std::optional<models::RelationshipDto>>
    apiRelationshipInvitesAcceptPost(models::AcceptRelationshipInviteRequest body) const;

private:
    std::shared_ptr<ApiClient> m_apiClient;
};

} // namespace lirva::api::rest
