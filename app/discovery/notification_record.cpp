/*
 * Turns backend notification records into entries the page can count, search, sort and open.
 * NotificationEntry::from decodes the JSON message once, and the later functions read that decoded
 * form instead of parsing again. Reading is tolerant: malformed JSON or a value of an unexpected
 * type becomes an absent value or an empty map. The functions that take entries dereference the
 * record without a check, so each entry must hold one.
 */
#include "app/discovery/notification_record.h"

#include "api/models/push_update.h"

#include <algorithm>

namespace lirva::app::discovery {
namespace {

using api::models::ContentTypeResource;
using api::models::PushUpdate;
using utils::Json;

// Accepts strings only; a number under the key counts as missing, unlike in notificationValueAt.
std::optional<QString> notificationText(const Json &map, const char *key) {
    if (!map.is_object()) {
        return std::nullopt;
    }
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

// A value as text: a string as it is, null as nothing, anything else in
// its JSON form.
std::optional<QString> notificationValueText(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    // The number 42 becomes the text 42, and an object becomes its whole JSON text.
    return QString::fromStdString(utils::JsonSync::encode(value));
}

// A missing key and a null value give the same result: none.
std::optional<QString> notificationValueAt(const Json &map, const char *key) {
    if (!map.is_object()) {
        return std::nullopt;
    }
    const auto it = map.find(key);
    return it == map.end() ? std::nullopt : notificationValueText(*it);
}

Json notificationDecode(const QString &text) {
    try {
        return utils::JsonSync::decode(text);
    } catch (const Json::exception &) {
        // A null value is not an object, so the callers' is_object checks treat bad JSON like any
        // other unusable content.
        return Json();
    }
}

// Only the text is lower-cased here. A query with capitals would never match, so callers must
// lower it first.
bool notificationContains(const std::optional<QString> &text, const QString &query) {
    return text && text->toLower().contains(query);
}

// Looks at the values of the top level, not its keys. A nested object is searched as JSON text, so
// its inner keys do match.
bool notificationAnyValue(const Json &map, const QString &query) {
    if (!map.is_object()) {
        return false;
    }
    return std::any_of(map.begin(), map.end(), [&query](const Json &value) {
        return notificationContains(notificationValueText(value), query);
    });
}

} // namespace

std::optional<NotificationMessage>
NotificationMessage::parse(const std::optional<QString> &contentValue) {
    if (!contentValue) {
        return std::nullopt;
    }
    const Json root = notificationDecode(*contentValue);
    if (!root.is_object()) {
        return std::nullopt;
    }
    NotificationMessage message;
    if (const auto data = root.find("data"); data != root.end() && data->is_object()) {
        message.data = *data;
        // The inner message is JSON stored as a string inside JSON, so it needs a second decode.
        // The undecoded string also stays in the data map.
        if (const std::optional<QString> inner = notificationText(*data, "dataMessage")) {
            const Json decoded = notificationDecode(*inner);
            if (decoded.is_object()) {
                message.dataMessage = decoded;
            }
        }
    }
    if (const auto notification = root.find("notification");
        notification != root.end() && notification->is_object()) {
        message.title = notificationText(*notification, "title");
        message.body = notificationText(*notification, "body");
        message.imageUrl = notificationText(*notification, "imageUrl");
    }
    // A JSON object with neither section still gives a message, with empty maps and no texts.
    return message;
}

NotificationEntry NotificationEntry::from(PushUpdate record) {
    NotificationEntry entry;
    entry.id = record.id;
    if (record.updateAt) {
        entry.updatedAt = record.updateAt->toDateTime();
    }
    // The record is moved here, so id and time are copied before, and the message is parsed from
    // entry.record rather than from the emptied parameter.
    entry.record = std::make_shared<const PushUpdate>(std::move(record));
    if (std::optional<NotificationMessage> message =
            NotificationMessage::parse(entry.record->contentValue)) {
        entry.message = std::make_shared<const NotificationMessage>(std::move(*message));
    }
    return entry;
}

// Comparing records is enough, since the other fields are derived from them. Shared pointers to
// the same record skip the deep comparison.
bool NotificationEntry::operator==(const NotificationEntry &other) const {
    return record == other.record || (record && other.record && *record == *other.record);
}

bool notificationInTab(const PushUpdate &record, int tabIndex) {
    switch (tabIndex) {
    case static_cast<int>(NotificationTab::playlists):
        return record.contentType == ContentTypeResource::PlaylistRecom;
    case static_cast<int>(NotificationTab::albums):
        return record.contentType == ContentTypeResource::Album;
    case static_cast<int>(NotificationTab::artists):
        return record.contentType == ContentTypeResource::ArtistRecom;
    // Any index outside 0 to 2, such as 3 or -1, keeps every record.
    default:
        return true;
    }
}

int notificationCount(const std::vector<NotificationEntry> &entries, int tabIndex) {
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [tabIndex](const NotificationEntry &entry) {
            return notificationInTab(*entry.record, tabIndex);
        }));
}

bool notificationMatches(const NotificationEntry &entry, const QString &query) {
    if (query.isEmpty()) {
        return true;
    }
    if (notificationContains(entry.record->contentValue, query)) {
        return true;
    }
    if (!entry.message) {
        return false;
    }
    const NotificationMessage &message = *entry.message;
    return notificationContains(message.title, query) ||
           notificationContains(message.body, query) || notificationAnyValue(message.data, query) ||
           notificationAnyValue(message.dataMessage, query);
}

bool notificationNewerFirst(const PushUpdate &a, const PushUpdate &b) {
    // An undated record is never newer, not even than another undated one, so two of them compare
    // as equal. Returning true there would break the ordering that the sort relies on.
    if (!a.updateAt) {
        return false;
    }
    if (!b.updateAt) {
        return true;
    }
    return a.updateAt->microsecondsSinceEpoch() > b.updateAt->microsecondsSinceEpoch();
}

std::vector<const NotificationEntry *>
filterNotifications(const std::vector<NotificationEntry> &entries, int tabIndex,
                    const QString &query) {
    // Normalised once for the whole list, as notificationMatches expects. A query of spaces
    // becomes empty and matches everything.
    const QString q = query.trimmed().toLower();
    std::vector<const NotificationEntry *> kept;
    kept.reserve(entries.size());
    for (const NotificationEntry &entry : entries) {
        if (notificationInTab(*entry.record, tabIndex) && notificationMatches(entry, q)) {
            // Points at the element itself, so adding to or removing from the source vector can
            // invalidate the result.
            kept.push_back(&entry);
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const NotificationEntry *a, const NotificationEntry *b) {
                         return notificationNewerFirst(*a->record, *b->record);
                     });
    return kept;
}

NotificationTarget notificationTarget(const NotificationEntry &entry) {
    NotificationTarget target;
    if (!entry.message) {
        return target;
    }
    const NotificationMessage &message = *entry.message;
    // A link settles the target even when it is unusable; there is no fallback to the album or
    // artist.
    if (const std::optional<QString> link = notificationValueAt(message.data, "link")) {
        const QUrl url(link->trimmed(), QUrl::StrictMode);
        // The text albums/5 has no scheme and is refused, as is a scheme with nothing after it. An
        // address such as mailto:name has no host but passes because it has a path.
        if (!url.isValid() || url.isRelative() || (url.host().isEmpty() && url.path().isEmpty())) {
            target.kind = NotificationTarget::Kind::invalidLink;
            return target;
        }
        target.kind = NotificationTarget::Kind::link;
        target.link = url;
        return target;
    }
    if (entry.record->contentType == ContentTypeResource::Album) {
        // A numeric id is accepted as text, so 123 gives the id 123. Without an id the kind stays
        // nothing.
        if (const std::optional<QString> id = notificationValueAt(message.data, "albumId")) {
            target.kind = NotificationTarget::Kind::album;
            target.id = *id;
            target.storeFront = notificationValueAt(message.data, "storeFront");
        }
    } else if (entry.record->contentType == ContentTypeResource::ArtistRecom) {
        // The artist id comes from the decoded inner message, not from the data map used for
        // albums.
        if (const std::optional<QString> id = notificationValueAt(message.dataMessage, "Id")) {
            target.kind = NotificationTarget::Kind::artist;
            target.id = *id;
        }
    }
    return target;
}

std::optional<QString> notificationArtwork(const NotificationEntry &entry) {
    if (!entry.message) {
        return std::nullopt;
    }
    // An empty image address counts as missing and falls through to the artwork of the data
    // message.
    if (entry.message->imageUrl && !entry.message->imageUrl->isEmpty()) {
        return entry.message->imageUrl;
    }
    return notificationValueAt(entry.message->dataMessage, "ArtworkUrl");
}

} // namespace lirva::app::discovery
