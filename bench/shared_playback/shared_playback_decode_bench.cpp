// A 500-entry queue page with its catalogue metadata decoded on a background
// worker while the UI loop keeps turning: the decode's time and the loop's
// longest stall meanwhile (a 1 ms timer measures the gaps).

#include "app/shared_playback/shared_playback_api.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

namespace {

using Json = nlohmann::ordered_json;

// Builds the page from the index alone, so equal counts give equal bytes. Entry 3 gets id 1000003
// and instance ti-1000003; names of artists repeat every 40 entries and albums every 25. The
// metadata object repeats the entry's name, artist, duration and ISRC, as nested data the decoder
// has to get through as well.
QByteArray decodeBenchPage(int count) {
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(1'000'000 + i);
        items.push_back(Json{
            {"trackInstanceId", "ti-" + id},
            {"catalogId", id},
            {"isrc", "USABC" + id},
            {"name", "Song " + id},
            {"artistName", "Artist " + std::to_string(i % 40)},
            {"durationMs", 200'000 + i},
            {"metadata",
             Json{{"id", id},
                  {"type", "songs"},
                  {"attributes",
                   Json{{"name", "Song " + id},
                        {"albumName", "Album " + std::to_string(i % 25)},
                        {"artistName", "Artist " + std::to_string(i % 40)},
                        {"genreNames", Json::array({"Pop", "Music"})},
                        {"durationInMillis", 200'000 + i},
                        {"isrc", "USABC" + id},
                        {"artwork", Json{{"width", 3000},
                                         {"height", 3000},
                                         {"url", "https://example.invalid/" + id + "/{w}x{h}.jpg"},
                                         {"bgColor", "101010"}}},
                        {"playParams", Json{{"id", id}, {"kind", "song"}}},
                        {"previews",
                         Json::array({Json{{"url", "https://example.invalid/p/" + id}}})}}}}}});
    }
    return QByteArray::fromStdString(
        Json{{"queueRevision", 7}, {"offset", 0}, {"count", count}, {"items", items}}.dump());
}

void BM_QueuePageDecodeOffLoop(benchmark::State &state) {
    // Built before the timed loop, so making the JSON does not count towards the decode's time.
    const QByteArray bytes = decodeBenchPage(static_cast<int>(state.range(0)));
    qint64 longestStallUs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(1);
        qint64 stall = 0;
        // Each tick records the time since the previous one, so the figure includes the timer's
        // own 1 ms interval: a loop blocked for 5 ms shows up as roughly 5,000 us or more. The
        // slot runs on this thread, so `stall` needs no lock.
        QObject::connect(&tick, &QTimer::timeout, &loop, [&sinceTick, &stall]() {
            stall = std::max(stall, sinceTick.nsecsElapsed() / 1000);
            sinceTick.restart();
        });
        QFutureWatcher<lirva::app::shared_playback::SharedQueuePage> watcher;
        // Connected before the future is set, so the end of a quick decode cannot be missed. The
        // signal belongs to the watcher's untyped base class, which is why the int specialisation
        // names it for any result type.
        QObject::connect(&watcher, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
        // Started before the tick timer, because the first tick already reads it; that first gap
        // counts too.
        sinceTick.start();
        tick.start();
        watcher.setFuture(
            QtConcurrent::run(&lirva::app::shared_playback::decodeSharedQueuePage, bytes));
        // Turns the loop on this thread until the watcher reports the end, which lets ticks and
        // the worker's completion be delivered here.
        loop.exec();
        tick.stop();
        benchmark::DoNotOptimize(watcher.result().items.size());
        // Keeps the worst gap over all iterations, not an average, since a single long stall is
        // what a user would notice.
        longestStallUs = std::max(longestStallUs, stall);
    }
    state.counters["page_bytes"] = static_cast<double>(bytes.size());
    state.counters["loop_longest_stall_us"] = static_cast<double>(longestStallUs);
}

BENCHMARK(BM_QueuePageDecodeOffLoop)->Arg(500)->Unit(benchmark::kMillisecond);

// The same decode on the calling thread, for comparison: the stall the UI
// loop would suffer without the worker.
void BM_QueuePageDecodeOnLoop(benchmark::State &state) {
    const QByteArray bytes = decodeBenchPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Reading the size of the decoded items gives the result a use, so the compiler cannot
        // drop the decode.
        benchmark::DoNotOptimize(
            lirva::app::shared_playback::decodeSharedQueuePage(bytes).items.size());
    }
}

// Same page size and time unit as the worker variant, so the two results can be set side by side.
BENCHMARK(BM_QueuePageDecodeOnLoop)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
