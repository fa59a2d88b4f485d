#pragma once

#include "app/shared_playback/shared_queue_ops.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::shared_playback {

// A participant's sparse copy of one queue revision of one session: one
// slot per queue position, filled as pages arrive. Each loaded id fills one
// slot only; once every slot is filled the complete queue is built once and
// handed out as the same list from then on.
class SharedQueuePages {
public:
    using Queue = std::shared_ptr<const std::vector<SharedQueueItem>>;

    // The most slots a queue of the backend may claim: more is refused
    // before anything is allocated.
    static constexpr qint64 kMaxCount = 100'000;
    // The most items one background page asks for.
    static constexpr qint64 kPageSize = 500;

    struct Run {
        Queue items;
        qint64 offset = 0;
    };
    struct Gap {
        qint64 offset = 0;
        qint64 limit = 0;
    };

    // `count` empty slots; none when the count is negative or above the cap.
    [[nodiscard]] static std::shared_ptr<SharedQueuePages> empty(qint64 count, qint64 queueRevision,
                                                                 QString sessionId);
    [[nodiscard]] static std::shared_ptr<SharedQueuePages>
    complete(Queue queue, qint64 queueRevision, QString sessionId);
    // Adopts slots with gaps (the result of a change set).
    [[nodiscard]] static std::shared_ptr<SharedQueuePages>
    fromSlots(std::vector<SharedQueueSlot> cells, qint64 queueRevision, QString sessionId);

    [[nodiscard]] const QString &sessionId() const { return m_sessionId; }
    [[nodiscard]] qint64 queueRevision() const { return m_queueRevision; }
    [[nodiscard]] qint64 count() const { return qint64(m_slots.size()); }
    [[nodiscard]] qint64 loaded() const { return m_loaded; }
    [[nodiscard]] bool isComplete() const { return m_loaded == count(); }
    [[nodiscard]] const std::vector<SharedQueueSlot> &cells() const { return m_slots; }
    // The whole queue once complete (always the same list), else none.
    [[nodiscard]] Queue completeQueue();
    [[nodiscard]] std::optional<qint64>
    indexOf(const std::optional<QString> &trackInstanceId) const;
    // Writes `items` from `offset` on; false and nothing written when they
    // do not fit or contradict what is loaded.
    bool merge(qint64 offset, const std::vector<SharedQueueItem> &items);
    // The loaded run around the id (or the first loaded slot without one).
    [[nodiscard]] std::optional<Run> runAround(const std::optional<QString> &trackInstanceId);
    // The next gap to load from `from`, forward first, at most a page long.
    [[nodiscard]] std::optional<Gap> nextMissing(qint64 from) const;
    // The next revision's pages, or none when the change set does not fit.
    [[nodiscard]] std::shared_ptr<SharedQueuePages> applyOps(const SharedQueueOps &ops) const;

private:
    SharedQueuePages(qint64 queueRevision, QString sessionId);
    void indexItems();
    [[nodiscard]] std::optional<qint64> firstLoadedIndex() const;

    QString m_sessionId;
    qint64 m_queueRevision = 0;
    std::vector<SharedQueueSlot> m_slots;
    QHash<QString, qint64> m_index;
    qint64 m_loaded = 0;
    Queue m_complete;
};

} // namespace lirva::app::shared_playback
