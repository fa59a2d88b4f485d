#include "app/shared_playback/shared_queue_ops.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace lirva::app::shared_playback {

namespace {

constexpr std::array kQueueOpTypes{SharedQueueOpType::insert, SharedQueueOpType::remove,
                                   SharedQueueOpType::move, SharedQueueOpType::replace};

// A JSON number truncated toward zero; none for anything else or a number
// no 64-bit integer holds.
std::optional<qint64> queueOpsNumber(const Json &value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::fabs(number) > 9.0e18) {
            return std::nullopt;
        }
        return static_cast<qint64>(std::trunc(number));
    }
    return std::nullopt;
}

std::optional<qint64> queueOpsMember(const Json &object, const char *key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return std::nullopt;
    }
    return queueOpsNumber(*found);
}

// The working list of a replay: one pointer per position (null for a
// position not loaded) to an item of the original list or of the change set,
// plus the ids the loaded positions hold. Items are copied once, at the end.
struct QueueOpsSlots {
    std::vector<const SharedQueueItem *> cells;
    QSet<QString> loaded;

    [[nodiscard]] qint64 length() const { return qint64(cells.size()); }
    [[nodiscard]] bool holds(qint64 position, const QString &id) const {
        const SharedQueueItem *cell = cells[std::size_t(position)];
        return cell != nullptr ? cell->trackInstanceId == id : !loaded.contains(id);
    }

    bool remove(qint64 index, const std::vector<QString> &ids) {
        const qint64 n = qint64(ids.size());
        if (n == 0 || index < 0 || index > length() - n) {
            return false;
        }
        for (qint64 k = 0; k < n; ++k) {
            if (!holds(index + k, ids[std::size_t(k)])) {
                return false;
            }
        }
        for (const QString &id : ids) {
            loaded.remove(id);
        }
        cells.erase(cells.begin() + index, cells.begin() + index + n);
        return true;
    }

    bool insert(qint64 index, const std::vector<SharedQueueItem> &items) {
        if (items.empty() || index < 0 || index > length()) {
            return false;
        }
        QSet<QString> incoming;
        for (const SharedQueueItem &item : items) {
            if (item.trackInstanceId.isEmpty() || loaded.contains(item.trackInstanceId) ||
                incoming.contains(item.trackInstanceId)) {
                return false;
            }
            incoming.insert(item.trackInstanceId);
        }
        loaded.unite(incoming);
        std::vector<const SharedQueueItem *> added;
        added.reserve(items.size());
        for (const SharedQueueItem &item : items) {
            added.push_back(&item);
        }
        cells.insert(cells.begin() + index, added.begin(), added.end());
        return true;
    }

    bool move(qint64 index, const std::vector<QString> &ids, std::optional<qint64> to) {
        if (ids.size() != 1 || !to || index < 0 || index >= length() || !holds(index, ids[0])) {
            return false;
        }
        if (*to < 0 || *to > length() - 1) {
            return false;
        }
        const SharedQueueItem *taken = cells[std::size_t(index)];
        cells.erase(cells.begin() + index);
        cells.insert(cells.begin() + *to, taken);
        return true;
    }

    // Replays `change` in place; false when it does not apply.
    bool replay(const SharedQueueOps &change) {
        if (change.ops.empty()) {
            return false;
        }
        for (const SharedQueueOp &op : change.ops) {
            bool done = false;
            switch (op.op) {
            case SharedQueueOpType::insert:
                done = op.ids.empty() && !op.to && insert(op.index, op.items);
                break;
            case SharedQueueOpType::remove:
                done = op.items.empty() && !op.to && remove(op.index, op.ids);
                break;
            case SharedQueueOpType::move:
                done = op.items.empty() && move(op.index, op.ids, op.to);
                break;
            case SharedQueueOpType::replace:
                done = !op.to && remove(op.index, op.ids) && insert(op.index, op.items);
                break;
            }
            if (!done) {
                return false;
            }
        }
        return length() == change.count;
    }
};

// The ids of a list, in order.
std::vector<QString> queueIds(const std::vector<SharedQueueItem> &queue) {
    std::vector<QString> ids;
    ids.reserve(queue.size());
    for (const SharedQueueItem &item : queue) {
        ids.push_back(item.trackInstanceId);
    }
    return ids;
}

qint64 positionIn(const std::vector<QString> &ids, const QString &id) {
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : qint64(found - ids.begin());
}

} // namespace

QString valueName(SharedQueueOpType value) {
    static const std::array names{QStringLiteral("insert"), QStringLiteral("remove"),
                                  QStringLiteral("move"), QStringLiteral("replace")};
    return names[std::size_t(value)];
}

QString enumText(SharedQueueOpType value) {
    return QStringLiteral("SharedQueueOpType.") + valueName(value);
}

std::optional<SharedQueueOp> SharedQueueOp::fromJson(const Json &json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto name = json.find("op");
    if (name == json.end() || !name->is_string()) {
        return std::nullopt;
    }
    const QString text = QString::fromStdString(name->get<std::string>());
    SharedQueueOp op;
    bool named = false;
    for (const SharedQueueOpType type : kQueueOpTypes) {
        if (valueName(type) == text) {
            op.op = type;
            named = true;
        }
    }
    const std::optional<qint64> index = queueOpsMember(json, "index");
    if (!named || !index) {
        return std::nullopt;
    }
    op.index = *index;
    const auto ids = json.find("ids");
    if (ids != json.end() && ids->is_array()) {
        for (const Json &entry : *ids) {
            if (entry.is_string()) {
                op.ids.push_back(QString::fromStdString(entry.get<std::string>()));
            }
        }
    }
    const auto items = json.find("items");
    if (items != json.end() && items->is_array()) {
        for (const Json &entry : *items) {
            if (entry.is_object()) {
                // An item with a member of the wrong kind makes the whole
                // change set unreadable rather than half applied.
                try {
                    op.items.push_back(SharedQueueItem::fromJson(entry));
                } catch (const SharedPlaybackTypeError &) {
                    return std::nullopt;
                }
            }
        }
    }
    const auto to = json.find("to");
    if (to != json.end()) {
        op.to = queueOpsNumber(*to);
    }
    return op;
}

Json SharedQueueOp::toJson() const {
    Json json = Json::object();
    json["op"] = valueName(op).toStdString();
    json["index"] = index;
    if (!ids.empty()) {
        Json list = Json::array();
        for (const QString &id : ids) {
            list.push_back(id.toStdString());
        }
        json["ids"] = std::move(list);
    }
    if (!items.empty()) {
        Json list = Json::array();
        for (const SharedQueueItem &item : items) {
            list.push_back(item.toJson());
        }
        json["items"] = std::move(list);
    }
    if (to) {
        json["to"] = *to;
    }
    return json;
}

qint64 SharedQueueOps::insertedCount() const {
    qint64 total = 0;
    for (const SharedQueueOp &op : ops) {
        total += qint64(op.items.size());
    }
    return total;
}

std::optional<std::vector<SharedQueueSlot>>
SharedQueueOps::applyTo(const std::vector<SharedQueueSlot> &cells) const {
    QueueOpsSlots work;
    work.cells.reserve(cells.size());
    work.loaded.reserve(qsizetype(cells.size()));
    for (const SharedQueueSlot &slot : cells) {
        work.cells.push_back(slot ? &*slot : nullptr);
        if (slot) {
            work.loaded.insert(slot->trackInstanceId);
        }
    }
    if (!work.replay(*this)) {
        return std::nullopt;
    }
    std::vector<SharedQueueSlot> result;
    result.reserve(work.cells.size());
    for (const SharedQueueItem *cell : work.cells) {
        result.push_back(cell != nullptr ? SharedQueueSlot(*cell) : SharedQueueSlot());
    }
    return result;
}

std::optional<SharedQueueOps> SharedQueueOps::fromJson(const Json &json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto list = json.find("ops");
    if (list == json.end() || !list->is_array() || list->empty()) {
        return std::nullopt;
    }
    const std::optional<qint64> base = queueOpsMember(json, "baseQueueRevision");
    const std::optional<qint64> revision = queueOpsMember(json, "queueRevision");
    const std::optional<qint64> count = queueOpsMember(json, "count");
    if (!base || !revision || !count) {
        return std::nullopt;
    }
    SharedQueueOps result{*base, *revision, *count, {}};
    result.ops.reserve(list->size());
    for (const Json &entry : *list) {
        std::optional<SharedQueueOp> op = SharedQueueOp::fromJson(entry);
        if (!op) {
            return std::nullopt;
        }
        result.ops.push_back(std::move(*op));
    }
    return result;
}

Json SharedQueueOps::toJson() const {
    Json list = Json::array();
    for (const SharedQueueOp &op : ops) {
        list.push_back(op.toJson());
    }
    return Json{{"baseQueueRevision", baseQueueRevision},
                {"queueRevision", queueRevision},
                {"count", count},
                {"ops", std::move(list)}};
}

bool sharedQueueIdsUnique(const std::vector<SharedQueueItem> &queue) {
    QSet<QString> seen;
    seen.reserve(qsizetype(queue.size()));
    for (const SharedQueueItem &item : queue) {
        if (seen.contains(item.trackInstanceId)) {
            return false;
        }
        seen.insert(item.trackInstanceId);
    }
    return true;
}

namespace {

// The longest strictly increasing run of `positions` (one per id, in the
// ids' order), by binary search over the run's tails; the chain through the
// last tail wins among equally long runs.
QSet<QString> longestIncreasingRun(const std::vector<QString> &ids,
                                   const std::vector<qint64> &positions) {
    std::vector<qint64> tails;
    std::vector<qint64> previous(ids.size(), -1);
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const qint64 v = positions[k];
        const auto at = std::lower_bound(tails.begin(), tails.end(), v,
                                         [&positions](qint64 tail, qint64 value) {
                                             return positions[std::size_t(tail)] < value;
                                         });
        const std::size_t slot = std::size_t(at - tails.begin());
        if (slot > 0) {
            previous[k] = tails[slot - 1];
        }
        if (at == tails.end()) {
            tails.push_back(qint64(k));
        } else {
            *at = qint64(k);
        }
    }
    QSet<QString> run;
    for (qint64 k = tails.empty() ? -1 : tails.back(); k >= 0; k = previous[std::size_t(k)]) {
        run.insert(ids[std::size_t(k)]);
    }
    return run;
}

} // namespace

std::optional<std::vector<SharedQueueOp>>
diffSharedQueue(const std::vector<SharedQueueItem> &base,
                const std::vector<SharedQueueItem> &target) {
    const qint64 baseLength = qint64(base.size());
    const qint64 targetLength = qint64(target.size());
    qint64 i = 0;
    while (i < baseLength && i < targetLength &&
           base[std::size_t(i)].trackInstanceId == target[std::size_t(i)].trackInstanceId) {
        ++i;
    }
    qint64 j = 0;
    while (j < baseLength - i && j < targetLength - i &&
           base[std::size_t(baseLength - 1 - j)].trackInstanceId ==
               target[std::size_t(targetLength - 1 - j)].trackInstanceId) {
        ++j;
    }
    const qint64 oldEnd = baseLength - j;
    const qint64 newEnd = targetLength - j;
    std::vector<SharedQueueOp> ops;
    if (oldEnd == i && newEnd == i) {
        return ops;
    }
    QHash<QString, qint64> newPosition;
    newPosition.reserve(newEnd - i);
    for (qint64 m = i; m < newEnd; ++m) {
        newPosition.insert(target[std::size_t(m)].trackInstanceId, m - i);
    }
    QSet<QString> oldIds;
    oldIds.reserve(oldEnd - i);
    bool anySurvives = false;
    for (qint64 m = i; m < oldEnd; ++m) {
        const QString &id = base[std::size_t(m)].trackInstanceId;
        oldIds.insert(id);
        anySurvives = anySurvives || newPosition.contains(id);
    }

    const auto oldMiddleIds = [&base, i, oldEnd]() {
        std::vector<QString> ids;
        for (qint64 m = i; m < oldEnd; ++m) {
            ids.push_back(base[std::size_t(m)].trackInstanceId);
        }
        return ids;
    };
    const auto newMiddleItems = [&target, i, newEnd]() {
        return std::vector<SharedQueueItem>(target.begin() + i, target.begin() + newEnd);
    };
    if (!anySurvives) {
        SharedQueueOp op;
        op.index = i;
        if (oldEnd == i) {
            op.op = SharedQueueOpType::insert;
            op.items = newMiddleItems();
        } else if (newEnd == i) {
            op.op = SharedQueueOpType::remove;
            op.ids = oldMiddleIds();
        } else {
            op.op = SharedQueueOpType::replace;
            op.ids = oldMiddleIds();
            op.items = newMiddleItems();
        }
        ops.push_back(std::move(op));
        return ops;
    }

    std::vector<QString> work = queueIds(base);
    // Removes, back to front, so that the positions below stay valid.
    int removes = 0;
    for (qint64 m = oldEnd - 1; m >= i;) {
        if (newPosition.contains(work[std::size_t(m)])) {
            --m;
            continue;
        }
        qint64 first = m;
        while (first - 1 >= i && !newPosition.contains(work[std::size_t(first - 1)])) {
            --first;
        }
        SharedQueueOp op;
        op.op = SharedQueueOpType::remove;
        op.index = first;
        op.ids.assign(work.begin() + first, work.begin() + m + 1);
        work.erase(work.begin() + first, work.begin() + m + 1);
        ops.push_back(std::move(op));
        ++removes;
        m = first - 1;
    }

    std::vector<QString> kept;
    std::vector<qint64> keptPositions;
    for (qint64 m = i; m < oldEnd; ++m) {
        const QString &id = base[std::size_t(m)].trackInstanceId;
        const auto found = newPosition.constFind(id);
        if (found != newPosition.constEnd()) {
            kept.push_back(id);
            keptPositions.push_back(*found);
        }
    }
    const QSet<QString> stay = longestIncreasingRun(kept, keptPositions);
    if (qint64(kept.size()) - qint64(stay.size()) + removes > kSharedQueueOpsLimit) {
        return std::nullopt;
    }

    // Moves: each kept id outside the run goes right after its predecessor.
    std::optional<QString> previous;
    for (qint64 m = i; m < newEnd; ++m) {
        const QString &id = target[std::size_t(m)].trackInstanceId;
        if (!oldIds.contains(id)) {
            continue;
        }
        if (!stay.contains(id)) {
            const qint64 from = positionIn(work, id);
            work.erase(work.begin() + from);
            const qint64 to = previous ? positionIn(work, *previous) + 1 : i;
            work.insert(work.begin() + to, id);
            if (from != to) {
                SharedQueueOp op;
                op.op = SharedQueueOpType::move;
                op.index = from;
                op.ids = {id};
                op.to = to;
                ops.push_back(std::move(op));
            }
        }
        previous = id;
    }

    // Inserts: each run of new ids at its place in the new middle.
    for (qint64 m = i; m < newEnd;) {
        if (oldIds.contains(target[std::size_t(m)].trackInstanceId)) {
            ++m;
            continue;
        }
        qint64 end = m;
        while (end < newEnd && !oldIds.contains(target[std::size_t(end)].trackInstanceId)) {
            ++end;
        }
        SharedQueueOp op;
        op.op = SharedQueueOpType::insert;
        op.index = m;
        op.items.assign(target.begin() + m, target.begin() + end);
        for (qint64 k = m; k < end; ++k) {
            work.insert(work.begin() + k, target[std::size_t(k)].trackInstanceId);
        }
        ops.push_back(std::move(op));
        m = end;
    }

    if (qint64(ops.size()) > kSharedQueueOpsLimit || qint64(work.size()) != targetLength) {
        return std::nullopt;
    }
    for (qint64 m = 0; m < targetLength; ++m) {
        if (work[std::size_t(m)] != target[std::size_t(m)].trackInstanceId) {
            return std::nullopt;
        }
    }
    return ops;
}

namespace {

std::optional<SharedQueuePlan> planQueueOnce(const std::vector<SharedQueueItem> &base,
                                             qint64 baseQueueRevision,
                                             const std::vector<SharedQueueItem> &target) {
    std::optional<std::vector<SharedQueueOp>> ops = diffSharedQueue(base, target);
    if (!ops || ops->empty()) {
        return std::nullopt;
    }
    SharedQueueOps change{baseQueueRevision, baseQueueRevision + 1, qint64(target.size()),
                          std::move(*ops)};
    if (qint64(target.size()) < 2 * change.insertedCount()) {
        return std::nullopt;
    }
    if (qint64(change.toJson().dump().size()) > kSharedQueueOpsMaxBytes) {
        return std::nullopt;
    }
    // The base is complete: its replay is checked over pointers, and the
    // committed queue is copied once.
    QueueOpsSlots work;
    work.cells.reserve(base.size());
    work.loaded.reserve(qsizetype(base.size()));
    for (const SharedQueueItem &item : base) {
        work.cells.push_back(&item);
        work.loaded.insert(item.trackInstanceId);
    }
    if (!work.replay(change)) {
        return std::nullopt;
    }
    auto queue = std::make_shared<std::vector<SharedQueueItem>>();
    queue->reserve(work.cells.size());
    for (const SharedQueueItem *cell : work.cells) {
        queue->push_back(*cell);
    }
    return SharedQueuePlan{std::move(change), std::move(queue)};
}

} // namespace

std::optional<SharedQueuePlan> planSharedQueueOps(const std::vector<SharedQueueItem> &base,
                                                  qint64 baseQueueRevision,
                                                  const std::vector<SharedQueueItem> &target) {
    if (base.empty() || target.empty() || baseQueueRevision <= 0 || !sharedQueueIdsUnique(base) ||
        !sharedQueueIdsUnique(target)) {
        return std::nullopt;
    }
    if (std::optional<SharedQueuePlan> plan = planQueueOnce(base, baseQueueRevision, target)) {
        return plan;
    }
    QHash<QString, qint64> targetPosition;
    targetPosition.reserve(qsizetype(target.size()));
    for (std::size_t k = 0; k < target.size(); ++k) {
        targetPosition.insert(target[k].trackInstanceId, qint64(k));
    }
    for (const SharedQueueItem &item : base) {
        const auto found = targetPosition.constFind(item.trackInstanceId);
        if (found == targetPosition.constEnd()) {
            continue;
        }
        if (*found == 0) {
            return std::nullopt;
        }
        std::vector<SharedQueueItem> rotated(target.begin() + *found, target.end());
        rotated.insert(rotated.end(), target.begin(), target.begin() + *found);
        return planQueueOnce(base, baseQueueRevision, rotated);
    }
    return std::nullopt;
}

} // namespace lirva::app::shared_playback
