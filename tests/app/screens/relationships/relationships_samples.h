#pragma once

// Small records of the relationship screens' tests and screenshots.
#include "api/models/family_playback_device_dto.h"
#include "api/models/friend_liked_song_dto.h"
#include "api/models/friend_playlist_dto.h"
#include "api/models/relationship_dto.h"
#include "api/models/relationship_invite_dto.h"
#include "app/screens/relationships/relationships_content.h"

namespace lirva::app::screens::relationships::relationships_samples {

inline api::models::RelationshipDto relationshipOf(const QString &id, const QString &name,
                                                   api::models::RelationshipKind kind) {
    api::models::RelationshipDto relationship;
    relationship.id = id;
    relationship.kind = kind;
    relationship.person = api::models::RelationshipPersonDto{QStringLiteral("u-") + id, name};
    return relationship;
}

inline api::models::RelationshipDto friendOf(const QString &id, const QString &name) {
    return relationshipOf(id, name, api::models::RelationshipKind::Friend);
}

inline api::models::RelationshipInviteDto
inviteOf(const QString &id, api::models::RelationshipKind kind,
         std::optional<api::models::RelationshipInviteStatus> status) {
    api::models::RelationshipInviteDto invite;
    invite.id = id;
    invite.kind = kind;
    invite.status = status;
    return invite;
}

inline api::models::FamilyPlaybackDeviceDto deviceOf(const QString &id, const QString &name,
                                                     std::optional<bool> available,
                                                     std::optional<QString> track,
                                                     std::optional<QString> artist) {
    api::models::FamilyPlaybackDeviceDto device;
    device.deviceId = id;
    device.name = name;
    device.isAvailable = available;
    if (track || artist) {
        api::models::OwnerPlaybackNowPlayingDto playing;
        playing.name = std::move(track);
        playing.artistName = std::move(artist);
        device.nowPlaying = playing;
    }
    return device;
}

inline api::models::FriendPlaylistDto playlistOf(const QString &name, int songs) {
    api::models::FriendPlaylistDto playlist;
    playlist.name = name;
    for (int i = 0; i < songs; ++i) {
        playlist.songIsrcs << QStringLiteral("USRC1760%1").arg(i, 4, 10, QLatin1Char('0'));
    }
    return playlist;
}

inline api::models::FriendLikedSongDto likeOf(const QString &isrc, const QString &store) {
    api::models::FriendLikedSongDto like;
    like.isrc = isrc;
    like.storeFront = store;
    return like;
}

// The family section, loaded, with one family member (r-1, Dana Rivera).
inline RelationshipsContentInputs familyInputs() {
    RelationshipsContentInputs inputs;
    inputs.section = RelationshipsSection::family;
    inputs.loading = false;
    inputs.relationships = {relationshipOf(QStringLiteral("r-1"), QStringLiteral("Dana Rivera"),
                                           api::models::RelationshipKind::Family)};
    return inputs;
}

} // namespace lirva::app::screens::relationships::relationships_samples
