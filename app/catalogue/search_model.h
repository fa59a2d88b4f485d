#pragma once

#include "app/apple/album/album_lists.h"
#include "app/apple/artist/artist_lists.h"
#include "app/apple/playlist/playlist_lists.h"
#include "app/apple/song/song_lists.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace lirva::app::catalogue {

// The kind of a search request, in the order the search fans out. The
// request's "types" word is `searchTypeName`.
enum class SearchType {
    artists,
    albums,
    songs,
    playlists
};

inline constexpr int kSearchTypeCount = 4;
// Items asked for per page.
inline constexpr int kSearchPageSize = 24;

[[nodiscard]] QString searchTypeName(SearchType type);
// "SearchType." and the value's name.
[[nodiscard]] QString toString(SearchType type);

// One result set of the catalogue search: a list per kind, each absent until
// a page of that kind was merged. A list's `lastPageLoaded` is its end flag:
// once set, that kind is not asked again for this query.
struct SearchModel {
    std::optional<apple::ArtistResponse> artists;
    std::optional<apple::AlbumResponse> albums;
    std::optional<apple::SongResponse> songs;
    std::optional<apple::PlaylistResponse> playlists;

    // The keys "artists", "albums", "songs" and "playlists" of a "results"
    // map; an absent key leaves that kind absent. Songs carry `storefront`
    // as their current storefront.
    [[nodiscard]] static SearchModel fromJson(const apple::Json &map, const QString &storefront);
    [[nodiscard]] apple::Json toJson() const;

    // This model with a fetched page (none: the request gave nothing)
    // appended, each kind by the merge rules: a kind the page lacks ends
    // (albums only when they exist); an empty part ends its kind (songs
    // only when they exist); a non-empty part is appended and ends its kind
    // when it is short (a first song page below 7, any other page below 12)
    // or carries no link to a further page.
    [[nodiscard]] SearchModel addMore(const std::optional<SearchModel> &page) const &;
    // The same, taking this model's lists over instead of copying them.
    [[nodiscard]] SearchModel addMore(const std::optional<SearchModel> &page) &&;

    // The number of items of a kind; 0 when absent.
    [[nodiscard]] int count(SearchType type) const;
    // Whether the list of a kind exists and has its end flag set.
    [[nodiscard]] bool isEnd(SearchType type) const;
    // Whether the list of a kind exists.
    [[nodiscard]] bool has(SearchType type) const;
    // The offset of the next page of a kind: the number behind "offset=" of
    // its next link, else "0".
    [[nodiscard]] QString nextOffset(SearchType type) const;

    bool operator==(const SearchModel &other) const;
};

// What a per-kind search bloc publishes: a result set and the query it
// answers. Any two compare equal: successive states differ by version.
struct SearchViewModel {
    SearchModel model;
    std::optional<QString> query;

    // Deep copies of the song results, each read back in its own
    // storefront; empty without songs.
    [[nodiscard]] std::vector<apple::SongPtr> getCopySongs() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const SearchViewModel &) const { return true; }
};

} // namespace lirva::app::catalogue
