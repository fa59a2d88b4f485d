/*
 * Declares the client for relationships, for the playback devices reached through them and for the
 * liked songs and playlists they open up. The object holds just the shared client and keeps no
 * result between calls, so ids from one answer, such as a relationship's, must be passed by the
 * caller into the next. The operations return tasks, and a typed result or an exception is seen
 * only by awaiting them.
 */
#pragma once

#include "api/models/family_playback_device_dto.h"
#include "api/models/family_playback_device_session_dto.h"
#include "api/models/friend_liked_song_dto.h"
#include "api/models/friend_playlist_dto.h"
#include "api/models/relationship_dto.h"
#include "api/models/share_local_playback_mode.h"
#include "api/rest/api_client.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::api::rest {

// The user's relationships (friends and family) under "/api/relationships".
// Each operation is a pair: the ...WithHttpInfo variant gives the answer
// whatever its status; the plain variant fails with ApiException for a
// status of 400 or more and gives the typed result, none for status 204 or
// an empty body. Path arguments each stay inside one path segment.
class RelationshipsApi {
public:
    // Ownership of the client is shared, so one client can serve several such objects and lives at
    // least as long as this one.
    explicit RelationshipsApi(std::shared_ptr<ApiClient> apiClient)
        : m_apiClient(std::move(apiClient)) {}

    // This is a reference to the member itself; copy the pointer if it has to outlive this object.
    [[nodiscard]] const std::shared_ptr<ApiClient> &apiClient() const { return m_apiClient; }

    [[nodiscard]] QCoro::Task<ApiResponse> apiRelationshipsGetWithHttpInfo() const;
    [[nodiscard]] QCoro::Task<std::optional<std::vector<models::RelationshipDto>>>
    apiRelationshipsGet() const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiRelationshipsRelationshipIdDeleteWithHttpInfo(QString relationshipId) const;
    // The task carries no value, so awaiting it is the way to learn whether the delete failed.
    [[nodiscard]] QCoro::Task<void>
    apiRelationshipsRelationshipIdDelete(QString relationshipId) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiRelationshipsRelationshipIdDowngradePostWithHttpInfo(QString relationshipId) const;
    [[nodiscard]] QCoro::Task<std::optional<models::RelationshipDto>>
    apiRelationshipsRelationshipIdDowngradePost(QString relationshipId) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiRelationshipsRelationshipIdDevicesGetWithHttpInfo(QString relationshipId) const;
    [[nodiscard]] QCoro::Task<std::optional<std::vector<models::FamilyPlaybackDeviceDto>>>
    apiRelationshipsRelationshipIdDevicesGet(QString relationshipId) const;
    // Both ids are QString, so the compiler won't notice if they are swapped: the relationship
    // comes first, then the device.
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiRelationshipsRelationshipIdDevicesDeviceIdConnectPostWithHttpInfo(
        QString relationshipId, QString deviceId,
        models::ShareLocalPlaybackMode localPlaybackMode) const;
    [[nodiscard]] QCoro::Task<std::optional<models::FamilyPlaybackDeviceSessionDto>>
    apiRelationshipsRelationshipIdDevicesDeviceIdConnectPost(
        QString relationshipId, QString deviceId,
        models::ShareLocalPlaybackMode localPlaybackMode) const;
    // The limit isn't an argument here or in the playlists call; the implementation asks for 30
    // entries in both.
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiRelationshipsRelationshipIdLibraryLikesGetWithHttpInfo(QString relationshipId) const;
    [[nodiscard]] QCoro::Task<std::optional<std::vector<models::FriendLikedSongDto>>>
    apiRelationshipsRelationshipIdLibraryLikesGet(QString relationshipId) const;
    [[nodiscard]] QCoro::Task<ApiResponse>
    apiRelationshipsRelationshipIdLibraryPlaylistsGetWithHttpInfo(QString relationshipId) const;
    [[nodiscard]] QCoro::Task<std::optional<std::vector<models::FriendPlaylistDto>>>
    apiRelationshipsRelationshipIdLibraryPlaylistsGet(QString relationshipId) const;

private:
    std::shared_ptr<ApiClient> m_apiClient;
};

} // namespace lirva::api::rest
