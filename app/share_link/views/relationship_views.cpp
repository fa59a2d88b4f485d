/*
 * Translates the backend's relationship records into the views the pages use, and a relationship
 * kind back into the backend's form. Small helpers convert the optional kind, status and person,
 * and the record converters combine them, so an absent value stays absent in each view. Texts pass
 * through untrimmed.
 */
#include "app/share_link/views/relationship_views.h"

#include "api/models/friend_liked_song_dto.h"
#include "api/models/friend_playlist_dto.h"
#include "api/models/relationship_dto.h"
#include "api/models/relationship_invite_dto.h"
#include "api/models/relationship_invite_preview_dto.h"
#include "api/models/relationship_invite_status.h"
#include "api/models/relationship_kind.h"

namespace lirva::app::share_link {

namespace {

std::optional<RelationshipKind> kindOf(const std::optional<api::models::RelationshipKind> &kind) {
    // An absent kind must stop here: the conversion below knows only Family and Friend and could
    // not say that the kind is unknown.
    if (!kind) {
        return std::nullopt;
    }
    return relationshipKind(*kind);
}

std::optional<RelationshipInviteStatus>
statusOf(const std::optional<api::models::RelationshipInviteStatus> &status) {
    if (!status) {
        return std::nullopt;
    }
    using Wire = api::models::RelationshipInviteStatus;
    // There is no default case, so compilers that check enum switches can point out a status added
    // to the backend's enum but not handled here.
    switch (*status) {
    case Wire::Pending:
        return RelationshipInviteStatus::Pending;
    case Wire::Redeeming:
        return RelationshipInviteStatus::Redeeming;
    case Wire::Accepted:
        return RelationshipInviteStatus::Accepted;
    case Wire::Revoked:
        return RelationshipInviteStatus::Revoked;
    case Wire::Expired:
        return RelationshipInviteStatus::Expired;
    }
    // Reached only by a value outside the cases above; it then reads as an unknown status instead
    // of a wrong one.
    return std::nullopt;
}

std::optional<RelationshipPersonView>
personOf(const std::optional<api::models::RelationshipPersonDto> &person) {
    if (!person) {
        return std::nullopt;
    }
    // A person without a display name still gives a view, which keeps "someone unnamed" apart from
    // "nobody".
    return RelationshipPersonView{person->displayName};
}

} // namespace

RelationshipKind relationshipKind(api::models::RelationshipKind kind) {
    // Whatever is not Family becomes Friend, so a further kind would also read as Friend until it
    // is given its own case.
    return kind == api::models::RelationshipKind::Family ? RelationshipKind::Family
                                                         : RelationshipKind::Friend;
}

api::models::RelationshipKind wireRelationshipKind(RelationshipKind kind) {
    // The reverse of relationshipKind: change both together, or a kind would not survive the way
    // there and back.
    return kind == RelationshipKind::Family ? api::models::RelationshipKind::Family
                                            : api::models::RelationshipKind::Friend;
}

RelationshipView relationshipView(const api::models::RelationshipDto &relationship) {
    return RelationshipView{relationship.id, kindOf(relationship.kind),
                            personOf(relationship.person)};
}

RelationshipInviteView relationshipInviteView(const api::models::RelationshipInviteDto &invite) {
    // The values are matched to the view's fields by position, so their order here must follow the
    // declaration.
    return RelationshipInviteView{invite.id, kindOf(invite.kind), statusOf(invite.status),
                                  personOf(invite.redeemedBy)};
}

FriendPlaylistView friendPlaylistView(const api::models::FriendPlaylistDto &playlist) {
    // The view carries only the number of songs, not their ISRCs. The cast is explicit because
    // braces refuse to narrow a size to int.
    return FriendPlaylistView{playlist.name, static_cast<int>(playlist.songIsrcs.size())};
}

RelationshipInvitePreviewView
relationshipInvitePreviewView(const api::models::RelationshipInvitePreviewDto &preview) {
    // canAccept keeps its absent state, so a page can tell "not known" from "no".
    return RelationshipInvitePreviewView{preview.inviterDisplayName, kindOf(preview.kind),
                                         statusOf(preview.status), preview.canAccept};
}

FriendLikeView friendLikeView(const api::models::FriendLikedSongDto &like) {
    // Both fields have the same type, so swapping them would still compile and show the storefront
    // as the ISRC.
    return FriendLikeView{like.isrc, like.storeFront};
}

} // namespace lirva::app::share_link
