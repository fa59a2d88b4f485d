/*
 * Most builders fill an API record with the few fields a test cares about and pass it through the
 * matching share_link conversion, so the pages get what that conversion really yields. The
 * invitation builder is the exception and writes its view directly. Fields that are not passed in
 * keep their defaults, and no state is shared between calls.
 */
#pragma once

// Small records of the relationship screens' tests and screenshots: built as
// the backend sends them, handed over as the views the pages read.
#include "api/models/family_playback_device_dto.h"
#include "api/models/friend_liked_song_dto.h"
#include "api/models/friend_playlist_dto.h"
#include "api/models/relationship_dto.h"
#include "app/screens/relationships/relationships_content.h"
#include "app/share_link/views/device_views.h"
#include "app/share_link/views/relationship_views.h"

namespace lirva::app::screens::relationships::relationships_samples {

// The person's id is derived from the relationship's, so "r-1" belongs to person "u-r-1" and
// distinct relationships get distinct people. The kind is turned into its wire form first, because
// that is what the conversion reads.
inline app::share_link::RelationshipView relationshipOf(const QString &id, const QString &name,
                                                        app::share_link::RelationshipKind kind) {
    api::models::RelationshipDto relationship;
    relationship.id = id;
    relationship.kind = app::share_link::wireRelationshipKind(kind);
    relationship.person = api::models::RelationshipPersonDto{QStringLiteral("u-") + id, name};
    return app::share_link::relationshipView(relationship);
}

inline app::share_link::RelationshipView friendOf(const QString &id, const QString &name) {
    return relationshipOf(id, name, app::share_link::RelationshipKind::Friend);
}

// A status of nullopt is passed on unchanged, for the case of an invitation whose status is not
// known.
inline app::share_link::RelationshipInviteView
inviteOf(const QString &id, app::share_link::RelationshipKind kind,
         std::optional<app::share_link::RelationshipInviteStatus> status) {
    app::share_link::RelationshipInviteView invite;
    invite.id = id;
    invite.kind = kind;
    invite.status = status;
    return invite;
}

inline app::share_link::FamilyDeviceView deviceOf(const QString &id, const QString &name,
                                                  std::optional<bool> available,
                                                  std::optional<QString> track,
                                                  std::optional<QString> artist) {
    api::models::FamilyPlaybackDeviceDto device;
    device.deviceId = id;
    device.name = name;
    device.isAvailable = available;
    // Either value is enough to create the now-playing record: a track without an artist gives a
    // record with a name alone. With both missing the device has no record at all, which differs
    // from an empty one.
    if (track || artist) {
        api::models::OwnerPlaybackNowPlayingDto playing;
        playing.name = std::move(track);
        playing.artistName = std::move(artist);
        device.nowPlaying = playing;
    }
    return app::share_link::familyDeviceView(device);
}

inline app::share_link::FriendPlaylistView playlistOf(const QString &name, int songs) {
    api::models::FriendPlaylistDto playlist;
    playlist.name = name;
    for (int i = 0; i < songs; ++i) {
        // The index is padded to four digits, so song 7 becomes USRC17600007, twelve characters
        // like a real ISRC. The codes are distinct within one playlist, but two playlists share
        // their first codes. Zero songs leave the list empty.
        playlist.songIsrcs << QStringLiteral("USRC1760%1").arg(i, 4, 10, QLatin1Char('0'));
    }
    return app::share_link::friendPlaylistView(playlist);
}

inline app::share_link::FriendLikeView likeOf(const QString &isrc, const QString &store) {
    api::models::FriendLikedSongDto like;
    like.isrc = isrc;
    like.storeFront = store;
    return app::share_link::friendLikeView(like);
}

// The family section, loaded, with one family member (r-1, Dana Rivera).
inline RelationshipsContentInputs familyInputs() {
    RelationshipsContentInputs inputs;
    inputs.section = RelationshipsSection::family;
    inputs.loading = false;
    inputs.relationships = {relationshipOf(QStringLiteral("r-1"), QStringLiteral("Dana Rivera"),
                                           app::share_link::RelationshipKind::Family)};
    return inputs;
}

} // namespace lirva::app::screens::relationships::relationships_samples
