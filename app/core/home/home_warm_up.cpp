/*
 * Starts the background loads once and runs the one-time upload of recent songs. Each available
 * job is copied into a timer closure; when the timer fires, the job runs as a separate spawned
 * coroutine, so a slow or failing one does not hold back the others. Genres follow the ratings
 * inside one job, and the upload is scheduled only when it is not marked as done and the test
 * environment is not in use.
 */
#include "app/core/home/home_warm_up.h"

#include "utils/logger.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"

#include <stdexcept>

namespace lirva::app::core::home {

namespace {

constexpr qint64 kRecentsDelayMs = 16;
constexpr qint64 kLibraryDelayMs = 32;
constexpr qint64 kArtistRatingsDelayMs = 48;
constexpr qint64 kArtistSyncDelayMs = 64;
constexpr qint64 kFeedDelayMs = 11'000;
constexpr qint64 kUploadDelayMs = 15'000;
constexpr qint64 kUploadPauseMs = 300;

// Each job runs in a coroutine of its own whose frame keeps the job (and
// what it captured) alive until it ends; the timer that started it is gone
// by then.
QCoro::Task<void> homeRunJob(std::function<QCoro::Task<void>()> job) {
    co_await job();
}

// The follow-up runs only after the job has finished; if the job throws, the exception leaves here
// and the follow-up is skipped.
QCoro::Task<void> homeRunThen(std::function<QCoro::Task<void>()> job, std::function<void()> then) {
    co_await job();
    if (then) {
        then();
    }
}

QCoro::Task<void> homeRunThenLog(std::function<QCoro::Task<void>()> job, utils::Logger *logger,
                                 QString line) {
    co_await job();
    if (logger != nullptr) {
        logger->i(line, QString::fromLatin1(HomeWarmUp::kTag));
    }
}

} // namespace

void HomeWarmUp::schedule(qint64 delayMs, std::function<QCoro::Task<void>()> job) {
    // An error inside a job ends that job only and reaches the app-wide
    // handler of uncaught errors.
    deps_.scheduler->schedule(delayMs, nullptr,
                              [job = std::move(job)]() { utils::spawn(homeRunJob(job)); });
}

bool HomeWarmUp::start() {
    if (started_) {
        return false;
    }
    // Set before the checks below, so a missing scheduler or a caught error also uses up the
    // single attempt.
    started_ = true;
    if (deps_.scheduler == nullptr) {
        return false;
    }
    try {
        const HomeWarmUpJobs &jobs = deps_.jobs;
        if (jobs.loadRecents) {
            schedule(kRecentsDelayMs, jobs.loadRecents);
        }
        if (jobs.loadLibrary) {
            schedule(kLibraryDelayMs, jobs.loadLibrary);
        }
        if (jobs.loadArtistRatings) {
            schedule(kArtistRatingsDelayMs,
                     [load = jobs.loadArtistRatings, genres = jobs.loadGenres]() {
                         return homeRunThen(load, genres);
                     });
        }
        utils::Logger *logger = deps_.logger;
        if (jobs.updateArtists) {
            schedule(kArtistSyncDelayMs, [update = jobs.updateArtists, logger]() {
                return homeRunThenLog(update, logger, QStringLiteral("finish updateArtistsAsync"));
            });
        }
        if (jobs.loadFeed) {
            schedule(kFeedDelayMs, [feed = jobs.loadFeed, logger]() {
                return homeRunThenLog(feed, logger, QStringLiteral("finish feed loadAlbumsAsync"));
            });
        }
        const bool synced = deps_.upload.librarySynced && deps_.upload.librarySynced();
        if (!synced && !deps_.testEnvironment) {
            // The closure holds this object by plain pointer, so it must outlive the timer and the
            // whole upload.
            schedule(kUploadDelayMs, [this]() { return uploadRecentsAsync(); });
        }
    } catch (const std::logic_error &) {
        // Logic errors, the sign of a programming mistake, go on to the caller. This handler must
        // stay ahead of the next one, which would also catch them.
        throw;
    } catch (const std::exception &error) {
        if (deps_.logger != nullptr) {
            deps_.logger->e(QStringLiteral("warm-up not scheduled"), error,
                            QStringLiteral("HomePageState"));
        }
    }
    return true;
}

QCoro::Task<void> HomeWarmUp::uploadRecentsAsync() {
    const HomeRecentsUpload &upload = deps_.upload;
    const QString storefront = upload.storefront ? upload.storefront() : QString();
    if (upload.librarySongs) {
        (void)co_await upload.librarySongs();
    }
    std::optional<std::vector<apple::SongPtr>> recents;
    if (upload.recentSongs) {
        recents = co_await upload.recentSongs();
    }
    // Read after both awaits, so keys that arrive while the songs load still count.
    const QSet<QString> known = upload.knownKeys ? upload.knownKeys() : QSet<QString>();
    if (known.isEmpty()) {
        // Nothing to compare with yet: the next start tries again.
        co_return;
    }
    std::vector<apple::SongPtr> fresh;
    for (const apple::SongPtr &song : recents.value_or(std::vector<apple::SongPtr>())) {
        if (!song) {
            continue;
        }
        const std::optional<QString> key = song->isrcKey();
        // A song without a key cannot be compared and counts as new. With known keys A and B and
        // recent songs A, C and one without a key, the last two are posted, with a pause after
        // each, 600 ms in all.
        if (!key || !known.contains(*key)) {
            fresh.push_back(song);
        }
    }
    for (const apple::SongPtr &song : fresh) {
        if (upload.postRecent) {
            co_await upload.postRecent(song, storefront);
        }
        co_await deps_.scheduler->sleepAsync(kUploadPauseMs);
    }
    // Reached only when no post threw, so a failed upload stays unmarked.
    if (upload.setLibrarySynced) {
        upload.setLibrarySynced();
    }
}

} // namespace lirva::app::core::home
