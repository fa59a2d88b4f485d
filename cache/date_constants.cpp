#include "cache/date_constants.h"

namespace lirva::cache {

DateConstants::DateConstants(utils::Scheduler &scheduler) : m_scheduler(scheduler) {}

DateConstants::~DateConstants() = default;

std::int64_t DateConstants::nowFast() {
    if (!m_memo) {
        m_memo = m_scheduler.nowMs();
        m_scheduler.schedule(1000, &m_context, [this]() { m_memo.reset(); });
    }
    return *m_memo;
}

} // namespace lirva::cache
