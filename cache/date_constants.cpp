#include "cache/date_constants.h"

#include <iterator>
#include <mutex>
#include <unordered_map>

namespace lirva::cache {

DateConstants::DateConstants(utils::Scheduler &scheduler) : m_scheduler(scheduler) {}

DateConstants::~DateConstants() = default;

std::shared_ptr<DateConstants> DateConstants::shared(utils::Scheduler &scheduler) {
    // One memo per clock: the app has one, while each test's virtual clock
    // keeps its own. Weak, so a clock that goes takes its memo with it.
    static std::mutex guard;
    static std::unordered_map<const utils::Scheduler *, std::weak_ptr<DateConstants>> memos;
    const std::lock_guard<std::mutex> lock(guard);
    std::weak_ptr<DateConstants> &slot = memos[&scheduler];
    std::shared_ptr<DateConstants> memo = slot.lock();
    if (!memo) {
        for (auto it = memos.begin(); it != memos.end();) {
            it = it->second.expired() && it->first != &scheduler ? memos.erase(it) : std::next(it);
        }
        memo = std::make_shared<DateConstants>(scheduler);
        slot = memo;
    }
    return memo;
}

std::int64_t DateConstants::nowFast() {
    if (!m_memo) {
        m_memo = m_scheduler.nowMs();
        m_scheduler.schedule(1000, &m_context, [this]() { m_memo.reset(); });
    }
    return *m_memo;
}

} // namespace lirva::cache
