/*
 * Decides which songs of a queue may play and puts queues in order. The checks get their rules
 * from one place, which joins the filters and the known songs; these and the refresher are held by
 * reference and must outlive this object. Each list operation works out once whether the whole
 * list is liked and passes that to its song checks. Sorting refreshes songs and can suspend, while
 * the other operations judge songs as they stand.
 */
#include "app/apple/song/song_queue_rules.h"

#include "app/apple/song/known_songs.h"

#include <QtCore/QRandomGenerator>

#include <random>
#include <utility>

namespace lirva::app::apple {

namespace {

// A number below `bound` without modulo bias.
std::uint64_t songQueueBelow(std::mt19937_64 &random, std::uint64_t bound) {
    // Values from `limit` up are drawn again, so each remainder comes from equally many values.
    // For a bound of 10 the maximum 2^64 - 1 leaves 5, so the limit is 2^64 - 6, a multiple of 10.
    // The bound must not be zero.
    const std::uint64_t limit = std::mt19937_64::max() - (std::mt19937_64::max() % bound);
    std::uint64_t value = random();
    while (value >= limit) {
        value = random();
    }
    return value % bound;
}

void songQueueFisherYates(std::vector<SongPtr> &songs, std::mt19937_64 &random) {
    // `i` counts the places still open, and the last of them gets a song drawn from all of them,
    // itself included. Three songs take a draw below 3, then one below 2; an empty list or a
    // single song takes none.
    for (std::size_t i = songs.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(songQueueBelow(random, i));
        std::swap(songs[i - 1], songs[j]);
    }
}

// Comparing the optionals directly would make two missing keys equal.
bool songQueueSameKey(const std::optional<QString> &a, const std::optional<QString> &b) {
    return a && b && *a == *b;
}

} // namespace

SongQueueRules::SongQueueRules(const ListeningFilters &filters, const KnownSongs &known,
                               SongCacheRefresher &refresher,
                               std::function<std::uint64_t()> seedSource)
    : filters_(filters), known_(known), refresher_(refresher), seedSource_(std::move(seedSource)) {}

SongPlayRules SongQueueRules::playRules(bool allLoved, bool currentPlay) const {
    return SongPlayRules{&filters_, &known_, allLoved, currentPlay};
}

bool SongQueueRules::canPlaySong(const Song &song, bool allLoved, bool currentPlay) const {
    return song.isPlayable(playRules(allLoved, currentPlay));
}

bool SongQueueRules::allLoved(const std::vector<SongPtr> &songs) {
    for (const SongPtr &song : songs) {
        if (song->rating() != 1) {
            return false;
        }
    }
    return true;
}

std::vector<SongPtr> SongQueueRules::getGoodSongs(const std::vector<SongPtr> &songs) const {
    // Also keeps `front()` below from being called on an empty list.
    if (songs.size() <= 1) {
        return songs;
    }
    // The first song counts here although it is not checked itself: if it is not liked, "only new"
    // applies to the others.
    const bool loved = allLoved(songs);
    std::vector<SongPtr> good{songs.front()};
    for (std::size_t i = 1; i < songs.size(); ++i) {
        if (canPlaySong(*songs[i], loved)) {
            good.push_back(songs[i]);
        }
    }
    return good;
}

QCoro::Task<std::vector<SongPtr>> SongQueueRules::sortSongsAudioAsync(std::vector<SongPtr> songs,
                                                                      SongPtr start) {
    if (!start) {
        co_return songs;
    }
    const std::optional<QString> startCatalogue = start->catalogueKey();
    const std::optional<QString> startIsrc = start->isrcKey();
    // Taken before the refreshes, so one answer holds for the whole run even when a refresh
    // changes a rating.
    const bool loved = allLoved(songs);
    std::vector<SongPtr> fromStart;
    std::vector<SongPtr> beforeStart;
    std::vector<SongPtr> notHere;
    std::vector<SongPtr> filtered;
    bool startFound = false;
    for (const SongPtr &song : songs) {
        // The start song itself, or another catalogue id of the same
        // recording. A missing key matches nothing.
        const bool isStart = song == start ||
                             songQueueSameKey(song->catalogueKey(), startCatalogue) ||
                             songQueueSameKey(song->isrcKey(), startIsrc);
        // A match is neither refreshed nor checked, so the chosen song keeps its place in front
        // even when a filter would keep it out.
        if (isStart) {
            startFound = true;
            fromStart.push_back(song);
            continue;
        }
        // Must finish before the check below, which reads the fields the refresh may change.
        co_await refresher_.refreshAsync(song);
        const SongPlayability playability = song->playability(playRules(loved, false));
        // Tested first, so a song that is both filtered and unavailable goes to the last group.
        if (playability.has(SongPlayBlock::filtered)) {
            filtered.push_back(song);
        } else if (!playability.playable()) {
            notHere.push_back(song);
        } else if (startFound) {
            fromStart.push_back(song);
        } else {
            beforeStart.push_back(song);
        }
    }
    // With A, B, S, C, D, start S, A unavailable and C filtered, the result is S, D, B, A, C. If
    // no song matches the start, this part is empty and the playable songs lead in list order.
    std::vector<SongPtr> ordered = std::move(fromStart);
    ordered.insert(ordered.end(), beforeStart.begin(), beforeStart.end());
    ordered.insert(ordered.end(), notHere.begin(), notHere.end());
    ordered.insert(ordered.end(), filtered.begin(), filtered.end());
    co_return ordered;
}

std::vector<SongPtr> SongQueueRules::shuffle(const std::vector<SongPtr> &songs) const {
    const bool loved = allLoved(songs);
    std::vector<SongPtr> playable;
    std::vector<SongPtr> rest;
    for (const SongPtr &song : songs) {
        (canPlaySong(*song, loved) ? playable : rest).push_back(song);
    }
    // One generator serves both parts, playable songs first, so the same seed and the same split
    // give the same order.
    std::mt19937_64 random(seedSource_());
    songQueueFisherYates(playable, random);
    songQueueFisherYates(rest, random);
    playable.insert(playable.end(), rest.begin(), rest.end());
    return playable;
}

std::uint64_t SongQueueRules::unpredictableSeed() {
    return QRandomGenerator::system()->generate64();
}

} // namespace lirva::app::apple
