#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

// The value types of one shared listening session, decoded leniently from
// both the backend's own JSON and the generated client's JSON (PascalCase
// enums, ISO-8601 times, null members left out). Every type is an immutable
// value; the engine holds contexts and snapshots behind shared pointers and
// tells them apart by identity.
namespace lirva::app::shared_playback {

using Json = nlohmann::ordered_json;

// A member of the wrong JSON kind where a decoder insists on one.
class SharedPlaybackTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A body or message that cannot be read at all (no answer, not UTF-8, not a
// JSON object).
class SharedPlaybackFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class SharedPlaybackRole {
    owner,
    controller,
    listener
};
enum class SharedPlaybackLocalMode {
    playOnThisDevice,
    remoteOnly
};
enum class SharedPlaybackSessionStatus {
    active,
    waitingForHost,
    closed
};
enum class SharedPlaybackCommandType {
    play,
    pause,
    seek,
    selectTrack,
    replaceQueue,
    setShuffle,
    setRepeat,
    forward
};
enum class SharedPlaybackCommandStatus {
    pending,
    applied,
    rejected,
    expired
};

// The bare value name ("selectTrack"), as the app writes it into its JSON.
[[nodiscard]] QString valueName(SharedPlaybackRole value);
[[nodiscard]] QString valueName(SharedPlaybackLocalMode value);
[[nodiscard]] QString valueName(SharedPlaybackSessionStatus value);
[[nodiscard]] QString valueName(SharedPlaybackCommandType value);
[[nodiscard]] QString valueName(SharedPlaybackCommandStatus value);
// "Enum.value" ("SharedPlaybackCommandType.selectTrack").
[[nodiscard]] QString enumText(SharedPlaybackRole value);
[[nodiscard]] QString enumText(SharedPlaybackSessionStatus value);
[[nodiscard]] QString enumText(SharedPlaybackCommandType value);

// Every value of the enum, in declared order.
template <typename E>
[[nodiscard]] std::span<const E> sharedEnumValues();

// Case-insensitive lookup by value name: the raw value's text, cut after its
// last ".", in lower case, against each value's lower-case name in declared
// order. camelCase, PascalCase and qualified names match; snake_case, an
// empty or a null value does not, and then `fallback` is the answer. With
// `matched` the caller learns whether a value matched.
template <typename E>
[[nodiscard]] E sharedEnumByName(std::span<const E> values, const Json &raw, E fallback,
                                 bool *matched = nullptr);
template <typename E>
[[nodiscard]] E sharedEnumByName(const Json &raw, E fallback, bool *matched = nullptr) {
    return sharedEnumByName(sharedEnumValues<E>(), raw, fallback, matched);
}

// The first element, or none for an empty list.
template <typename C>
[[nodiscard]] auto firstOrNull(const C &items) -> std::optional<typename C::value_type> {
    if (items.empty()) {
        return std::nullopt;
    }
    return *items.begin();
}

// The decoding rules shared by every decoder.
namespace decode {
// Present and not null: the value as text (a number in decimal form).
[[nodiscard]] std::optional<QString> text(const Json &object, const char *key);
[[nodiscard]] QString text(const Json &object, const char *key, const QString &fallback);
// Every number from the server is counted on, subtracted from or scaled (a
// revision + 1, the difference of two clock readings, a position moved on
// by the elapsed time times the rate): a number no further from zero than
// kServerNumberLimit, or null. A number past it, or not finite, is a type
// error that names the member, so no arithmetic on a decoded number
// overflows.
inline constexpr qint64 kServerNumberLimit = (qint64(1) << 53) - 1;
// A number (truncated toward zero) or null; any other kind is a type error.
[[nodiscard]] std::optional<qint64> integer(const Json &object, const char *key);
} // namespace decode

// Whether `next` is the revision right after `base`; never overflows, for
// revisions that did not come through the decoders too.
[[nodiscard]] constexpr bool isNextRevision(qint64 base, qint64 next) {
    return base < std::numeric_limits<qint64>::max() && next == base + 1;
}
// Whether `next` leaves out at least one revision after `base`.
[[nodiscard]] constexpr bool skipsRevisions(qint64 base, qint64 next) {
    return next > base && quint64(next) - quint64(base) > 1;
}

namespace decode {
// A number or null; any other kind is a type error.
[[nodiscard]] std::optional<double> real(const Json &object, const char *key);
// Only the JSON value true.
[[nodiscard]] bool flag(const Json &object, const char *key);
// ISO-8601, converted to UTC; the Unix epoch when it does not parse.
[[nodiscard]] QDateTime timestamp(const Json &object, const char *key);
// An object or null (an empty object); any other kind is a type error.
[[nodiscard]] Json object(const Json &object, const char *key);
// A list or null (empty); other kinds are a type error; non-object entries
// are skipped.
[[nodiscard]] std::vector<Json> objectList(const Json &object, const char *key);
// The JSON value's text form: a string itself, anything else its JSON text.
[[nodiscard]] QString valueText(const Json &value);
} // namespace decode

struct ShareSessionCapabilities {
    bool isHost = false;
    bool canControl = false;

    [[nodiscard]] static ShareSessionCapabilities fromJson(const Json &json);
};

struct ShareSessionContext {
    qint64 protocolVersion = 0;
    QString sessionId;
    qint64 generation = 0;
    QString connectionId;
    QString channel;
    QString subscriptionToken;
    SharedPlaybackRole role = SharedPlaybackRole::listener;
    ShareSessionCapabilities capabilities;
    SharedPlaybackLocalMode localPlaybackMode = SharedPlaybackLocalMode::playOnThisDevice;
    SharedPlaybackSessionStatus status = SharedPlaybackSessionStatus::waitingForHost;
    std::optional<QString> hostLeaseId;

    [[nodiscard]] bool needsHostResume() const {
        return role == SharedPlaybackRole::owner &&
               status == SharedPlaybackSessionStatus::waitingForHost;
    }
    [[nodiscard]] static std::shared_ptr<const ShareSessionContext> fromJson(const Json &json);
};
using ShareSessionContextPtr = std::shared_ptr<const ShareSessionContext>;

struct SharedQueueItem {
    QString trackInstanceId;
    QString catalogId;
    std::optional<QString> isrc;
    std::optional<QString> name;
    std::optional<QString> artistName;
    std::optional<qint64> durationMs;
    std::optional<Json> metadata;

    [[nodiscard]] static SharedQueueItem fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct PlaybackSnapshot {
    QString sessionId;
    qint64 generation = 0;
    qint64 revision = 0;
    qint64 queueRevision = 0;
    std::optional<QString> currentTrackInstanceId;
    QString playerState = QStringLiteral("stopped");
    qint64 positionMs = 0;
    double playbackRate = 1.0;
    qint64 positionAtServerTimeMs = 0;
    std::optional<QString> repeatMode;
    bool shuffle = false;
    std::optional<QString> sourceCommandId;
    std::optional<qint64> authorRating;
    std::optional<QString> queueName;
    std::optional<QString> stationId;
    std::optional<QString> stationTitle;
    std::optional<qint64> stationSearchSkippedCount;
    bool stationSearchPaused = false;
    std::optional<std::vector<SharedQueueItem>> queue;
    qint64 queueOffset = 0;
    std::optional<qint64> queueTotal;

    [[nodiscard]] bool hasAuthoritativePlayback() const;
    [[nodiscard]] bool hasCompleteQueue() const;
    [[nodiscard]] bool isStationPlayback() const;
    [[nodiscard]] bool isSearchingStationSong() const;

    // No queue given: keeps queue, offset and total. A queue given: that
    // queue, complete (offset 0, no total).
    [[nodiscard]] PlaybackSnapshot
    copyWith(std::optional<std::vector<SharedQueueItem>> newQueue = std::nullopt) const;
    [[nodiscard]] PlaybackSnapshot withQueue(std::optional<std::vector<SharedQueueItem>> newQueue,
                                             qint64 offset = 0,
                                             std::optional<qint64> count = std::nullopt) const;
    [[nodiscard]] PlaybackSnapshot withQueueOf(const PlaybackSnapshot &other) const;

    [[nodiscard]] static PlaybackSnapshot fromJson(const Json &json);
    [[nodiscard]] Json toJson(bool includeQueue = true) const;
};
using PlaybackSnapshotPtr = std::shared_ptr<const PlaybackSnapshot>;

struct PlaybackCommand {
    QString connectionId;
    QString commandId;
    qint64 generation = 0;
    qint64 baseRevision = 0;
    qint64 queueRevision = 0;
    // None when the sender named no type this app knows: such a command is
    // never carried out (a guess would pause playback for everyone).
    std::optional<SharedPlaybackCommandType> type;
    std::optional<QString> expectedTrackInstanceId;
    std::optional<QString> targetTrackInstanceId;
    Json payload = Json::object();

    [[nodiscard]] bool isDislikeForward() const;
    [[nodiscard]] bool matchesDislikedSong(const std::optional<QString> &catalogId,
                                           const std::optional<QString> &isrc) const;
    [[nodiscard]] static bool matchesSongIdentity(const std::optional<QString> &actualCatalogId,
                                                  const std::optional<QString> &expectedCatalogId,
                                                  const std::optional<QString> &expectedIsrc,
                                                  const std::optional<QString> &actualIsrc);

    [[nodiscard]] static PlaybackCommand fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct PendingPlaybackCommand {
    QString commandId;
    qint64 commandSequence = 0;
    PlaybackCommand command;
    QDateTime expiresAtUtc;

    [[nodiscard]] static PendingPlaybackCommand fromJson(const Json &json);
};

// A command's outcome as the backend reports it; a status this app does not
// know reads as `Unknown`.
template <SharedPlaybackCommandStatus Unknown>
struct SharedCommandOutcome {
    QString commandId;
    qint64 commandSequence = 0;
    SharedPlaybackCommandStatus status = Unknown;
    QDateTime expiresAtUtc;
    std::optional<QString> errorCode;

    [[nodiscard]] static SharedCommandOutcome fromJson(const Json &json);
};

// The answer to a submitted command; an unknown status is still pending.
using SubmitPlaybackCommandResult = SharedCommandOutcome<SharedPlaybackCommandStatus::pending>;
// One command outcome beside a snapshot; an unknown status counts as rejected.
using ShareCommandStatus = SharedCommandOutcome<SharedPlaybackCommandStatus::rejected>;

struct NativeApplyAck {
    QString commandId;
    qint64 generation = 0;
    qint64 queueRevision = 0;
    std::optional<QString> actualTrackInstanceId;
    QString playerState;
    qint64 positionMs = 0;
    qint64 readyQueueCount = 0;
    std::optional<QString> errorCode;

    [[nodiscard]] Json toJson() const;
};

struct SharedQueueWindow {
    qint64 queueRevision = 0;
    qint64 offset = 0;
    qint64 count = 0;
};

struct ShareSnapshotResponse {
    PlaybackSnapshotPtr snapshot;
    SharedPlaybackSessionStatus status = SharedPlaybackSessionStatus::waitingForHost;
    bool requiresHostObservation = false;
    std::vector<ShareCommandStatus> commands;
    std::optional<SharedQueueWindow> queueWindow;
    qint64 queueOpsVersion = 0;

    [[nodiscard]] static ShareSnapshotResponse fromJson(const Json &json);
};

// One page of a queue revision.
struct SharedQueuePage {
    qint64 queueRevision = 0;
    qint64 offset = 0;
    qint64 count = 0;
    std::vector<SharedQueueItem> items;

    [[nodiscard]] static SharedQueuePage fromJson(const Json &json);
};

struct PublicShareHistoryItem {
    QString id;
    QString catalogId;
    std::optional<QString> isrc;
    std::optional<QString> name;
    std::optional<QString> artistName;
    std::optional<QString> artworkUrl;
    std::optional<qint64> authorRating;
    bool isCurrent = false;

    [[nodiscard]] static PublicShareHistoryItem fromJson(const Json &json);
};

struct PublicShareView {
    QString name;
    std::vector<PublicShareHistoryItem> history;

    [[nodiscard]] static PublicShareView fromJson(const Json &json);
};

} // namespace lirva::app::shared_playback
