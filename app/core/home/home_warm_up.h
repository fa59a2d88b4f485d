#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::core::home {

// The background loads that fill the app's local data a moment after home
// is first shown. A job left empty is skipped (its service is not part of
// this build).
struct HomeWarmUpJobs {
    // 16 ms: the known songs (ISRC keys of songs the user listened to).
    std::function<QCoro::Task<void>()> loadRecents;
    // 32 ms: the library song ids from the system player.
    std::function<QCoro::Task<void>()> loadLibrary;
    // 48 ms: the artist ratings of the account, then the genres.
    std::function<QCoro::Task<void>()> loadArtistRatings;
    std::function<void()> loadGenres;
    // 64 ms: the artist-rating sync with the backend.
    std::function<QCoro::Task<void>()> updateArtists;
    // 11 s: the feed of new releases, bypassing its cache.
    std::function<QCoro::Task<void>()> loadFeed;
};

// The one-time upload of the system player's recent songs to the backend.
struct HomeRecentsUpload {
    // "librarySync" already set: the upload ran on this installation.
    std::function<bool()> librarySynced;
    std::function<void()> setLibrarySynced;
    std::function<QString()> storefront;
    std::function<QCoro::Task<std::optional<std::vector<apple::SongPtr>>>()> librarySongs;
    std::function<QCoro::Task<std::optional<std::vector<apple::SongPtr>>>()> recentSongs;
    std::function<QSet<QString>()> knownKeys;
    std::function<QCoro::Task<void>(apple::SongPtr song, QString storefront)> postRecent;
};

struct HomeWarmUpDeps {
    utils::Scheduler *scheduler = nullptr;
    utils::Logger *logger = nullptr;
    // The configuration names the test environment: no upload.
    bool testEnvironment = false;
    HomeWarmUpJobs jobs;
    HomeRecentsUpload upload;
};

// Schedules the warm-up once per process: one timer per job, all set at
// the same moment on the injected scheduler, none waiting for another, so
// nothing here holds up the first frame of home.
class HomeWarmUp {
public:
    static constexpr auto kTag = "HomePage";

    explicit HomeWarmUp(HomeWarmUpDeps deps) : deps_(std::move(deps)) {}

    // The first call schedules the jobs; later calls (a second home page)
    // do nothing. Returns whether it scheduled.
    bool start();
    [[nodiscard]] bool started() const { return started_; }

    // The upload itself (the 15 s job): posts each recent song that is not
    // known yet, one at a time with 300 ms after each post, then marks the
    // installation as synced. Stops without marking while the known songs
    // are still empty.
    QCoro::Task<void> uploadRecentsAsync();

private:
    void schedule(qint64 delayMs, std::function<QCoro::Task<void>()> job);

    HomeWarmUpDeps deps_;
    bool started_ = false;
};

} // namespace lirva::app::core::home
