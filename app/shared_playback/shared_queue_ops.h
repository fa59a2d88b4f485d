#pragma once

#include "app/shared_playback/shared_playback_models.h"

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

// A shared queue can be long; the host commits a change of it as a short
// change set (insert, remove, move, replace) that turns queue revision n into
// n + 1, and every participant replays it on its copy, even a partly loaded
// one. Items are told apart only by their trackInstanceId. Pure functions.
namespace lirva::app::shared_playback {

enum class SharedQueueOpType {
    insert,
    remove,
    move,
    replace
};
// "insert"; the text form "SharedQueueOpType.insert".
[[nodiscard]] QString valueName(SharedQueueOpType value);
[[nodiscard]] QString enumText(SharedQueueOpType value);

struct SharedQueueOp {
    SharedQueueOpType op = SharedQueueOpType::insert;
    qint64 index = 0;
    std::vector<QString> ids;
    std::vector<SharedQueueItem> items;
    std::optional<qint64> to;

    // None unless a map naming a type with a numeric index.
    [[nodiscard]] static std::optional<SharedQueueOp> fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// One position of a participant's copy of the queue: an item, or empty for
// a position not loaded yet.
using SharedQueueSlot = std::optional<SharedQueueItem>;

struct SharedQueueOps {
    qint64 baseQueueRevision = 0;
    qint64 queueRevision = 0;
    // The queue's length after the change set.
    qint64 count = 0;
    std::vector<SharedQueueOp> ops;

    // The number of items the operations carry.
    [[nodiscard]] qint64 insertedCount() const;
    // The slots after the change set, or none when it does not apply. An
    // empty slot stands for any id that no loaded slot holds.
    [[nodiscard]] std::optional<std::vector<SharedQueueSlot>>
    applyTo(const std::vector<SharedQueueSlot> &cells) const;

    // None unless every operation reads and the three numbers are there.
    [[nodiscard]] static std::optional<SharedQueueOps> fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// What a change set may cost before the whole queue is cheaper.
inline constexpr int kSharedQueueOpsLimit = 64;
inline constexpr qint64 kSharedQueueOpsMaxBytes = 65'536;

// The operations that turn `base` into `target` (both with unique ids):
// empty for equal queues, none when a change set is not worth it.
[[nodiscard]] std::optional<std::vector<SharedQueueOp>>
diffSharedQueue(const std::vector<SharedQueueItem> &base,
                const std::vector<SharedQueueItem> &target);

struct SharedQueuePlan {
    SharedQueueOps ops;
    // What replaying the change set on the base gives: the queue to commit.
    std::shared_ptr<const std::vector<SharedQueueItem>> queue;
};

// A change set within every limit, or none: the queue then goes whole. When
// the plain diff is too large, the target is tried once rotated to start at
// the first base item it keeps.
[[nodiscard]] std::optional<SharedQueuePlan>
planSharedQueueOps(const std::vector<SharedQueueItem> &base, qint64 baseQueueRevision,
                   const std::vector<SharedQueueItem> &target);

// True when no trackInstanceId occurs twice.
[[nodiscard]] bool sharedQueueIdsUnique(const std::vector<SharedQueueItem> &queue);

} // namespace lirva::app::shared_playback
