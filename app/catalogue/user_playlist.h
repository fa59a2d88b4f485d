#pragma once

#include "app/apple/common/resource.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <optional>

namespace lirva::app::catalogue {

// The list inside a shared playlist of the product backend.
struct UserPlaylistData {
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> link;
    std::optional<qint64> accessMode;
    // The songs as ISRCs, in order; absent entries dropped.
    std::optional<QStringList> songIsrcs;
    std::optional<QString> updated;
    std::optional<QString> imageUrl;
    std::optional<QColor> bgColor;

    // Lenient: a value of the wrong kind is absent; a number read as text
    // becomes its decimal text.
    [[nodiscard]] static UserPlaylistData fromMap(const apple::Json &map);
    // The same keys, absent values left out; the colour as "#AARRGGBB".
    [[nodiscard]] apple::Json toJson() const;
    bool operator==(const UserPlaylistData &) const = default;
};

// A shared playlist kept by the product backend: the owner's like stream
// (type 1), dislike stream (type -1) or another shared list.
struct UserPlaylist {
    static constexpr qint64 kLikeStream = 1;
    static constexpr qint64 kDislikeStream = -1;

    std::optional<QString> deviceId;
    std::optional<QString> userId;
    std::optional<QString> appleId;
    std::optional<QString> storeFrontId;
    std::optional<QString> shareId;
    std::optional<qint64> userPlaylistType;
    std::optional<UserPlaylistData> userPlaylistData;
    // Shown as the playlist's date, as sent.
    std::optional<QString> created;

    // A value that is not an object gives an empty playlist.
    [[nodiscard]] static UserPlaylist fromMap(const apple::Json &map);
    [[nodiscard]] apple::Json toJson() const;
    bool operator==(const UserPlaylist &) const = default;
};

} // namespace lirva::app::catalogue
