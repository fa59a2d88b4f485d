/*
 * Turns each relationship or invitation operation into one awaited request on one of two generated
 * API objects, both built over the same client. A method copies the shared pointer to its API,
 * sends the request and hands back the decoded answer, with no ordering required between methods.
 * List methods replace an absent answer with an empty vector, single-object methods pass the
 * absence on, and nothing is caught here, so an exception thrown by a request comes out where the
 * caller awaits the task.
 */
#include "app/share_link/relationships/generated_relationships_gateway.h"

#include "api/models/family_playback_device_dto.h"
#include "api/models/friend_liked_song_dto.h"
#include "api/models/friend_playlist_dto.h"
#include "api/models/relationship_dto.h"
#include "api/models/relationship_invite_dto.h"
#include "api/models/relationship_invite_preview_dto.h"
#include "api/models/relationship_kind.h"
#include "api/rest/relationship_invites_api.h"
#include "api/rest/relationships_api.h"
#include "api/rest/share_link_api.h"

namespace lirva::app::share_link::relationships {

namespace models = api::models;

// Delegates to the constructor below, so both ways of building a gateway set up the two API
// objects identically.
GeneratedRelationshipsGateway::GeneratedRelationshipsGateway(
    const api::rest::ShareLinkApi &shareLinkApi)
    : GeneratedRelationshipsGateway(shareLinkApi.apiClient()) {}

// The client is copied for the first API and moved into the second. This relies on
// `m_relationships` being declared before `m_invites` in the class, since members are initialized
// in declaration order; swapping the declarations would hand the relationships API an emptied
// pointer.
GeneratedRelationshipsGateway::GeneratedRelationshipsGateway(
    std::shared_ptr<api::rest::ApiClient> apiClient)
    : m_relationships(std::make_shared<const api::rest::RelationshipsApi>(apiClient))
    , m_invites(std::make_shared<const api::rest::RelationshipInvitesApi>(std::move(apiClient))) {}

GeneratedRelationshipsGateway::~GeneratedRelationshipsGateway() = default;

// Each call holds the API it uses, so a gateway dropped while a call runs
// leaves the call intact.

QCoro::Task<std::vector<models::RelationshipDto>>
GeneratedRelationshipsGateway::getRelationships() const {
    // The local copy lives in the coroutine frame. Using the member after a suspension would read
    // through `this`, which the coroutine does not keep alive.
    const auto api = m_relationships;
    std::optional<std::vector<models::RelationshipDto>> list = co_await api->apiRelationshipsGet();
    // An empty result means there was no answer body or an empty list; a failed request has
    // already thrown at the await.
    co_return list.value_or(std::vector<models::RelationshipDto>{});
}

QCoro::Task<std::vector<models::FamilyPlaybackDeviceDto>>
GeneratedRelationshipsGateway::getDevices(QString relationshipId) const {
    const auto api = m_relationships;
    std::optional<std::vector<models::FamilyPlaybackDeviceDto>> list =
        co_await api->apiRelationshipsRelationshipIdDevicesGet(relationshipId);
    co_return list.value_or(std::vector<models::FamilyPlaybackDeviceDto>{});
}

QCoro::Task<std::vector<models::RelationshipInviteDto>>
GeneratedRelationshipsGateway::getInvites() const {
    const auto api = m_invites;
    std::optional<std::vector<models::RelationshipInviteDto>> list =
        co_await api->apiRelationshipInvitesGet();
    co_return list.value_or(std::vector<models::RelationshipInviteDto>{});
}

QCoro::Task<std::optional<models::RelationshipInvitePreviewDto>>
GeneratedRelationshipsGateway::getInvitePreview(QString token) const {
    const auto api = m_invites;
    std::optional<models::RelationshipInvitePreviewDto> preview =
        co_await api->apiRelationshipInvitesPublicTokenGet(token);
    // Absence stays visible here, so the caller must check the optional before reading the
    // preview.
    co_return preview;
}

QCoro::Task<std::optional<models::RelationshipDto>>
GeneratedRelationshipsGateway::acceptInvite(QString token) const {
    const auto api = m_invites;
    models::AcceptRelationshipInviteRequest body;
    // The token travels in the request body here, whereas the preview call passes it as an
    // argument.
    body.token = token;
    std::optional<models::RelationshipDto> relationship =
        co_await api->apiRelationshipInvitesAcceptPost(body);
    co_return relationship;
}

QCoro::Task<std::optional<models::RelationshipInviteDto>>
GeneratedRelationshipsGateway::createInvite(models::RelationshipKind kind) const {
    const auto api = m_invites;
    models::CreateRelationshipInviteRequest body;
    // Only the kind is set; the caller gets the created invitation from the answer.
    body.kind = kind;
    std::optional<models::RelationshipInviteDto> invite =
        co_await api->apiRelationshipInvitesPost(body);
    co_return invite;
}

QCoro::Task<void> GeneratedRelationshipsGateway::revokeInvite(QString inviteId) const {
    const auto api = m_invites;
    // Awaiting keeps the task unfinished until the deletion is answered, and lets its failure
    // reach the caller.
    co_await api->apiRelationshipInvitesInviteIdDelete(inviteId);
}

QCoro::Task<void> GeneratedRelationshipsGateway::remove(QString relationshipId) const {
    const auto api = m_relationships;
    co_await api->apiRelationshipsRelationshipIdDelete(relationshipId);
}

QCoro::Task<void> GeneratedRelationshipsGateway::downgrade(QString relationshipId) const {
    const auto api = m_relationships;
    // The answer is dropped but still awaited, so a failed downgrade throws instead of passing for
    // success.
    const std::optional<models::RelationshipDto> ignored =
        co_await api->apiRelationshipsRelationshipIdDowngradePost(relationshipId);
    Q_UNUSED(ignored);
}

QCoro::Task<std::vector<models::FriendPlaylistDto>>
GeneratedRelationshipsGateway::getPlaylists(QString relationshipId) const {
    const auto api = m_relationships;
    std::optional<std::vector<models::FriendPlaylistDto>> list =
        co_await api->apiRelationshipsRelationshipIdLibraryPlaylistsGet(relationshipId);
    co_return list.value_or(std::vector<models::FriendPlaylistDto>{});
}

QCoro::Task<std::vector<models::FriendLikedSongDto>>
GeneratedRelationshipsGateway::getLikes(QString relationshipId) const {
    const auto api = m_relationships;
    std::optional<std::vector<models::FriendLikedSongDto>> list =
        co_await api->apiRelationshipsRelationshipIdLibraryLikesGet(relationshipId);
    co_return list.value_or(std::vector<models::FriendLikedSongDto>{});
}

} // namespace lirva::app::share_link::relationships
