/*
 * Holds one revision of a queue as a vector of optional items, with a hash from id to position and
 * a count of filled slots beside it. Whatever changes the slots must keep the hash and the count
 * in step, because completeness is judged by the count alone. Pages arrive through merge,
 * nextMissing names the range to ask for next, and runAround hands out the stretch that is already
 * usable. A change set leaves this object as it is and yields a new one for the following
 * revision.
 */
#include "app/shared_playback/shared_queue_pages.h"

#include <algorithm>

namespace lirva::app::shared_playback {

SharedQueuePages::SharedQueuePages(qint64 queueRevision, QString sessionId)
    : m_sessionId(std::move(sessionId)), m_queueRevision(queueRevision) {}

std::shared_ptr<SharedQueuePages> SharedQueuePages::empty(qint64 count, qint64 queueRevision,
                                                          QString sessionId) {
    // The count comes from the backend: a wild one must not make this
    // computer allocate gigabytes of empty cells.
    if (count < 0 || count > kMaxCount) {
        return nullptr;
    }
    std::shared_ptr<SharedQueuePages> pages(
        new SharedQueuePages(queueRevision, std::move(sessionId)));
    // Nothing is indexed here because no slot holds an item. With a count of 0 the loaded count
    // already equals it, so the result is complete at once.
    pages->m_slots.resize(std::size_t(count));
    return pages;
}

std::shared_ptr<SharedQueuePages> SharedQueuePages::complete(Queue queue, qint64 queueRevision,
                                                             QString sessionId) {
    std::shared_ptr<SharedQueuePages> pages(
        new SharedQueuePages(queueRevision, std::move(sessionId)));
    if (!queue) {
        queue = std::make_shared<const std::vector<SharedQueueItem>>();
    }
    pages->m_slots.assign(queue->begin(), queue->end());
    pages->indexItems();
    // Indexing empties a slot whose id is repeated. The given list is then not kept, since it
    // would disagree with the slots, and the emptied positions count as gaps to load.
    if (pages->isComplete()) {
        pages->m_complete = std::move(queue);
    }
    return pages;
}

std::shared_ptr<SharedQueuePages> SharedQueuePages::fromSlots(std::vector<SharedQueueSlot> cells,
                                                              qint64 queueRevision,
                                                              QString sessionId) {
    std::shared_ptr<SharedQueuePages> pages(
        new SharedQueuePages(queueRevision, std::move(sessionId)));
    pages->m_slots = std::move(cells);
    pages->indexItems();
    return pages;
}

// Rebuilds the hash and the count from the slots alone. Ids A, B, A give A at 0, B at 1, a loaded
// count of 2 out of 3 and an empty last slot.
void SharedQueuePages::indexItems() {
    m_index.clear();
    m_loaded = 0;
    for (std::size_t k = 0; k < m_slots.size(); ++k) {
        SharedQueueSlot &slot = m_slots[k];
        if (!slot) {
            continue;
        }
        // A repeated id keeps its first slot; the later one is left to load.
        if (m_index.contains(slot->trackInstanceId)) {
            slot.reset();
            continue;
        }
        m_index.insert(slot->trackInstanceId, qint64(k));
        ++m_loaded;
    }
}

SharedQueuePages::Queue SharedQueuePages::completeQueue() {
    if (!isComplete()) {
        return nullptr;
    }
    // Built on first demand and kept, so later calls return the same pointer. Each slot can be
    // dereferenced here because the completeness check above has passed.
    if (!m_complete) {
        auto queue = std::make_shared<std::vector<SharedQueueItem>>();
        queue->reserve(m_slots.size());
        for (const SharedQueueSlot &slot : m_slots) {
            queue->push_back(*slot);
        }
        m_complete = std::move(queue);
    }
    return m_complete;
}

std::optional<qint64>
SharedQueuePages::indexOf(const std::optional<QString> &trackInstanceId) const {
    if (!trackInstanceId) {
        return std::nullopt;
    }
    const auto found = m_index.constFind(*trackInstanceId);
    if (found == m_index.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

bool SharedQueuePages::merge(qint64 offset, const std::vector<SharedQueueItem> &items) {
    const qint64 n = qint64(items.size());
    // Subtracting on the right keeps offset + n from overflowing. With 10 slots and 3 items,
    // offset 7 fits and 8 is refused; more items than slots makes the right side negative, which
    // refuses every offset.
    if (offset < 0 || offset > count() - n) {
        return false;
    }
    // Everything is checked before anything is written.
    QHash<QString, qint64> incoming;
    for (qint64 k = 0; k < n; ++k) {
        const SharedQueueItem &item = items[std::size_t(k)];
        const qint64 position = offset + k;
        const SharedQueueSlot &slot = m_slots[std::size_t(position)];
        // A filled slot may be written again with the same id, so overlapping pages are accepted;
        // a different id refuses the whole page.
        if (slot && slot->trackInstanceId != item.trackInstanceId) {
            return false;
        }
        const std::optional<qint64> at = indexOf(item.trackInstanceId);
        if (at && *at != position) {
            return false;
        }
        // The hash is not updated until the second loop, so an id repeated inside this page can
        // only be found here.
        if (incoming.contains(item.trackInstanceId)) {
            return false;
        }
        incoming.insert(item.trackInstanceId, position);
    }
    for (qint64 k = 0; k < n; ++k) {
        SharedQueueSlot &slot = m_slots[std::size_t(offset + k)];
        // Only a slot that was empty raises the count. Counting an overlapping page twice would
        // make the queue look complete while it still has gaps.
        if (!slot) {
            ++m_loaded;
        }
        slot = items[std::size_t(k)];
        m_index.insert(slot->trackInstanceId, offset + k);
    }
    return true;
}

std::optional<qint64> SharedQueuePages::firstLoadedIndex() const {
    for (std::size_t k = 0; k < m_slots.size(); ++k) {
        if (m_slots[k]) {
            return qint64(k);
        }
    }
    return std::nullopt;
}

std::optional<SharedQueuePages::Run>
SharedQueuePages::runAround(const std::optional<QString> &trackInstanceId) {
    if (isComplete()) {
        return Run{completeQueue(), 0};
    }
    // An id that is not loaded gives none; the first loaded slot is used only when no id was
    // passed.
    const std::optional<qint64> start =
        trackInstanceId ? indexOf(trackInstanceId) : firstLoadedIndex();
    if (!start) {
        return std::nullopt;
    }
    // Grows both ways until a gap or an edge. With slots 2 to 4 loaded and the id at 3, first
    // becomes 2 and end 5, so the run has three items at offset 2.
    qint64 first = *start;
    while (first > 0 && m_slots[std::size_t(first - 1)]) {
        --first;
    }
    qint64 end = *start + 1;
    while (end < count() && m_slots[std::size_t(end)]) {
        ++end;
    }
    auto items = std::make_shared<std::vector<SharedQueueItem>>();
    items->reserve(std::size_t(end - first));
    for (qint64 k = first; k < end; ++k) {
        items->push_back(*m_slots[std::size_t(k)]);
    }
    return Run{std::move(items), first};
}

std::optional<SharedQueuePages::Gap> SharedQueuePages::nextMissing(qint64 from) const {
    if (isComplete()) {
        return std::nullopt;
    }
    // A start outside the queue is pulled to its nearest edge. At count() the forward loop is
    // skipped and the search runs backward from the last slot.
    const qint64 s = std::clamp<qint64>(from, 0, count());
    for (qint64 k = s; k < count(); ++k) {
        if (m_slots[std::size_t(k)]) {
            continue;
        }
        qint64 end = k;
        while (end < count() && !m_slots[std::size_t(end)] && end - k < kPageSize) {
            ++end;
        }
        return Gap{k, end - k};
    }
    // Reached only when nothing is missing from s on. With 1200 empty slots and from at 1000, the
    // first gap is 1000 with 200 items; once that is loaded, this loop gives 500 with 500 items,
    // the page nearest to the start point.
    for (qint64 k = s - 1; k >= 0; --k) {
        if (m_slots[std::size_t(k)]) {
            continue;
        }
        qint64 first = k;
        while (first - 1 >= 0 && !m_slots[std::size_t(first - 1)] && k - first + 1 < kPageSize) {
            --first;
        }
        return Gap{first, k - first + 1};
    }
    return std::nullopt;
}

std::shared_ptr<SharedQueuePages> SharedQueuePages::applyOps(const SharedQueueOps &ops) const {
    // The change set must start from exactly this revision and lead to the next one, and its count
    // is held to the same cap as a new queue before any slots are built.
    if (ops.baseQueueRevision != m_queueRevision ||
        !isNextRevision(m_queueRevision, ops.queueRevision) || ops.count < 0 ||
        ops.count > kMaxCount) {
        return nullptr;
    }
    std::optional<std::vector<SharedQueueSlot>> next = ops.applyTo(m_slots);
    if (!next) {
        return nullptr;
    }
    return fromSlots(std::move(*next), ops.queueRevision, m_sessionId);
}

} // namespace lirva::app::shared_playback
