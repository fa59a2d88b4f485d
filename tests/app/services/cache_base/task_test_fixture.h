/*
 * Gives the queue tests a real saver on a database in a temporary directory, run by a virtual
 * clock, and a scripted sender in place of the backend. Ratings go in through the saver, while the
 * reading helpers query the database directly, so a test can hold the saver's own view against the
 * stored rows. The sender keeps a log and lets a test refuse, throw or act in the middle of a
 * send.
 */
#pragma once

#include "app/services/cache_base/rating_sender.h"
#include "app/services/cache_base/rating_song_task_model.h"
#include "app/services/cache_base/task_saver.h"

#include "cache/feature_databases.h"
#include "tests/app/services/cache_base/drive.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace lirva::app::services::cache_base::testing {

using Json = nlohmann::ordered_json;
using utils::RatingType;

// The backend as the queue sees it: records every send and answers with
// `accept` (all accepted by default).
class FakeRatingSender final : public RatingSender {
public:
    struct Call {
        QStringList isrcs;
        int value;
    };

    // The call is recorded first, so a send that throws is still in the log. Then onSend runs,
    // then throwOn decides, and accept is asked last. As this is a coroutine, the exception
    // reaches the caller when it awaits the task.
    QCoro::Task<bool> sendRatingForLirva(QStringList isrcs, int value) override {
        calls.push_back(Call{isrcs, value});
        if (onSend) {
            onSend(isrcs, value);
        }
        if (throwOn && throwOn(isrcs, value)) {
            throw std::runtime_error("backend unreachable");
        }
        co_return accept ? accept(isrcs, value) : true;
    }

    // The calls that carried songs.
    [[nodiscard]] std::vector<Call> nonEmptyCalls() const {
        std::vector<Call> result;
        for (const Call &call : calls) {
            if (!call.isrcs.isEmpty()) {
                result.push_back(call);
            }
        }
        return result;
    }

    std::vector<Call> calls;
    std::function<bool(const QStringList &, int)> accept;
    std::function<bool(const QStringList &, int)> throwOn;
    std::function<void(const QStringList &, int)> onSend;
};

class TaskQueueFixture : public ::testing::Test {
protected:
    TaskQueueFixture()
        : m_tasks(m_dir.path(), m_scheduler, m_pool), m_saver(m_tasks, m_scheduler) {}

    void add(RatingType rating, QStringList isrcs) {
        drive(m_pool, m_scheduler, m_saver.addRatingSongs(rating, isrcs));
    }

    // Queued rows by key, decoded.
    std::map<QString, Json> rows() {
        std::map<QString, Json> result;
        const auto stored = test::runTask(m_tasks.transactAsync([](cache::CacheTransaction &t) {
            return t.rowsContaining(QStringLiteral("sync_rating_songs"));
        }));
        for (const cache::CacheData &row : stored) {
            // With exceptions turned off, a value that is not JSON becomes a discarded Json, so
            // the row still counts in size().
            result[row.key] = Json::parse(row.value.toStdString(), nullptr, false);
        }
        return result;
    }

    // Each queued song with the rating its row gives it.
    std::map<QString, int> queuedRatings() {
        // Rows are visited in key order, not in the order they were queued. If two rows name the
        // same song, the one with the greater key wins here.
        std::map<QString, int> result;
        for (const auto &[key, row] : rows()) {
            for (const Json &isrc : row["rating_song"]["songsIsrcs"]) {
                result[QString::fromStdString(isrc.get<std::string>())] =
                    row["rating_song"]["rating"].get<int>();
            }
        }
        return result;
    }

    // The order of the members matters: m_tasks is built from the three above it and m_saver from
    // m_tasks. Destruction runs the other way, so the directory is removed after its users are
    // gone.
    QTemporaryDir m_dir;
    cache::SharedIsolatePool m_pool;
    utils::VirtualScheduler m_scheduler{1'700'000'000'000};
    cache::TaskDriftManager m_tasks;
    TaskSaver m_saver;
};

} // namespace lirva::app::services::cache_base::testing
