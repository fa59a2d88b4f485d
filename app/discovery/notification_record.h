#pragma once

#include "utils/json_sync.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::api::models {
struct PushUpdate;
}

namespace lirva::app::discovery {

// The message a notification carries as JSON text in its `contentValue`:
// its "data" map, the map decoded from the JSON text under "dataMessage" in
// it, and the "notification" texts.
struct NotificationMessage {
    utils::Json data = utils::Json::object();
    utils::Json dataMessage = utils::Json::object();
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<QString> imageUrl;

    // None for a missing value or text that is not a JSON object; a
    // "dataMessage" that does not decode to an object reads as empty. Never
    // throws.
    [[nodiscard]] static std::optional<NotificationMessage>
    parse(const std::optional<QString> &contentValue);
    bool operator==(const NotificationMessage &) const = default;
};

// One notification with its message read once (shared by the copies the
// page sorts and filters, so a copy costs no JSON).
struct NotificationEntry {
    // The record as the backend sent it; never null.
    std::shared_ptr<const api::models::PushUpdate> record;
    std::shared_ptr<const NotificationMessage> message;
    // What the page shows of the record, in the app's own terms.
    std::optional<QString> id;
    std::optional<QDateTime> updatedAt;

    [[nodiscard]] static NotificationEntry from(api::models::PushUpdate record);
    bool operator==(const NotificationEntry &other) const;
};

// The tabs of the page, in order; any other index lists every kind.
enum class NotificationTab {
    playlists,
    albums,
    artists
};
inline constexpr int kNotificationTabCount = 3;

[[nodiscard]] bool notificationInTab(const api::models::PushUpdate &record, int tabIndex);
// Records of the tab's kind in the whole list (the query does not count).
[[nodiscard]] int notificationCount(const std::vector<NotificationEntry> &entries, int tabIndex);

// Whether the lower-cased query (already trimmed) is in the message text,
// its title or body, or any value of its data or data-message maps.
[[nodiscard]] bool notificationMatches(const NotificationEntry &entry, const QString &query);

// Newest first; records without a time after every dated one. A strict weak
// ordering, so a sort with it is well defined; sorts keep equal records in
// their order.
[[nodiscard]] bool notificationNewerFirst(const api::models::PushUpdate &a,
                                          const api::models::PushUpdate &b);

// The records of a tab that match the query (trimmed and lower-cased
// here), newest first, equal times in the backend's order: pointers into
// `entries`, which must outlive them.
[[nodiscard]] std::vector<const NotificationEntry *>
filterNotifications(const std::vector<NotificationEntry> &entries, int tabIndex,
                    const QString &query);

// What a tap on a notification opens.
struct NotificationTarget {
    enum class Kind {
        nothing,
        // `link`: an absolute link, handed to the deep-link service.
        link,
        // The data name a link that is no link: the tap says so.
        invalidLink,
        // `id` and `storeFront` (when the data give one).
        album,
        // `id`.
        artist
    };
    Kind kind = Kind::nothing;
    QUrl link;
    QString id;
    std::optional<QString> storeFront;

    bool operator==(const NotificationTarget &) const = default;
};

// The link under "link" in the data, whatever the kind; else the album of
// an album record ("albumId", "storeFront") or the artist of an artist
// recommendation ("Id" in the data message).
[[nodiscard]] NotificationTarget notificationTarget(const NotificationEntry &entry);

// The artwork: the notification's image, else "ArtworkUrl" of the data message.
[[nodiscard]] std::optional<QString> notificationArtwork(const NotificationEntry &entry);

} // namespace lirva::app::discovery
