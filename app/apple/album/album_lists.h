#pragma once

#include "app/apple/album/album.h"

#include <optional>
#include <vector>

namespace lirva::app::apple {

// The albums of a song, an artist or an artist's view. True `lastPageLoaded`
// exactly when there is no next page.
struct AlbumRelationship : Relationship {
    std::vector<Album> data;

    // "data" is read leniently: no list reads as empty, elements that are no
    // object are logged and skipped.
    [[nodiscard]] static AlbumRelationship fromMap(const Json &map, const ReadContext &context);
    // Only "data".
    [[nodiscard]] Json toMap() const;
    bool operator==(const AlbumRelationship &other) const {
        return href == other.href && next == other.next && data == other.data &&
               lastPageLoaded == other.lastPageLoaded && meta == other.meta;
    }
};

struct AlbumResponse : ResponseRoot {
    std::optional<std::vector<Album>> data;

    [[nodiscard]] static std::optional<AlbumResponse> fromMap(const Json &map,
                                                              const ReadContext &context);
    [[nodiscard]] Json toMap() const;

    // The release date as microseconds since the epoch (a year alone is its
    // 1 January, a year and month the 1st, at local midnight); none when the
    // album has no usable date.
    [[nodiscard]] static std::optional<qint64> releaseKey(const Album &album);
    // The stored sort key: `releaseKey`, or -1 without a usable date.
    [[nodiscard]] static qint64 compareDate(const Album &album);
    // Newest first; undated albums after every dated one (a strict weak
    // ordering, unlike comparing `compareDate` keys, which would put them
    // between 1969 and 1970).
    [[nodiscard]] static bool newestFirst(const Album &a, const Album &b);
    // A sorted copy in that order; albums of equal dates keep their order.
    [[nodiscard]] static std::vector<Album> sortedNewestFirst(std::vector<Album> albums);

    bool operator==(const AlbumResponse &other) const {
        return errors == other.errors && href == other.href && next == other.next &&
               data == other.data && lastPageLoaded == other.lastPageLoaded;
    }
};

} // namespace lirva::app::apple
