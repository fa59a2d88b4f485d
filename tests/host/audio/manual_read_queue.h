/*
 * Holds each posted read with its completion until a test runs them, oldest first, so devices can
 * change between request and answer.
 */
#pragma once

#include "host/audio/pexa_volume_outputs.h"

#include <deque>
#include <utility>

namespace lirva::test {

// Device-list reads that run only when the test says so, on its thread.
class ManualOutputListReadQueue final : public host::audio::OutputListReadQueue {
public:
    void post(std::function<host::audio::PexaVolumeOutputList()> read, QObject *,
              std::function<void(host::audio::PexaVolumeOutputList)> done) override {
        m_jobs.emplace_back(std::move(read), std::move(done));
    }
    [[nodiscard]] std::size_t waiting() const { return m_jobs.size(); }
    void finishNext() {
        // Needs a waiting job, as front on an empty deque is undefined. The job leaves the queue
        // before running, so its completion may post another.
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        job.second(job.first());
    }
    // Also runs reads that completions post meanwhile.
    void finishAll() {
        while (!m_jobs.empty()) {
            finishNext();
        }
    }

private:
    std::deque<std::pair<std::function<host::audio::PexaVolumeOutputList()>,
                         std::function<void(host::audio::PexaVolumeOutputList)>>>
        m_jobs;
};

} // namespace lirva::test
