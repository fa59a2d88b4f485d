/*
 * Tries to bring the host's player to the next shared entry with a single native skip. The queue
 * alone decides first whether the target could be recognised afterwards; only then is the player
 * moved, and its reports are read until one fits the target. Those reports are compared by song
 * fields, not by track instance, so both stages demand a match that fits exactly one entry.
 */
#include "app/share_link/host/shared_native_next.h"

#include "app/share_link/playable_queue_builder.h"

#include "utils/scheduler.h"

#include <algorithm>

namespace lirva::app::share_link {

namespace {

using services::common::NowPlayingItem;
using shared_playback::SharedQueueItem;

constexpr int kNativeNextReads = 3;
constexpr qint64 kNativeNextReadGapMs = 100;

// Two missing values do not count as the same: the first one has to hold text.
bool nextSame(const std::optional<QString> &a, const std::optional<QString> &b) {
    const std::optional<QString> first = normalizedSongText(a);
    return first.has_value() && first == normalizedSongText(b);
}

bool nextUniqueMatches(const std::vector<SharedQueueItem> &queue,
                       const std::function<bool(const SharedQueueItem &)> &test) {
    return std::count_if(queue.begin(), queue.end(), test) == 1;
}

// A catalog id found once is enough; otherwise an ISRC decides alone, and name with artist is used
// only without an ISRC. Two entries sharing both catalog id and ISRC are refused even when their
// names differ.
bool nextHasUniqueNativeIdentity(const std::vector<SharedQueueItem> &queue,
                                 const SharedQueueItem &target) {
    if (nextUniqueMatches(queue, [&target](const SharedQueueItem &item) {
            return nextSame(item.catalogId, target.catalogId);
        })) {
        return true;
    }
    if (const std::optional<QString> isrc = normalizedSongText(target.isrc)) {
        return nextUniqueMatches(queue, [&isrc](const SharedQueueItem &item) {
            return normalizedSongText(item.isrc) == isrc;
        });
    }
    if (const std::optional<QString> name = normalizedSongText(target.name)) {
        const std::optional<QString> artist = normalizedSongText(target.artistName);
        return nextUniqueMatches(queue, [&name, &artist](const SharedQueueItem &item) {
            return normalizedSongText(item.name) == name &&
                   normalizedSongText(item.artistName) == artist;
        });
    }
    return false;
}

// Tries id, ISRC and title in turn. An id or ISRC that differs from the target's does not rule it
// out, since a later field may still fit.
bool nextMatchesUniqueTarget(const std::vector<SharedQueueItem> &queue,
                             const SharedQueueItem &target,
                             const std::optional<NowPlayingItem> &native) {
    if (!native) {
        return false;
    }
    const std::optional<QString> id = normalizedSongText(native->id);
    if (id && id == normalizedSongText(target.catalogId) &&
        nextUniqueMatches(queue, [&id](const SharedQueueItem &item) {
            return normalizedSongText(item.catalogId) == id;
        })) {
        return true;
    }
    const std::optional<QString> isrc = normalizedSongText(native->isrc);
    if (isrc && isrc == normalizedSongText(target.isrc) &&
        nextUniqueMatches(queue, [&isrc](const SharedQueueItem &item) {
            return normalizedSongText(item.isrc) == isrc;
        })) {
        return true;
    }
    const std::optional<QString> title = normalizedSongText(native->title);
    if (!title || title != normalizedSongText(target.name)) {
        return false;
    }
    const std::optional<QString> artist = normalizedSongText(native->artist);
    // An artist missing from the report is no mismatch, but then the title alone must be unique:
    // with "Intro" by two artists in the queue, a report of just "Intro" is rejected.
    if (artist && artist != normalizedSongText(target.artistName)) {
        return false;
    }
    return nextUniqueMatches(queue, [&title, &artist](const SharedQueueItem &item) {
        return normalizedSongText(item.name) == title &&
               (!artist || normalizedSongText(item.artistName) == artist);
    });
}

std::optional<std::size_t> nextIndexOf(const std::vector<SharedQueueItem> &queue,
                                       const std::optional<QString> &instance) {
    if (!instance) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < queue.size(); ++i) {
        if (queue[i].trackInstanceId == *instance) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<bool> trySelectNextSharedTrackNatively(
    std::optional<QString> currentTrackInstanceId, std::function<QCoro::Task<void>()> forward,
    std::function<bool()> isActive,
    std::function<QCoro::Task<std::optional<NowPlayingItem>>()> nowPlaying,
    std::vector<SharedQueueItem> queue, QString targetTrackInstanceId,
    utils::Scheduler *scheduler) {
    const std::optional<std::size_t> current = nextIndexOf(queue, currentTrackInstanceId);
    const std::optional<std::size_t> target = nextIndexOf(queue, targetTrackInstanceId);
    // One skip reaches only the direct neighbour: from index 2 the target must be 3, and 4 is
    // refused before the player is touched.
    if (!current || !target || *target != *current + 1) {
        co_return false;
    }
    const SharedQueueItem targetItem = queue[*target];
    // Last point where giving up leaves the player where it was; an empty isActive counts as still
    // wanted.
    if (!nextHasUniqueNativeIdentity(queue, targetItem) || (isActive && !isActive())) {
        co_return false;
    }
    co_await forward();
    for (int read = 0; read < kNativeNextReads; ++read) {
        if (isActive && !isActive()) {
            co_return false;
        }
        const std::optional<NowPlayingItem> item = co_await nowPlaying();
        if (nextMatchesUniqueTarget(queue, targetItem, item)) {
            co_return true;
        }
        // No wait after the last read, so the requested gaps add up to 200 ms at most; without a
        // scheduler the reads follow each other at once.
        if (read + 1 < kNativeNextReads && scheduler != nullptr) {
            co_await scheduler->sleepAsync(kNativeNextReadGapMs);
        }
    }
    co_return false;
}

} // namespace lirva::app::share_link
