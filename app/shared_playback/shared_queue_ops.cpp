/*
 * Describes a change of the shared queue as a short list of inserts, removes, moves and replaces,
 * and turns such a list back into a queue. planSharedQueueOps() goes from two whole queues to a
 * change: QueueDiff finds the operations, size limits are applied, and QueueOpsSlots replays them
 * on the base to get the queue to commit. applyTo() runs the same replay over a queue that may be
 * partly loaded. Operations apply in sequence, so an index refers to the list as the earlier
 * operations left it, and a change that fails at one step is dropped whole.
 */
#include "app/shared_playback/shared_queue_ops.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace lirva::app::shared_playback {

namespace {

// fromJson() finds a type by trying this list against valueName(), so a type missing here is not
// readable. valueName() indexes its names by the enumerator's value, which ties their order to the
// enum's.
constexpr std::array kQueueOpTypes{SharedQueueOpType::insert, SharedQueueOpType::remove,
                                   SharedQueueOpType::move, SharedQueueOpType::replace};

// A JSON number truncated toward zero; none for anything else or a number
// no 64-bit integer holds.
std::optional<qint64> queueOpsNumber(const Json &value) {
    if (value.is_number_integer()) {
        // An unsigned value above the signed maximum would change its value in the conversion
        // below, so it is refused.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound lies under 2^63, about 9.22e18, so the cast is defined; -2.7 gives -2.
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
    // A position not loaded cannot contradict an id, so it accepts one unless a loaded position
    // already has that id. `position` must be within the list.
    [[nodiscard]] bool holds(qint64 position, const QString &id) const {
        const SharedQueueItem *cell = cells[std::size_t(position)];
        return cell != nullptr ? cell->trackInstanceId == id : !loaded.contains(id);
    }

    bool remove(qint64 index, const std::vector<QString> &ids) {
        const qint64 n = qint64(ids.size());
        // Written as a subtraction so that a huge index cannot overflow: with 5 cells and 2 ids,
        // index 3 passes and 4 does not.
        if (n == 0 || index < 0 || index > length() - n) {
            return false;
        }
        // The ids are all checked before the first change, so a refused remove leaves the list as
        // it was.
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
        // An id may stand in the queue once: it is checked against the loaded positions and
        // against the items of the same insert.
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
        // The cells point into `items`, so the change set must outlive the working list.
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
        // `to` counts in the list without the moved item: in a b c d, moving a from 0 to 2 first
        // leaves b c d and then gives b c a d. The last valid place is thus length() - 1.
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
        // A failed operation leaves the earlier ones applied, so a caller drops the working list
        // on false.
        for (const SharedQueueOp &op : change.ops) {
            bool done = false;
            switch (op.op) {
            case SharedQueueOpType::insert:
                // A field that does not belong to the operation makes it fail, rather than being
                // ignored.
                done = op.ids.empty() && !op.to && insert(op.index, op.items);
                break;
            case SharedQueueOpType::remove:
                done = op.items.empty() && !op.to && remove(op.index, op.ids);
                break;
            case SharedQueueOpType::move:
                done = op.items.empty() && move(op.index, op.ids, op.to);
                break;
            case SharedQueueOpType::replace:
                // Removing first lets the new items reuse ids that this very operation takes out.
                done = !op.to && remove(op.index, op.ids) && insert(op.index, op.items);
                break;
            }
            if (!done) {
                return false;
            }
        }
        // `count` is the length the change declares; a base of another length is caught here even
        // if the operations themselves fitted.
        return length() == change.count;
    }
};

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
        // Entries that are not strings are skipped; replay() then judges what is left.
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
        // A `to` that is no number reads like an absent one, which makes a move fail in replay().
        op.to = queueOpsNumber(*to);
    }
    return op;
}

Json SharedQueueOp::toJson() const {
    Json json = Json::object();
    json["op"] = valueName(op).toStdString();
    json["index"] = index;
    // Empty lists and an absent `to` are left out, which fromJson() reads back as the same
    // operation.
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
    // Holds pointers into `cells` and into this change's items; both stay unchanged until the copy
    // at the end. The revisions are not compared here, so matching them to the queue is up to the
    // caller.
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
    // Revisions are counted on ("base + 1"): one past what a server number
    // may be is malformed, like a missing one.
    const auto outOfRange = [](qint64 value) {
        return value > decode::kServerNumberLimit || value < -decode::kServerNumberLimit;
    };
    if (outOfRange(*base) || outOfRange(*revision)) {
        return std::nullopt;
    }
    SharedQueueOps result{*base, *revision, *count, {}};
    result.ops.reserve(list->size());
    // One unreadable operation rejects the change, as the indexes of those after it depend on it.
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

// The longest strictly increasing run of `positions`, by binary search over
// the run's tails; the chain through the last tail wins among equally long
// runs. Marks the run's values in `inRun` (indexed by value); returns its
// length.
std::size_t longestIncreasingRun(const std::vector<qint64> &positions, std::vector<char> &inRun) {
    // tails[s] is the index into `positions` of the smallest value that ends a run of s + 1
    // values, so the values there increase and can be searched. For 2 0 1 3 the tails end as the
    // indexes 1 2 3, and the chain back from 3 marks the values 3, 1 and 0.
    std::vector<qint64> tails;
    std::vector<qint64> previous(positions.size(), -1);
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const qint64 v = positions[k];
        const auto at = std::lower_bound(tails.begin(), tails.end(), v,
                                         [&positions](qint64 tail, qint64 value) {
                                             return positions[std::size_t(tail)] < value;
                                         });
        const std::size_t slot = std::size_t(at - tails.begin());
        if (slot > 0) {
            // The link is fixed now, since a later value may replace that tail.
            previous[k] = tails[slot - 1];
        }
        if (at == tails.end()) {
            tails.push_back(qint64(k));
        } else {
            *at = qint64(k);
        }
    }
    std::size_t length = 0;
    for (qint64 k = tails.empty() ? -1 : tails.back(); k >= 0; k = previous[std::size_t(k)]) {
        inRun[std::size_t(positions[std::size_t(k)])] = 1;
        ++length;
    }
    return length;
}

} // namespace

namespace {

// The target of a diff as pointers into the caller's items, so that a
// rotated target costs no copies of the items themselves.
using QueueTargetView = std::vector<const SharedQueueItem *>;

// The pointers are into `queue`, which must outlive the view and not be resized meanwhile.
QueueTargetView queueView(const std::vector<SharedQueueItem> &queue) {
    QueueTargetView view;
    view.reserve(queue.size());
    for (const SharedQueueItem &item : queue) {
        view.push_back(&item);
    }
    return view;
}

std::vector<SharedQueueItem> queueViewItems(const QueueTargetView &view, qint64 from, qint64 to) {
    std::vector<SharedQueueItem> items;
    items.reserve(std::size_t(to - from));
    for (qint64 k = from; k < to; ++k) {
        items.push_back(*view[std::size_t(k)]);
    }
    return items;
}

// One diff of a base queue against a target, in steps: the common head and
// tail are left alone; the middle between them becomes removes (back to
// front), moves of the kept ids outside their longest increasing run, then
// inserts, and the result is checked against the target.
class QueueDiff {
public:
    // Keeps references to both lists, and run() adds to the members, so an object serves one run.
    QueueDiff(const std::vector<SharedQueueItem> &base, const QueueTargetView &target)
        : m_base(base)
        , m_target(target)
        , m_baseLength(qint64(base.size()))
        , m_targetLength(qint64(target.size())) {}

    std::optional<std::vector<SharedQueueOp>> run() {
        trimCommonEnds();
        // Equal id lists give an empty list of operations, which is not the failure that none
        // stands for.
        if (m_oldEnd == m_i && m_newEnd == m_i) {
            return m_ops;
        }
        // This single operation needs no moves, so neither the limit nor the final check is
        // applied to it.
        if (!mapMiddle()) {
            m_ops.push_back(wholeMiddleOp());
            return m_ops;
        }
        const int removes = appendRemoves();
        if (!planKept(removes)) {
            return std::nullopt;
        }
        workAfterRemoves();
        appendMoves();
        appendInserts();
        if (!matchesTarget()) {
            return std::nullopt;
        }
        return m_ops;
    }

private:
    [[nodiscard]] const QString &targetId(qint64 k) const {
        return m_target[std::size_t(k)]->trackInstanceId;
    }
    [[nodiscard]] const QString &baseId(qint64 k) const {
        return m_base[std::size_t(k)].trackInstanceId;
    }
    [[nodiscard]] bool survives(qint64 m) const { return m_movedTo[std::size_t(m - m_i)] >= 0; }

    // The middle starts at m_i and ends at m_oldEnd in the base, m_newEnd in
    // the target.
    void trimCommonEnds() {
        // Only ids are compared, here and below, so an item whose other fields differ under the
        // same id is not seen as changed. Example carried through the steps: base a b c d e,
        // target a d b x e. The common head is a, so m_i = 1; the common tail is e, so both
        // middles end at 4: b c d against d b x.
        while (m_i < m_baseLength && m_i < m_targetLength && baseId(m_i) == targetId(m_i)) {
            ++m_i;
        }
        qint64 j = 0;
        // Bounded by what the head left over, so the tail cannot overlap it.
        while (j < m_baseLength - m_i && j < m_targetLength - m_i &&
               baseId(m_baseLength - 1 - j) == targetId(m_targetLength - 1 - j)) {
            ++j;
        }
        m_oldEnd = m_baseLength - j;
        m_newEnd = m_targetLength - j;
    }

    // Per position of the old middle: its position in the new middle, or -1
    // for an id that goes. False when no id of the old middle stays.
    bool mapMiddle() {
        m_newPosition.reserve(m_newEnd - m_i);
        for (qint64 m = m_i; m < m_newEnd; ++m) {
            m_newPosition.insert(targetId(m), m - m_i);
        }
        // In the example d, b and x are at 0, 1 and 2 of the new middle, so b c d maps to 1, -1,
        // 0.
        m_movedTo.assign(std::size_t(m_oldEnd - m_i), -1);
        bool anySurvives = false;
        for (qint64 m = m_i; m < m_oldEnd; ++m) {
            const auto found = m_newPosition.constFind(baseId(m));
            if (found != m_newPosition.constEnd()) {
                m_movedTo[std::size_t(m - m_i)] = *found;
                anySurvives = true;
            }
        }
        return anySurvives;
    }

    [[nodiscard]] std::vector<QString> oldMiddleIds() const {
        std::vector<QString> ids;
        ids.reserve(std::size_t(m_oldEnd - m_i));
        for (qint64 m = m_i; m < m_oldEnd; ++m) {
            ids.push_back(baseId(m));
        }
        return ids;
    }

    // Nothing of the old middle stays: one insert, remove or replace.
    [[nodiscard]] SharedQueueOp wholeMiddleOp() const {
        SharedQueueOp op;
        op.index = m_i;
        if (m_oldEnd == m_i) {
            op.op = SharedQueueOpType::insert;
            op.items = queueViewItems(m_target, m_i, m_newEnd);
        } else if (m_newEnd == m_i) {
            op.op = SharedQueueOpType::remove;
            op.ids = oldMiddleIds();
        } else {
            op.op = SharedQueueOpType::replace;
            op.ids = oldMiddleIds();
            op.items = queueViewItems(m_target, m_i, m_newEnd);
        }
        return op;
    }

    // Removes, back to front: positions below a removed run do not shift,
    // so the base's own positions are those of the list being changed.
    int appendRemoves() {
        int removes = 0;
        // In the example c is the one id that goes, at index 2. Neighbouring ids that go share one
        // remove, listed front to back as remove() compares them.
        for (qint64 m = m_oldEnd - 1; m >= m_i;) {
            if (m_newPosition.contains(baseId(m))) {
                --m;
                continue;
            }
            qint64 first = m;
            while (first - 1 >= m_i && !m_newPosition.contains(baseId(first - 1))) {
                --first;
            }
            SharedQueueOp op;
            op.op = SharedQueueOpType::remove;
            op.index = first;
            op.ids.reserve(std::size_t(m + 1 - first));
            for (qint64 k = first; k <= m; ++k) {
                op.ids.push_back(baseId(k));
            }
            m_ops.push_back(std::move(op));
            ++removes;
            m = first - 1;
        }
        return removes;
    }

    // Per position of the new middle: whether its id was in the old middle,
    // and whether it stays where it is (the longest increasing run). False
    // when the moves and removes would pass the limit.
    bool planKept(int removes) {
        // Kept ids in base order, as new positions; those that already increase need no move. The
        // example gives 1 0: the run found is 0 alone, so d stays and b moves.
        std::vector<qint64> keptPositions;
        keptPositions.reserve(std::size_t(m_oldEnd - m_i));
        m_fromOld.assign(std::size_t(m_newEnd - m_i), 0);
        for (qint64 m = m_i; m < m_oldEnd; ++m) {
            if (survives(m)) {
                const qint64 to = m_movedTo[std::size_t(m - m_i)];
                keptPositions.push_back(to);
                m_fromOld[std::size_t(to)] = 1;
            }
        }
        m_stay.assign(std::size_t(m_newEnd - m_i), 0);
        const std::size_t runLength = longestIncreasingRun(keptPositions, m_stay);
        // Each kept id outside the run costs at most one move. Checking before the moves are made
        // bounds their number, and with it the linear searches in appendMoves(); inserts are
        // counted later, in matchesTarget().
        return qint64(keptPositions.size()) - qint64(runLength) + removes <= kSharedQueueOpsLimit;
    }

    // The list as the removes leave it.
    void workAfterRemoves() {
        m_work.reserve(std::size_t(std::max(m_baseLength, m_targetLength)));
        // The head and tail are included, so that positions in m_work are indexes of the whole
        // queue. The example gives a b d e.
        for (qint64 m = 0; m < m_baseLength; ++m) {
            if (m < m_i || m >= m_oldEnd || survives(m)) {
                m_work.push_back(baseId(m));
            }
        }
    }

    // Moves: each kept id outside the run goes right after its predecessor.
    void appendMoves() {
        std::optional<QString> previous;
        // Goes along the new middle, so the kept ids before the current one are already in order.
        // New ids are passed over without becoming `previous`, as they are not in m_work yet.
        for (qint64 m = m_i; m < m_newEnd; ++m) {
            const QString &id = targetId(m);
            if (m_fromOld[std::size_t(m - m_i)] == 0) {
                continue;
            }
            if (m_stay[std::size_t(m - m_i)] == 0) {
                const qint64 from = positionIn(m_work, id);
                // Taken out before the new place is looked up, as the replay's move counts `to`
                // without the item. In the example b leaves index 1, a d e remains, and b goes
                // after d, to 2.
                m_work.erase(m_work.begin() + from);
                const qint64 to = previous ? positionIn(m_work, *previous) + 1 : m_i;
                m_work.insert(m_work.begin() + to, id);
                if (from != to) {
                    SharedQueueOp op;
                    op.op = SharedQueueOpType::move;
                    op.index = from;
                    op.ids = {id};
                    op.to = to;
                    m_ops.push_back(std::move(op));
                }
            }
            previous = id;
        }
    }

    // Inserts: each run of new ids at its place in the new middle.
    void appendInserts() {
        // Front to back: what precedes m in the target is in place by then, so the target position
        // serves as the index. In the example x goes in at 3, which gives a d b x e.
        for (qint64 m = m_i; m < m_newEnd;) {
            if (m_fromOld[std::size_t(m - m_i)] != 0) {
                ++m;
                continue;
            }
            qint64 end = m;
            while (end < m_newEnd && m_fromOld[std::size_t(end - m_i)] == 0) {
                ++end;
            }
            SharedQueueOp op;
            op.op = SharedQueueOpType::insert;
            op.index = m;
            op.items = queueViewItems(m_target, m, end);
            std::vector<QString> added;
            added.reserve(std::size_t(end - m));
            for (qint64 k = m; k < end; ++k) {
                added.push_back(targetId(k));
            }
            m_work.insert(m_work.begin() + m, added.begin(), added.end());
            m_ops.push_back(std::move(op));
            m = end;
        }
    }

    [[nodiscard]] bool matchesTarget() const {
        // Inserts may still push the count past the limit. The ids are then compared one by one,
        // so that operations which do not lead to the target are not returned.
        if (qint64(m_ops.size()) > kSharedQueueOpsLimit ||
            qint64(m_work.size()) != m_targetLength) {
            return false;
        }
        for (qint64 m = 0; m < m_targetLength; ++m) {
            if (m_work[std::size_t(m)] != targetId(m)) {
                return false;
            }
        }
        return true;
    }

    // Both lists belong to the caller and must outlive this object.
    const std::vector<SharedQueueItem> &m_base;
    const QueueTargetView &m_target;
    const qint64 m_baseLength;
    const qint64 m_targetLength;
    qint64 m_i = 0;
    qint64 m_oldEnd = 0;
    qint64 m_newEnd = 0;
    QHash<QString, qint64> m_newPosition;
    // m_movedTo is indexed from m_i along the old middle, m_fromOld and m_stay from m_i along the
    // new one.
    std::vector<qint64> m_movedTo;
    std::vector<char> m_fromOld;
    std::vector<char> m_stay;
    std::vector<QString> m_work;
    std::vector<SharedQueueOp> m_ops;
};

std::optional<std::vector<SharedQueueOp>> diffQueueView(const std::vector<SharedQueueItem> &base,
                                                        const QueueTargetView &target) {
    return QueueDiff(base, target).run();
}

} // namespace

std::optional<std::vector<SharedQueueOp>>
diffSharedQueue(const std::vector<SharedQueueItem> &base,
                const std::vector<SharedQueueItem> &target) {
    return diffQueueView(base, queueView(target));
}

namespace {

std::optional<SharedQueuePlan> planQueueOnce(const std::vector<SharedQueueItem> &base,
                                             qint64 baseQueueRevision,
                                             const QueueTargetView &target) {
    // The next revision must stay within the limit that fromJson() accepts.
    if (baseQueueRevision >= decode::kServerNumberLimit) {
        return std::nullopt;
    }
    std::optional<std::vector<SharedQueueOp>> ops = diffQueueView(base, target);
    if (!ops || ops->empty()) {
        return std::nullopt;
    }
    SharedQueueOps change{baseQueueRevision, baseQueueRevision + 1, qint64(target.size()),
                          std::move(*ops)};
    // Gives up when inserted items are more than half of the target: with 10 items, 5 inserted
    // ones pass and 6 do not.
    if (qint64(target.size()) < 2 * change.insertedCount()) {
        return std::nullopt;
    }
    // Measured on the compact JSON text, in bytes.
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
    // Kept ids carry the base's items and inserted ids the target's. The copy is done before
    // `change` is moved away, as cells point into its operations.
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
    // Unique ids are a precondition of the diff, which maps an id to one position, and of the
    // replay, which tracks loaded ids in a set.
    if (base.empty() || target.empty() || baseQueueRevision <= 0 || !sharedQueueIdsUnique(base) ||
        !sharedQueueIdsUnique(target)) {
        return std::nullopt;
    }
    const QueueTargetView view = queueView(target);
    if (std::optional<SharedQueuePlan> plan = planQueueOnce(base, baseQueueRevision, view)) {
        return plan;
    }
    // Second try: the target is rotated to begin with the first base item it still contains. Base
    // a b c and target c x a b give the rotated a b c x, a single insert at 3. The plan's queue
    // then has the rotated order, so a caller must take the queue from the plan and not its own
    // target.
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
        // A rotation by 0 is the target that has just been tried. Equal queues end here too.
        if (*found == 0) {
            return std::nullopt;
        }
        QueueTargetView rotated(view.begin() + *found, view.end());
        rotated.insert(rotated.end(), view.begin(), view.begin() + *found);
        // The first kept item decides; later ones are not tried as starting points.
        return planQueueOnce(base, baseQueueRevision, rotated);
    }
    return std::nullopt;
}

} // namespace lirva::app::shared_playback
