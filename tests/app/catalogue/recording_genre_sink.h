#pragma once

#include "app/apple/common/resource_json.h"

#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <mutex>

namespace lirva::test {

// The app's genre filter as the reads see it: it tells the names it was
// handed while it was the app's sink from those it was handed after the app
// took it out (when the real one may be gone), and on which thread.
class RecordingGenreSink final : public app::apple::GenreNameSink {
public:
    RecordingGenreSink() { app::apple::GenreNameSink::setApp(this); }
    ~RecordingGenreSink() override { takeOut(); }

    void takeOut() {
        app::apple::GenreNameSink::setApp(nullptr);
        const std::lock_guard lock(m_mutex);
        m_installed = false;
    }

    void add(const QStringList &names) override {
        const std::lock_guard lock(m_mutex);
        (m_installed ? m_received : m_afterTakenOut).append(names);
        m_offThread = m_offThread || QThread::currentThread() != m_thread;
    }

    [[nodiscard]] QStringList received() {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }
    [[nodiscard]] QStringList afterTakenOut() {
        const std::lock_guard lock(m_mutex);
        return m_afterTakenOut;
    }
    [[nodiscard]] bool offThread() {
        const std::lock_guard lock(m_mutex);
        return m_offThread;
    }

private:
    std::mutex m_mutex;
    QThread *const m_thread = QThread::currentThread();
    bool m_installed = true;
    bool m_offThread = false;
    QStringList m_received;
    QStringList m_afterTakenOut;
};

} // namespace lirva::test
