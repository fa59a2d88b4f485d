/*
 * Reads an import status from loosely typed JSON and classifies it. Each field is first looked up
 * under its two spellings, then converted by a reader for text, truth, integer or moment that
 * falls back instead of failing. Realtime messages are parsed from bytes and then take the same
 * path as status answers, so both sources give equal results for equal content. Completion and
 * failure are derived from the stored texts on demand.
 */
#include "app/services/network/https/apis/playlist_spotify/spotify_playlist_status.h"

#include "utils/bounded_json.h"

#include <cctype>
#include <string>

namespace lirva::app::services::network {

namespace {

using utils::Json;

// The value under `key`, or under the key with its first letter in upper case
// when `key` is missing or null (some backend versions write Pascal case).
const Json &statusField(const Json &map, const char *key) {
    // Static because the function returns a reference, which must outlive the call. Its null value
    // makes a missing field look the same as an explicit null.
    static const Json absent;
    const auto exact = map.find(key);
    if (exact != map.end() && !exact->is_null()) {
        return *exact;
    }
    std::string upper(key);
    // "trackCount" becomes "TrackCount". The cast to unsigned char is needed because toupper is
    // undefined for negative char values; the key must not be empty.
    upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
    const auto capital = map.find(upper);
    return capital != map.end() ? *capital : absent;
}

// A string comes back without the quotes that dump would add, while the number 12 becomes "12".
// The replace handler keeps invalid UTF-8 inside a nested value from throwing.
std::optional<QString> statusText(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    // Numbers, truth values and anything else by their JSON text.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// True, 1 and "TRUE" count as true; 2, 1.0 and the string "1" do not.
bool statusTruth(const Json &value) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number_integer()) {
        return value.is_number_unsigned() ? value.get<std::uint64_t>() == 1U
                                          : value.get<qint64>() == 1;
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>()).toLower() == QStringLiteral("true");
    }
    return false;
}

// Going through text lets 12 and " 12 " both give 12. A fraction such as 12.0 or a number beyond
// 64-bit signed range gives none.
std::optional<qint64> statusInteger(const Json &value) {
    const std::optional<QString> text = statusText(value);
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Converted to UTC so that moments compare alike: 10:00+02:00 becomes 08:00. Text without an
// offset is taken as local time first.
std::optional<QDateTime> statusMoment(const Json &value) {
    const std::optional<QString> text = statusText(value);
    if (!text) {
        return std::nullopt;
    }
    QDateTime moment = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!moment.isValid()) {
        return std::nullopt;
    }
    return moment.toUTC();
}

} // namespace

// Absent plain texts become empty strings, while the optional fields keep the difference between
// absent and empty.
std::optional<SpotifyPlaylistStatus> SpotifyPlaylistStatus::fromMap(const Json &map) {
    if (!map.is_object()) {
        return std::nullopt;
    }
    SpotifyPlaylistStatus status;
    status.requestKind = statusText(statusField(map, "requestKind")).value_or(QString());
    status.playlistId = statusText(statusField(map, "playlistId")).value_or(QString());
    status.channel = statusText(statusField(map, "channel")).value_or(QString());
    status.status = statusText(statusField(map, "status")).value_or(QString());
    status.taskStatus = statusText(statusField(map, "taskStatus"));
    status.queued = statusTruth(statusField(map, "queued"));
    status.trackCount = statusInteger(statusField(map, "trackCount"));
    status.hasPayload = statusTruth(statusField(map, "hasPayload"));
    status.lastFetchedAtUtc = statusMoment(statusField(map, "lastFetchedAtUtc"));
    status.nextRefreshAfterUtc = statusMoment(statusField(map, "nextRefreshAfterUtc"));
    status.lastError = statusText(statusField(map, "lastError"));
    return status;
}

std::optional<SpotifyPlaylistStatus> spotifyPlaylistStatusFromPublication(const QByteArray &data) {
    utils::Json value;
    try {
        // Parsing throws on malformed text; catching it here turns a bad message into none, so it
        // cannot end the listener.
        value = utils::BoundedJson::parse(data);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return SpotifyPlaylistStatus::fromMap(value);
}

// A payload is enough whatever the status text says. With a payload and the status "failed", both
// this and isFailed are true, so the order in which a caller asks matters.
bool SpotifyPlaylistStatus::isCompleted() const {
    return hasPayload || status.toLower() == QStringLiteral("success");
}

// Lowering the case lets "NotFound" match, but "not_found" would not. The task status is consulted
// only for "failed".
bool SpotifyPlaylistStatus::isFailed() const {
    const QString lower = status.toLower();
    return lower == QStringLiteral("notfound") || lower == QStringLiteral("accessdenied") ||
           lower == QStringLiteral("ratelimited") || lower == QStringLiteral("failed") ||
           (taskStatus && taskStatus->toLower() == QStringLiteral("failed"));
}

} // namespace lirva::app::services::network
