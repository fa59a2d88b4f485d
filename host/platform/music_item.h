#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

namespace lirva::host::platform {

// A short clip of a song that any client may play: about 30 seconds of AAC
// in an MP4 container, at a web address.
struct Preview {
    QString url;

    bool operator==(const Preview &) const = default;
};

// A catalogue or library song as the system music player knows it.
struct Song {
    QString id;
    QString title;
    QString artistName;
    std::optional<QString> albumTitle;
    std::optional<QString> isrc;
    // Seconds; a song without one never ends by itself.
    std::optional<double> durationSeconds;
    // A song without play parameters cannot be queued.
    bool hasPlayParameters = true;
    // The cover picture's web address at a fixed size (the desktop's media
    // controls show it); only http and https.
    std::optional<QString> artworkUrl = std::nullopt;
    // The song's preview clips, in the catalogue's order; only http and https.
    QList<Preview> previews = {};

    bool operator==(const Song &) const = default;
};

struct MusicVideo {
    QString id;
    QString title;
    std::optional<double> durationSeconds;

    bool operator==(const MusicVideo &) const = default;
};

// What a queue entry holds: nothing, a song or a music video.
using QueueItem = std::variant<std::monostate, Song, MusicVideo>;

struct QueueEntry {
    // Unique within the player's lifetime; not the item's id.
    QString id;
    QueueItem item;

    [[nodiscard]] const Song *song() const { return std::get_if<Song>(&item); }
    [[nodiscard]] std::optional<QString> itemId() const;
    [[nodiscard]] std::optional<double> durationSeconds() const;

    bool operator==(const QueueEntry &) const = default;
};

// A catalogue radio station.
struct Station {
    QString id;
    QString name;
    // A station without play parameters cannot be queued.
    bool hasPlayParameters = true;

    bool operator==(const Station &) const = default;
};

} // namespace lirva::host::platform
