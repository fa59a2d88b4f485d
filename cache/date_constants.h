#pragma once

#include "utils/scheduler.h"

#include <QtCore/QObject>

#include <cstdint>
#include <memory>
#include <optional>

namespace lirva::cache {

// "Now" read at most once a second: the first read takes the clock and keeps
// the instant for one second, so entries written together share one base
// instant and busy paths do not hit the clock on every call.
class DateConstants {
public:
    explicit DateConstants(utils::Scheduler &scheduler);
    ~DateConstants();
    DateConstants(const DateConstants &) = delete;
    DateConstants &operator=(const DateConstants &) = delete;

    // The one memo of `scheduler`'s clock, shared by every cache manager on
    // it, so managers writing in the same second agree on "now". It lives as
    // long as someone holds it.
    [[nodiscard]] static std::shared_ptr<DateConstants> shared(utils::Scheduler &scheduler);

    // Milliseconds since the Unix epoch, UTC.
    [[nodiscard]] std::int64_t nowFast();

private:
    utils::Scheduler &m_scheduler;
    QObject m_context;
    std::optional<std::int64_t> m_memo;
};

} // namespace lirva::cache
