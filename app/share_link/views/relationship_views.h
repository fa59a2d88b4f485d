#pragma once

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace lirva::api::models {
enum class RelationshipKind;
enum class RelationshipInviteStatus;
struct FriendLikedSongDto;
struct FriendPlaylistDto;
struct RelationshipDto;
struct RelationshipInviteDto;
struct RelationshipInvitePreviewDto;
} // namespace lirva::api::models

namespace lirva::app::share_link {

// A relationship between two people: friends share libraries, family also
// playback devices.
enum class RelationshipKind {
    Friend,
    Family
};

// Where a relationship invitation stands.
enum class RelationshipInviteStatus {
    Pending,
    Redeeming,
    Accepted,
    Revoked,
    Expired
};

[[nodiscard]] RelationshipKind relationshipKind(api::models::RelationshipKind kind);
[[nodiscard]] api::models::RelationshipKind wireRelationshipKind(RelationshipKind kind);

// The other person of a relationship, as the backend names them.
struct RelationshipPersonView {
    std::optional<QString> displayName;

    friend bool operator==(const RelationshipPersonView &,
                           const RelationshipPersonView &) = default;
};

// One relationship of the user, as the pages show it. Texts as the backend
// sent them (the pages trim them); absent fields stay absent.
struct RelationshipView {
    std::optional<QString> id;
    std::optional<RelationshipKind> kind;
    std::optional<RelationshipPersonView> person;

    friend bool operator==(const RelationshipView &, const RelationshipView &) = default;
};

[[nodiscard]] RelationshipView relationshipView(const api::models::RelationshipDto &relationship);

// An invitation the user created, and who accepted it.
struct RelationshipInviteView {
    std::optional<QString> id;
    std::optional<RelationshipKind> kind;
    std::optional<RelationshipInviteStatus> status;
    std::optional<RelationshipPersonView> redeemedBy;

    friend bool operator==(const RelationshipInviteView &,
                           const RelationshipInviteView &) = default;
};

[[nodiscard]] RelationshipInviteView
relationshipInviteView(const api::models::RelationshipInviteDto &invite);

// One of a friend's playlists: its name and how many songs it has.
struct FriendPlaylistView {
    std::optional<QString> name;
    int songCount = 0;

    friend bool operator==(const FriendPlaylistView &, const FriendPlaylistView &) = default;
};

[[nodiscard]] FriendPlaylistView friendPlaylistView(const api::models::FriendPlaylistDto &playlist);

// One of a friend's recent likes: the song's ISRC and the storefront.
struct FriendLikeView {
    std::optional<QString> isrc;
    std::optional<QString> storeFront;

    friend bool operator==(const FriendLikeView &, const FriendLikeView &) = default;
};

[[nodiscard]] FriendLikeView friendLikeView(const api::models::FriendLikedSongDto &like);

// A friend's library as the relationships views show it: being fetched,
// fetched (its playlists and recent likes) or failed with a sentence.
struct FriendLibraryView {
    bool loading = false;
    std::vector<FriendLikeView> likes{};
    std::vector<FriendPlaylistView> playlists{};
    std::optional<QString> error{};

    friend bool operator==(const FriendLibraryView &, const FriendLibraryView &) = default;
    [[nodiscard]] static FriendLibraryView loadingView() {
        return FriendLibraryView{.loading = true};
    }
};

// The public preview of an invitation someone sent the user: who sent it,
// for what, where it stands and whether it can be accepted now.
struct RelationshipInvitePreviewView {
    std::optional<QString> inviterDisplayName;
    std::optional<RelationshipKind> kind;
    std::optional<RelationshipInviteStatus> status;
    std::optional<bool> canAccept;

    friend bool operator==(const RelationshipInvitePreviewView &,
                           const RelationshipInvitePreviewView &) = default;
};

[[nodiscard]] RelationshipInvitePreviewView
relationshipInvitePreviewView(const api::models::RelationshipInvitePreviewDto &preview);

} // namespace lirva::app::share_link
