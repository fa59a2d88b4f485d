/*
 * Reads and writes the JSON of shared playback: sessions, snapshots, queues, commands and their
 * outcomes, and the public share view. The `fromJson` methods go through the `decode` readers,
 * which settle what a missing, null, mistyped or oversized member means, and through
 * `sharedEnumByName` for enums. Missing members mostly get a default, while a number or structure
 * of the wrong kind often throws `SharedPlaybackTypeError` and ends the whole read. Small
 * predicates on snapshots and commands then answer questions about the decoded data. Enum names
 * come from tables indexed by the enum's numeric value.
 */
#include "app/shared_playback/shared_playback_models.h"

#include <QtCore/QRegularExpression>

#include <array>
#include <cmath>

namespace lirva::app::shared_playback {

namespace {

// The name tables are indexed by the enum's number, so their order must be that of the enum
// declarations. A swapped pair would compile and silently rename values in both directions.
constexpr std::array kRoleNames{"owner", "controller", "listener"};
constexpr std::array kLocalModeNames{"playOnThisDevice", "remoteOnly"};
constexpr std::array kSessionStatusNames{"active", "waitingForHost", "closed"};
constexpr std::array kCommandTypeNames{"play",         "pause",      "seek",      "selectTrack",
                                       "replaceQueue", "setShuffle", "setRepeat", "forward"};
constexpr std::array kCommandStatusNames{"pending", "applied", "rejected", "expired"};

// The values `sharedEnumByName` tries. One left out here could still be written by `valueName`,
// but would never be recognised when read.
constexpr std::array kRoles{SharedPlaybackRole::owner, SharedPlaybackRole::controller,
                            SharedPlaybackRole::listener};
constexpr std::array kLocalModes{SharedPlaybackLocalMode::playOnThisDevice,
                                 SharedPlaybackLocalMode::remoteOnly};
constexpr std::array kSessionStatuses{SharedPlaybackSessionStatus::active,
                                      SharedPlaybackSessionStatus::waitingForHost,
                                      SharedPlaybackSessionStatus::closed};
constexpr std::array kCommandTypes{
    SharedPlaybackCommandType::play,         SharedPlaybackCommandType::pause,
    SharedPlaybackCommandType::seek,         SharedPlaybackCommandType::selectTrack,
    SharedPlaybackCommandType::replaceQueue, SharedPlaybackCommandType::setShuffle,
    SharedPlaybackCommandType::setRepeat,    SharedPlaybackCommandType::forward};
constexpr std::array kCommandStatuses{
    SharedPlaybackCommandStatus::pending, SharedPlaybackCommandStatus::applied,
    SharedPlaybackCommandStatus::rejected, SharedPlaybackCommandStatus::expired};

// A value outside its enum (a cast from a bad number) throws rather than
// reading past the table.
template <typename A>
QString nameAt(const A &names, auto value) {
    return QString::fromLatin1(names.at(static_cast<std::size_t>(value)));
}

// Treats a missing key, a JSON null and a parent that is no object alike, as null. The result
// points into `object` and is valid only as long as that is.
const Json *member(const Json &object, const char *key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

[[noreturn]] void typeError(const char *key, const char *wanted, const Json &value) {
    throw SharedPlaybackTypeError(std::string("\"") + key + "\" must be " + wanted + ", not " +
                                  value.type_name());
}

// A number the engine adds to, subtracts or multiplies by that is past what
// a double holds exactly, or no number at all (infinity, NaN).
[[noreturn]] void rangeError(const char *key, const Json &value) {
    // Infinity and NaN are printed by `std::to_string`, because `dump()` writes both as null and
    // the message would hide what was wrong.
    throw SharedPlaybackTypeError(std::string("\"") + key +
                                  "\" must be a finite number no further from zero than " +
                                  std::to_string(decode::kServerNumberLimit) + ", not " +
                                  (value.is_number_float() && !std::isfinite(value.get<double>())
                                       ? std::to_string(value.get<double>())
                                       : value.dump()));
}

double boundedReal(const char *key, const Json &value) {
    const double number = value.get<double>();
    // The finite test is needed beside the limit: any comparison with NaN is false, so NaN would
    // pass the second test. The limit itself is still accepted.
    if (!std::isfinite(number) || std::fabs(number) > double(decode::kServerNumberLimit)) {
        rangeError(key, value);
    }
    return number;
}

// Blank text counts as absent, so two blank identifiers never match each other.
std::optional<QString> trimmedCounting(const std::optional<QString> &value) {
    if (!value) {
        return std::nullopt;
    }
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

} // namespace

QString valueName(SharedPlaybackRole value) {
    return nameAt(kRoleNames, value);
}
QString valueName(SharedPlaybackLocalMode value) {
    return nameAt(kLocalModeNames, value);
}
QString valueName(SharedPlaybackSessionStatus value) {
    return nameAt(kSessionStatusNames, value);
}
QString valueName(SharedPlaybackCommandType value) {
    return nameAt(kCommandTypeNames, value);
}
QString valueName(SharedPlaybackCommandStatus value) {
    return nameAt(kCommandStatusNames, value);
}
// Gives the qualified form, such as "SharedPlaybackRole.owner". `sharedEnumByName` drops
// everything up to the last dot, so this form reads back too.
QString enumText(SharedPlaybackRole value) {
    return QStringLiteral("SharedPlaybackRole.") + valueName(value);
}
QString enumText(SharedPlaybackSessionStatus value) {
    return QStringLiteral("SharedPlaybackSessionStatus.") + valueName(value);
}
QString enumText(SharedPlaybackCommandType value) {
    return QStringLiteral("SharedPlaybackCommandType.") + valueName(value);
}

// One specialization for each enum, chosen by the return type. The spans view constant arrays of
// static lifetime, so they can be kept.
template <>
std::span<const SharedPlaybackRole> sharedEnumValues() {
    return kRoles;
}
template <>
std::span<const SharedPlaybackLocalMode> sharedEnumValues() {
    return kLocalModes;
}
template <>
std::span<const SharedPlaybackSessionStatus> sharedEnumValues() {
    return kSessionStatuses;
}
template <>
std::span<const SharedPlaybackCommandType> sharedEnumValues() {
    return kCommandTypes;
}
template <>
std::span<const SharedPlaybackCommandStatus> sharedEnumValues() {
    return kCommandStatuses;
}

// Finds an enum value by name, ignoring case and any qualifier: "SharedPlaybackRole.Owner" is cut
// to "Owner", lowered to "owner" and matched. Null, empty and unknown names give `fallback`. As
// the fallback may itself be a real value, `matched` is the one way to tell it from a hit; it may
// be null when the caller does not care.
template <typename E>
E sharedEnumByName(std::span<const E> values, const Json &raw, E fallback, bool *matched) {
    QString wanted;
    if (!raw.is_null()) {
        // Values that are no strings are compared by their text, so a number just fails to match
        // instead of throwing.
        wanted = decode::valueText(raw);
        const qsizetype dot = wanted.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) {
            wanted = wanted.mid(dot + 1);
        }
        wanted = wanted.toLower();
    }
    // Also empty when the text ends in a dot, as in "owner.", which then reads as the fallback.
    if (!wanted.isEmpty()) {
        for (const E value : values) {
            if (valueName(value).toLower() == wanted) {
                if (matched != nullptr) {
                    *matched = true;
                }
                return value;
            }
        }
    }
    if (matched != nullptr) {
        *matched = false;
    }
    return fallback;
}

// The template's body is visible only in this source file, so each enum used elsewhere needs its
// instantiation here, or linking fails.
template SharedPlaybackRole sharedEnumByName(std::span<const SharedPlaybackRole>, const Json &,
                                             SharedPlaybackRole, bool *);
template SharedPlaybackLocalMode sharedEnumByName(std::span<const SharedPlaybackLocalMode>,
                                                  const Json &, SharedPlaybackLocalMode, bool *);
template SharedPlaybackSessionStatus sharedEnumByName(std::span<const SharedPlaybackSessionStatus>,
                                                      const Json &, SharedPlaybackSessionStatus,
                                                      bool *);
template SharedPlaybackCommandType sharedEnumByName(std::span<const SharedPlaybackCommandType>,
                                                    const Json &, SharedPlaybackCommandType,
                                                    bool *);
template SharedPlaybackCommandStatus sharedEnumByName(std::span<const SharedPlaybackCommandStatus>,
                                                      const Json &, SharedPlaybackCommandStatus,
                                                      bool *);

namespace decode {

// Text of any JSON value: strings come without quotes, and booleans, integers, lists and objects
// as their JSON.
QString valueText(const Json &value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // A whole number sent as a float loses its fraction, so 5.0 and 5 both give "5" and an id
        // compares equal either way. Below 1e15 the conversion to an integer is exact; anything
        // else is written with 17 significant digits, enough to restore the same double.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15) {
            return QString::number(static_cast<qint64>(number));
        }
        return QString::number(number, 'g', 17);
    }
    return QString::fromStdString(value.dump());
}

// Never throws over the type: an id sent as the number 42 is read as "42". Absent and null give
// none, while an empty string stays an empty string.
std::optional<QString> text(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return valueText(*value);
}

// Merges absent with the fallback. Readers that must keep the two apart use the overload above.
QString text(const Json &object, const char *key, const QString &fallback) {
    return text(object, key).value_or(fallback);
}

// A whole number within the limit on either side of zero. Absent gives none, while a number in
// quotes or a boolean throws.
std::optional<qint64> integer(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Tested first, since `is_number_integer()` is true for unsigned values as well and would send
    // them down the signed path.
    if (value->is_number_unsigned()) {
        // Past the signed range it would read back wrapped: it is judged by
        // what was sent.
        if (value->get<std::uint64_t>() > std::uint64_t(kServerNumberLimit)) {
            rangeError(key, *value);
        }
        return value->get<qint64>();
    }
    if (value->is_number_integer()) {
        const qint64 number = value->get<qint64>();
        if (number > kServerNumberLimit || number < -kServerNumberLimit) {
            rangeError(key, *value);
        }
        return number;
    }
    if (value->is_number_float()) {
        // Cuts towards zero: 2.9 becomes 2 and -2.9 becomes -2. The bound is checked before the
        // cast, because casting a double outside the integer's range is undefined.
        return static_cast<qint64>(std::trunc(boundedReal(key, *value)));
    }
    typeError(key, "a number", *value);
}

std::optional<double> real(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_number()) {
        typeError(key, "a number", *value);
    }
    if (!value->is_number_float()) {
        // Goes through `integer` for its range check. The value is known to be a present number,
        // so the call either returns one or throws.
        return static_cast<double>(*integer(object, key));
    }
    return boundedReal(key, *value);
}

// True only for a JSON true: 1, "true", null and a missing member all read as false, and nothing
// throws.
bool flag(const Json &object, const char *key) {
    const Json *value = member(object, key);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

// Anything missing or unreadable becomes the epoch instead of an error, so an expiry that cannot
// be read looks long past.
QDateTime timestamp(const Json &object, const char *key) {
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    const Json *value = member(object, key);
    if (value == nullptr || !value->is_string()) {
        return epoch;
    }
    QString raw = QString::fromStdString(value->get<std::string>()).trimmed();
    // Servers write up to seven fraction digits; milliseconds are all a
    // date-time here keeps.
    static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
    // Cuts the fraction to three digits without rounding: "10:00:00.1239999Z" becomes
    // "10:00:00.123Z". Shorter fractions do not match and stay as they are.
    raw.replace(longFraction, QStringLiteral("\\1"));
    QDateTime parsed = QDateTime::fromString(raw, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return epoch;
    }
    // A time without a zone is the server's, which keeps UTC.
    if (parsed.timeSpec() == Qt::LocalTime) {
        // Relabels the time without shifting it: 10:00 without a zone becomes 10:00 UTC. A
        // conversion would move it by this computer's offset.
        parsed.setTimeSpec(Qt::UTC);
    }
    // Times with an offset are converted here, so 12:00+02:00 comes out as 10:00 UTC.
    return parsed.toUTC();
}

// A missing object becomes an empty one, so a nested `fromJson` yields its defaults; any other
// type throws.
Json object(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (value == nullptr) {
        return Json::object();
    }
    if (!value->is_object()) {
        typeError(key, "an object", *value);
    }
    return *value;
}

// Entries that are no objects are skipped, so the result can be shorter than the list sent. A
// member that is no list throws.
std::vector<Json> objectList(const Json &object, const char *key) {
    std::vector<Json> entries;
    const Json *value = member(object, key);
    if (value == nullptr) {
        return entries;
    }
    if (!value->is_array()) {
        typeError(key, "a list", *value);
    }
    for (const Json &entry : *value) {
        if (entry.is_object()) {
            entries.push_back(entry);
        }
    }
    return entries;
}

} // namespace decode

// Each capability must be granted by an explicit true; a missing object grants none.
ShareSessionCapabilities ShareSessionCapabilities::fromJson(const Json &json) {
    return ShareSessionCapabilities{decode::flag(json, "isHost"), decode::flag(json, "canControl")};
}

// Expects a JSON object: `value()` throws the JSON library's own error on anything else, while the
// `decode` readers would just report the members absent.
ShareSessionContextPtr ShareSessionContext::fromJson(const Json &json) {
    auto context = std::make_shared<ShareSessionContext>();
    context->protocolVersion = decode::integer(json, "protocolVersion").value_or(0);
    context->sessionId = decode::text(json, "sessionId", {});
    context->generation = decode::integer(json, "generation").value_or(0);
    context->connectionId = decode::text(json, "connectionId", {});
    context->channel = decode::text(json, "channel", {});
    context->subscriptionToken = decode::text(json, "subscriptionToken", {});
    // A missing or unknown role falls back to listener, so an unfamiliar name never yields owner
    // or controller.
    context->role = sharedEnumByName(json.value("role", Json()), SharedPlaybackRole::listener);
    context->capabilities =
        ShareSessionCapabilities::fromJson(decode::object(json, "capabilities"));
    context->localPlaybackMode = sharedEnumByName(json.value("localPlaybackMode", Json()),
                                                  SharedPlaybackLocalMode::playOnThisDevice);
    // An unknown status reads as waitingForHost, never as active.
    context->status =
        sharedEnumByName(json.value("status", Json()), SharedPlaybackSessionStatus::waitingForHost);
    // Stays none when absent, unlike the ids above, which become empty strings.
    context->hostLeaseId = decode::text(json, "hostLeaseId");
    return context;
}

SharedQueueItem SharedQueueItem::fromJson(const Json &json) {
    SharedQueueItem item;
    item.trackInstanceId = decode::text(json, "trackInstanceId", {});
    item.catalogId = decode::text(json, "catalogId", {});
    item.isrc = decode::text(json, "isrc");
    item.name = decode::text(json, "name");
    item.artistName = decode::text(json, "artistName");
    item.durationMs = decode::integer(json, "durationMs");
    const auto metadata = json.find("metadata");
    // Kept as raw JSON and written back unchanged by `toJson`. Metadata that is no object is
    // ignored.
    if (metadata != json.end() && metadata->is_object()) {
        item.metadata = *metadata;
    }
    return item;
}

// Absent optional members are left out rather than written as null; `fromJson` reads both as none.
Json SharedQueueItem::toJson() const {
    Json json = Json::object();
    json["trackInstanceId"] = trackInstanceId.toStdString();
    json["catalogId"] = catalogId.toStdString();
    if (isrc) {
        json["isrc"] = isrc->toStdString();
    }
    if (name) {
        json["name"] = name->toStdString();
    }
    if (artistName) {
        json["artistName"] = artistName->toStdString();
    }
    if (durationMs) {
        json["durationMs"] = *durationMs;
    }
    if (metadata) {
        json["metadata"] = *metadata;
    }
    return json;
}

// Needs both a queue revision above zero and a current track. The defaults of a snapshot that was
// never filled, revision 0 and no track, therefore give false.
bool PlaybackSnapshot::hasAuthoritativePlayback() const {
    return queueRevision > 0 && currentTrackInstanceId && !currentTrackInstanceId->isEmpty();
}

// A queue without a total counts as whole. With a total it must start at offset 0 and hold that
// many items: 50 items at offset 0 of 120 are only a part, 120 of 120 are all.
bool PlaybackSnapshot::hasCompleteQueue() const {
    return queue && (!queueTotal || (queueOffset == 0 && *queueTotal == qint64(queue->size())));
}

bool PlaybackSnapshot::isStationPlayback() const {
    return stationId && !stationId->isEmpty();
}

// The presence of the count matters, not its value: 0 skipped songs is still a search.
bool PlaybackSnapshot::isSearchingStationSong() const {
    return isStationPlayback() && stationSearchSkippedCount.has_value();
}

// None means "keep the queue as it is". A queue that is given is taken as the whole one, so the
// old offset and total are cleared; left in place, they would make `hasCompleteQueue` judge it by
// the previous window.
PlaybackSnapshot
PlaybackSnapshot::copyWith(std::optional<std::vector<SharedQueueItem>> newQueue) const {
    PlaybackSnapshot copy = *this;
    if (newQueue) {
        copy.queue = std::move(newQueue);
        copy.queueOffset = 0;
        copy.queueTotal = std::nullopt;
    }
    return copy;
}

// Unlike `copyWith`, none here removes the queue. The offset and count mean nothing without one,
// so they are dropped too: none with offset 50 and count 120 gives offset 0 and no total.
PlaybackSnapshot PlaybackSnapshot::withQueue(std::optional<std::vector<SharedQueueItem>> newQueue,
                                             qint64 offset, std::optional<qint64> count) const {
    PlaybackSnapshot copy = *this;
    const bool set = newQueue.has_value();
    copy.queue = std::move(newQueue);
    copy.queueOffset = set ? offset : 0;
    copy.queueTotal = set ? count : std::nullopt;
    return copy;
}

// Takes the queue together with its window, so a partial queue stays marked as partial. All other
// fields stay those of this snapshot.
PlaybackSnapshot PlaybackSnapshot::withQueueOf(const PlaybackSnapshot &other) const {
    return withQueue(other.queue, other.queueOffset, other.queueTotal);
}

// Leaves `queueOffset` and `queueTotal` untouched: the window comes beside the snapshot, in
// `ShareSnapshotResponse`, and has to be applied separately. One mistyped or oversized number
// makes the whole read throw.
PlaybackSnapshot PlaybackSnapshot::fromJson(const Json &json) {
    PlaybackSnapshot snapshot;
    snapshot.sessionId = decode::text(json, "sessionId", {});
    snapshot.generation = decode::integer(json, "generation").value_or(0);
    snapshot.revision = decode::integer(json, "revision").value_or(0);
    snapshot.queueRevision = decode::integer(json, "queueRevision").value_or(0);
    snapshot.currentTrackInstanceId = decode::text(json, "currentTrackInstanceId");
    snapshot.playerState = decode::text(json, "playerState", QStringLiteral("stopped"));
    snapshot.positionMs = decode::integer(json, "positionMs").value_or(0);
    snapshot.playbackRate = decode::real(json, "playbackRate").value_or(1.0);
    snapshot.positionAtServerTimeMs = decode::integer(json, "positionAtServerTimeMs").value_or(0);
    snapshot.repeatMode = decode::text(json, "repeatMode");
    snapshot.shuffle = decode::flag(json, "shuffle");
    snapshot.sourceCommandId = decode::text(json, "sourceCommandId");
    snapshot.authorRating = decode::integer(json, "authorRating");
    snapshot.queueName = decode::text(json, "queueName");
    snapshot.stationId = decode::text(json, "stationId");
    snapshot.stationTitle = decode::text(json, "stationTitle");
    snapshot.stationSearchSkippedCount = decode::integer(json, "stationSearchSkippedCount");
    snapshot.stationSearchPaused = decode::flag(json, "stationSearchPaused");
    // A queue that is missing or no list leaves the snapshot without one, while an empty list
    // gives an empty queue.
    const auto queue = json.find("queue");
    if (queue != json.end() && queue->is_array()) {
        std::vector<SharedQueueItem> items;
        items.reserve(queue->size());
        for (const Json &entry : *queue) {
            // Only entries that are no objects are skipped. An object with a mistyped duration
            // throws and fails the whole snapshot.
            if (entry.is_object()) {
                items.push_back(SharedQueueItem::fromJson(entry));
            }
        }
        snapshot.queue = std::move(items);
    }
    return snapshot;
}

Json PlaybackSnapshot::toJson(bool includeQueue) const {
    // For members that are always written, with null for none. The optional members further down
    // are left out instead.
    const auto optionalText = [](const std::optional<QString> &value) {
        return value ? Json(value->toStdString()) : Json();
    };
    Json json = Json::object();
    json["sessionId"] = sessionId.toStdString();
    json["generation"] = generation;
    json["revision"] = revision;
    json["queueRevision"] = queueRevision;
    json["currentTrackInstanceId"] = optionalText(currentTrackInstanceId);
    json["playerState"] = playerState.toStdString();
    json["positionMs"] = positionMs;
    json["playbackRate"] = playbackRate;
    json["positionAtServerTimeMs"] = positionAtServerTimeMs;
    json["repeatMode"] = optionalText(repeatMode);
    json["shuffle"] = shuffle;
    json["sourceCommandId"] = optionalText(sourceCommandId);
    if (authorRating) {
        json["authorRating"] = *authorRating;
    }
    if (queueName) {
        json["queueName"] = queueName->toStdString();
    }
    if (stationId) {
        json["stationId"] = stationId->toStdString();
    }
    if (stationTitle) {
        json["stationTitle"] = stationTitle->toStdString();
    }
    // The paused flag is written only along with the count; without a count it is lost and reads
    // back as false.
    if (stationSearchSkippedCount) {
        json["stationSearchSkippedCount"] = *stationSearchSkippedCount;
        json["stationSearchPaused"] = stationSearchPaused;
    }
    // With `includeQueue`, an empty queue is written as an empty list and an absent one not at
    // all. The queue's offset and total are never written.
    if (includeQueue && queue) {
        Json items = Json::array();
        for (const SharedQueueItem &item : *queue) {
            items.push_back(item.toJson());
        }
        json["queue"] = std::move(items);
    }
    return json;
}

// The object test must come before `value()`, which throws on other types. The reason has to be
// exactly "dislike", case included.
bool PlaybackCommand::isDislikeForward() const {
    return type == SharedPlaybackCommandType::forward && payload.is_object() &&
           payload.value("reason", Json()) == Json("dislike");
}

// Compares the given song with the one named in the payload. It does not look at the command's
// type, which is `isDislikeForward`'s part.
bool PlaybackCommand::matchesDislikedSong(const std::optional<QString> &catalogId,
                                          const std::optional<QString> &isrc) const {
    const auto payloadText = [this](const char *key) -> std::optional<QString> {
        const auto found = payload.find(key);
        if (found == payload.end() || !found->is_string()) {
            return std::nullopt;
        }
        return QString::fromStdString(found->get<std::string>());
    };
    // All four arguments have the same type, and the actual and expected ones do not alternate
    // evenly, so a swapped pair would compile unnoticed.
    return matchesSongIdentity(catalogId, payloadText("expectedCatalogId"),
                               payloadText("expectedIsrc"), isrc);
}

// When both sides have an ISRC, it alone decides, ignoring case and outer spaces: " usabc1234567"
// matches "USABC1234567" even under different catalog ids, and different ISRCs fail even under the
// same id. Only when one side lacks it are the catalog ids compared.
bool PlaybackCommand::matchesSongIdentity(const std::optional<QString> &actualCatalogId,
                                          const std::optional<QString> &expectedCatalogId,
                                          const std::optional<QString> &expectedIsrc,
                                          const std::optional<QString> &actualIsrc) {
    const auto expectedIsrcText = trimmedCounting(expectedIsrc);
    const auto actualIsrcText = trimmedCounting(actualIsrc);
    if (expectedIsrcText && actualIsrcText) {
        return expectedIsrcText->toUpper() == actualIsrcText->toUpper();
    }
    const auto expectedId = trimmedCounting(expectedCatalogId);
    const auto actualId = trimmedCounting(actualCatalogId);
    // Case counts for catalog ids, and a missing id on either side is no match.
    return expectedId && actualId && *expectedId == *actualId;
}

PlaybackCommand PlaybackCommand::fromJson(const Json &json) {
    PlaybackCommand command;
    command.connectionId = decode::text(json, "connectionId", {});
    command.commandId = decode::text(json, "commandId", {});
    command.generation = decode::integer(json, "generation").value_or(0);
    command.baseRevision = decode::integer(json, "baseRevision").value_or(0);
    command.queueRevision = decode::integer(json, "queueRevision").value_or(0);
    bool known = false;
    const SharedPlaybackCommandType type =
        sharedEnumByName(json.value("type", Json()), SharedPlaybackCommandType::pause, &known);
    // An unknown type leaves the command without one. Without this check the fallback would turn
    // every unfamiliar command into a pause.
    if (known) {
        command.type = type;
    }
    command.expectedTrackInstanceId = decode::text(json, "expectedTrackInstanceId");
    command.targetTrackInstanceId = decode::text(json, "targetTrackInstanceId");
    const auto payload = json.find("payload");
    if (payload != json.end() && payload->is_object()) {
        command.payload = *payload;
    }
    return command;
}

Json PlaybackCommand::toJson() const {
    Json json = Json::object();
    json["connectionId"] = connectionId.toStdString();
    json["commandId"] = commandId.toStdString();
    json["generation"] = generation;
    json["baseRevision"] = baseRevision;
    json["queueRevision"] = queueRevision;
    // A command whose type was not recognised is written with a null type, not under its original
    // name.
    json["type"] = type ? Json(valueName(*type).toStdString()) : Json();
    if (expectedTrackInstanceId) {
        json["expectedTrackInstanceId"] = expectedTrackInstanceId->toStdString();
    }
    if (targetTrackInstanceId) {
        json["targetTrackInstanceId"] = targetTrackInstanceId->toStdString();
    }
    // Always an object on the wire, empty when there is no payload.
    json["payload"] = payload.is_object() ? payload : Json::object();
    return json;
}

PendingPlaybackCommand PendingPlaybackCommand::fromJson(const Json &json) {
    PendingPlaybackCommand pending;
    pending.commandId = decode::text(json, "commandId", {});
    pending.commandSequence = decode::integer(json, "commandSequence").value_or(0);
    // A missing command decodes from an empty object, giving empty ids and no type; one that is no
    // object throws.
    pending.command = PlaybackCommand::fromJson(decode::object(json, "command"));
    pending.expiresAtUtc = decode::timestamp(json, "expiresAtUtc");
    return pending;
}

// `Unknown` is the status taken when the server's one is missing or not recognised. It is part of
// the type, so the same JSON can read as pending in one kind of outcome and as rejected in the
// other.
template <SharedPlaybackCommandStatus Unknown>
SharedCommandOutcome<Unknown> SharedCommandOutcome<Unknown>::fromJson(const Json &json) {
    SharedCommandOutcome result;
    result.commandId = decode::text(json, "commandId", {});
    result.commandSequence = decode::integer(json, "commandSequence").value_or(0);
    result.status = sharedEnumByName(json.value("status", Json()), Unknown);
    result.expiresAtUtc = decode::timestamp(json, "expiresAtUtc");
    result.errorCode = decode::text(json, "errorCode");
    return result;
}

// The two kinds in use. Another fallback status needs its own line here, as the body of `fromJson`
// is not visible elsewhere.
template struct SharedCommandOutcome<SharedPlaybackCommandStatus::pending>;
template struct SharedCommandOutcome<SharedPlaybackCommandStatus::rejected>;

Json NativeApplyAck::toJson() const {
    Json json = Json::object();
    json["commandId"] = commandId.toStdString();
    json["generation"] = generation;
    json["queueRevision"] = queueRevision;
    // A missing track is written as an explicit null, while a missing error code is left out.
    json["actualTrackInstanceId"] =
        actualTrackInstanceId ? Json(actualTrackInstanceId->toStdString()) : Json();
    json["playerState"] = playerState.toStdString();
    json["positionMs"] = positionMs;
    json["readyQueueCount"] = readyQueueCount;
    if (errorCode) {
        json["errorCode"] = errorCode->toStdString();
    }
    return json;
}

ShareSnapshotResponse ShareSnapshotResponse::fromJson(const Json &json) {
    ShareSnapshotResponse response;
    // Never null after a read: without a snapshot in the answer this is one made of defaults.
    response.snapshot = std::make_shared<const PlaybackSnapshot>(
        PlaybackSnapshot::fromJson(decode::object(json, "snapshot")));
    response.status =
        sharedEnumByName(json.value("status", Json()), SharedPlaybackSessionStatus::waitingForHost);
    // Stricter than `flag`: a value that is neither boolean nor null throws instead of passing for
    // false.
    const Json *requiresMember = member(json, "requiresHostObservation");
    if (requiresMember != nullptr && !requiresMember->is_boolean()) {
        typeError("requiresHostObservation", "a boolean", *requiresMember);
    }
    // The server can ask for an observation but cannot rule one out: with false and a snapshot at
    // queue revision 0 the result is still true.
    response.requiresHostObservation = (requiresMember != nullptr && requiresMember->get<bool>()) ||
                                       !response.snapshot->hasAuthoritativePlayback();
    for (const Json &entry : decode::objectList(json, "commands")) {
        response.commands.push_back(ShareCommandStatus::fromJson(entry));
    }
    // The window stays unset unless an object was sent; its missing numbers read as 0.
    const auto window = json.find("queueWindow");
    if (window != json.end() && window->is_object()) {
        response.queueWindow =
            SharedQueueWindow{decode::integer(*window, "queueRevision").value_or(0),
                              decode::integer(*window, "offset").value_or(0),
                              decode::integer(*window, "count").value_or(0)};
    }
    response.queueOpsVersion = decode::integer(json, "queueOpsVersion").value_or(0);
    return response;
}

SharedQueuePage SharedQueuePage::fromJson(const Json &json) {
    SharedQueuePage page;
    page.queueRevision = decode::integer(json, "queueRevision").value_or(0);
    page.offset = decode::integer(json, "offset").value_or(0);
    // The count is the server's number and is not checked against the items read, which can be
    // fewer when entries are skipped below.
    page.count = decode::integer(json, "count").value_or(0);
    const auto items = json.find("items");
    if (items != json.end() && items->is_array()) {
        page.items.reserve(items->size());
        for (const Json &entry : *items) {
            if (entry.is_object()) {
                page.items.push_back(SharedQueueItem::fromJson(entry));
            }
        }
    }
    return page;
}

// Only a rating that is no number, or is out of range, makes this throw; the other members fall
// back to empty, none or false.
PublicShareHistoryItem PublicShareHistoryItem::fromJson(const Json &json) {
    PublicShareHistoryItem item;
    item.id = decode::text(json, "id", {});
    item.catalogId = decode::text(json, "catalogId", {});
    item.isrc = decode::text(json, "isrc");
    item.name = decode::text(json, "name");
    item.artistName = decode::text(json, "artistName");
    item.artworkUrl = decode::text(json, "artworkUrl");
    item.authorRating = decode::integer(json, "authorRating");
    item.isCurrent = decode::flag(json, "isCurrent");
    return item;
}

PublicShareView PublicShareView::fromJson(const Json &json) {
    PublicShareView view;
    view.name = decode::text(json, "name", {});
    // Entries keep the server's order. No history gives an empty list, and one that is no list
    // throws.
    for (const Json &entry : decode::objectList(json, "history")) {
        view.history.push_back(PublicShareHistoryItem::fromJson(entry));
    }
    return view;
}

} // namespace lirva::app::shared_playback
