#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

// The wire models are only named here: whoever reads an answer includes
// its model, so the pages that hold a gateway never compile them.
namespace lirva::api::models {
enum class RelationshipKind;
struct FamilyPlaybackDeviceDto;
struct FriendLikedSongDto;
struct FriendPlaylistDto;
struct RelationshipDto;
struct RelationshipInviteDto;
struct RelationshipInvitePreviewDto;
} // namespace lirva::api::models

namespace lirva::api::rest {
class ApiClient;
class RelationshipInvitesApi;
class RelationshipsApi;
class ShareLinkApi;
} // namespace lirva::api::rest

namespace lirva::app::share_link::relationships {

// The one way the relationship views and family quick access reach the
// backend's relationships and invitations. It keeps no cache and no state:
// every call goes to the backend, identifiers go as given (no trimming), and
// every failure reaches the caller as the generated client raised it (an
// ApiException with the status and the body, or a decoding error), to be
// put into words by `relationshipErrorMessage`. A list is empty, never
// absent, when the answer has no body (204 or empty); a single object may be
// absent. Holders make their own instance: nothing depends on its identity.
class GeneratedRelationshipsGateway {
public:
    // Over the client of the share-link calls, so relationship calls share
    // their base address, bearer authentication and HTTP client.
    explicit GeneratedRelationshipsGateway(const api::rest::ShareLinkApi &shareLinkApi);
    explicit GeneratedRelationshipsGateway(std::shared_ptr<api::rest::ApiClient> apiClient);
    ~GeneratedRelationshipsGateway();
    GeneratedRelationshipsGateway(const GeneratedRelationshipsGateway &) = default;
    GeneratedRelationshipsGateway &operator=(const GeneratedRelationshipsGateway &) = default;

    [[nodiscard]] QCoro::Task<std::vector<api::models::RelationshipDto>> getRelationships() const;
    [[nodiscard]] QCoro::Task<std::vector<api::models::FamilyPlaybackDeviceDto>>
    getDevices(QString relationshipId) const;
    [[nodiscard]] QCoro::Task<std::vector<api::models::RelationshipInviteDto>> getInvites() const;
    [[nodiscard]] QCoro::Task<std::optional<api::models::RelationshipInvitePreviewDto>>
    getInvitePreview(QString token) const;
    [[nodiscard]] QCoro::Task<std::optional<api::models::RelationshipDto>>
    acceptInvite(QString token) const;
    [[nodiscard]] QCoro::Task<std::optional<api::models::RelationshipInviteDto>>
    createInvite(api::models::RelationshipKind kind) const;
    [[nodiscard]] QCoro::Task<void> revokeInvite(QString inviteId) const;
    [[nodiscard]] QCoro::Task<void> remove(QString relationshipId) const;
    // The relationship the backend answers is not needed: the views reload.
    [[nodiscard]] QCoro::Task<void> downgrade(QString relationshipId) const;
    // The friend's shared playlists and recent likes, 30 at most each.
    [[nodiscard]] QCoro::Task<std::vector<api::models::FriendPlaylistDto>>
    getPlaylists(QString relationshipId) const;
    [[nodiscard]] QCoro::Task<std::vector<api::models::FriendLikedSongDto>>
    getLikes(QString relationshipId) const;

private:
    std::shared_ptr<const api::rest::RelationshipsApi> m_relationships;
    std::shared_ptr<const api::rest::RelationshipInvitesApi> m_invites;
};

} // namespace lirva::app::share_link::relationships
