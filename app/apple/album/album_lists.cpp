/*
 * Reads lists of albums and orders them by release date. Both list types take their albums through
 * the same lenient reader, and the sorting rests on releaseKey, which turns dates of differing
 * precision into one comparable number.
 */
#include "app/apple/album/album_lists.h"

#include "app/apple/common/resource_fields.h"
#include "app/apple/song/song_attributes.h"
#include "utils/logger_di.h"

#include <algorithm>

namespace lirva::app::apple {

namespace rj = resource_json;

namespace {

std::vector<Album> albumListsRead(const Json &map, const ReadContext &context) {
    const Json *data = rj::lenientList(map, "data");
    if (data == nullptr) {
        return {};
    }
    return rj::readObjects(
        *data, [&context](const Json &element) { return Album::fromMap(element, context); });
}

} // namespace

AlbumRelationship AlbumRelationship::fromMap(const Json &map, const ReadContext &context) {
    AlbumRelationship relationship;
    relationship.data = albumListsRead(map, context);
    relationship.readLinks(map);
    // Derived from `next`, so the links have to be read first.
    relationship.lastPageLoaded = !relationship.next.has_value();
    return relationship;
}

Json AlbumRelationship::toMap() const {
    return rj::dataMap(data);
}

std::optional<AlbumResponse> AlbumResponse::fromMap(const Json &map, const ReadContext &context) {
    return rj::readListResponse<AlbumResponse>(
        map, [&context](const Json &listed) { return albumListsRead(listed, context); });
}

Json AlbumResponse::toMap() const {
    return rj::dataMap(data);
}

// Pads short dates to a full one before parsing: "2019" becomes "2019-01-01" and "2019-07" becomes
// "2019-07-01". Other lengths go to the parser unchanged. The milliseconds are then multiplied by
// 1000, so one day adds 86,400,000,000 to the key.
std::optional<qint64> AlbumResponse::releaseKey(const Album &album) {
    if (!album.attributes || !album.attributes->releaseDate) {
        return std::nullopt;
    }
    QString text = *album.attributes->releaseDate;
    if (text.size() == 4) {
        text += QStringLiteral("-01-01");
    } else if (text.size() == 7) {
        text += QStringLiteral("-01");
    }
    const std::optional<QDateTime> date = parseIsoDateTime(text);
    if (!date) {
        return std::nullopt;
    }
    return date->toMSecsSinceEpoch() * 1000;
}

qint64 AlbumResponse::compareDate(const Album &album) {
    return releaseKey(album).value_or(-1);
}

// Equal dates and two undated albums both give false, as a strict ordering requires.
bool AlbumResponse::newestFirst(const Album &a, const Album &b) {
    const std::optional<qint64> keyA = releaseKey(a);
    const std::optional<qint64> keyB = releaseKey(b);
    if (keyA && keyB) {
        return *keyA > *keyB;
    }
    return keyA.has_value() && !keyB.has_value();
}

// Sorts pairs of key and index, then moves the albums out in that order. Dates of 2019, none and
// 2021 give the indexes 2, 0, 1. Each index occurs once, so no album is moved twice. The
// comparison must stay the same as in newestFirst.
std::vector<Album> AlbumResponse::sortedNewestFirst(std::vector<Album> albums) {
    // Each key is parsed once rather than at every comparison.
    std::vector<std::pair<std::optional<qint64>, std::size_t>> keys;
    keys.reserve(albums.size());
    for (std::size_t i = 0; i < albums.size(); ++i) {
        keys.emplace_back(releaseKey(albums[i]), i);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        if (a.first && b.first) {
            return *a.first > *b.first;
        }
        return a.first.has_value() && !b.first.has_value();
    });
    std::vector<Album> sorted;
    sorted.reserve(albums.size());
    for (const auto &[key, index] : keys) {
        sorted.push_back(std::move(albums[index]));
    }
    return sorted;
}

} // namespace lirva::app::apple
