// The queue engine in virtual time: "play" of 25 ids, then "addPlay" of
// the next 50, through the "/music" handler on the simulated player. The
// virtual clock makes the 100-odd seconds of pacing cost nothing, so what
// is measured is the engine's own work.
#include "host/music/music_channel_handler.h"
#include "host/platform/bundle_info.h"
#include "host/platform/in_memory_music_catalog.h"
#include "host/platform/simulated_music_player.h"
#include "host/platform/url_opener.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace queue_engine_bench {

using namespace lirva;
using host::platform::AuthorizationStatus;

// Grants everything at once. The coroutines never await, so asking for permission adds no virtual
// time to a run.
class BenchAuthorization final : public host::platform::MusicAuthorization {
public:
    [[nodiscard]] AuthorizationStatus status() const override {
        return AuthorizationStatus::Authorized;
    }
    [[nodiscard]] QCoro::Task<AuthorizationStatus> requestAsync() override {
        co_return AuthorizationStatus::Authorized;
    }
    [[nodiscard]] QCoro::Task<bool> canPlayCatalogContentAsync() override { co_return true; }
    [[nodiscard]] QCoro::Task<QString> userTokenAsync(QString) override { co_return QString(); }
};

// Refuses every request and finds no installed application, so a run can't open anything outside
// the process.
class BenchUrlOpener final : public host::platform::UrlOpener {
public:
    [[nodiscard]] bool canOpenUrl(const QUrl &) const override { return false; }
    bool openUrl(const QUrl &) override { return false; }
    [[nodiscard]] std::optional<QString> applicationLocation(const QString &) const override {
        return std::nullopt;
    }
    [[nodiscard]] QCoro::Task<bool> openApplicationAsync(QString) override { co_return false; }
};

// Numbers from 1, as the catalog in runOnce() does, so a prefix of "s" and a count of 25 give s1
// to s25, all of which exist there.
toolkit::Value idList(const QString &prefix, int count) {
    toolkit::Value ids = toolkit::Value::array();
    for (int i = 1; i <= count; ++i) {
        ids.push_back((prefix + QString::number(i)).toStdString());
    }
    return ids;
}

struct RunResult {
    qint64 playerCalls = 0;
    qint64 virtualMsToFullQueue = 0;
    qint64 queued = 0;
};

// One whole run: the first 25 played, the next 50 appended once the build
// has ended, until the append answers.
RunResult runOnce() {
    // The scheduler and the other parts are declared before the handler that is given them, so
    // they are destroyed after it.
    utils::VirtualScheduler scheduler;
    host::platform::SimulatedMusicPlayer player(scheduler);
    host::platform::InMemoryMusicCatalog catalog;
    BenchAuthorization authorization;
    BenchUrlOpener opener;
    const auto bundleInfo = host::platform::BundleInfo::desktopDefaults();
    // Adds 100 songs, s1 to s50 and a1 to a50. The run asks for s1 to s25 and then all of the "a"
    // songs.
    for (const char *prefix : {"s", "a"}) {
        for (int i = 1; i <= 50; ++i) {
            host::platform::Song song;
            song.id = QString::fromLatin1(prefix) + QString::number(i);
            // An hour is far longer than the pacing of the whole run, so the first song can't play
            // to its end while the queue is still being filled.
            song.durationSeconds = 3600.0;
            catalog.addSong(song);
        }
    }
    // The catalog is passed twice because it fills two of the service roles.
    host::music::MusicChannelHandler handler(host::music::MusicPlatform{
        player,
        host::music::MusicServices{catalog, catalog, authorization},
        opener,
        bundleInfo,
        scheduler,
        host::music::SubscriptionOfferSettings{},
    });
    // Both calls share this counter, which only tells that an answer came: the result is not
    // looked at, so an error would count as well.
    int answers = 0;
    const auto count = [&answers](const toolkit::MethodResult &) { ++answers; };
    handler.handleMusicCall(
        toolkit::MethodCall{
            QStringLiteral("play"),
            toolkit::Value{{"ids", idList(QStringLiteral("s"), 25)}, {"play", true}}},
        count);
    // Virtual time moves only when advanced here, so the loop drives the engine in 100 ms steps.
    // It waits for both the answer and the end of the build, as one alone doesn't show that the
    // other has happened, and the append must not start during a build.
    while (handler.bookkeeping().queueBuildId.has_value() || answers < 1) {
        scheduler.advance(100);
    }
    handler.handleMusicCall(
        toolkit::MethodCall{
            QStringLiteral("addPlay"),
            toolkit::Value{{"ids", idList(QStringLiteral("a"), 50)}, {"shouldPlay", true}}},
        count);
    while (answers < 2) {
        scheduler.advance(100);
    }
    RunResult result;
    result.playerCalls = player.trace().size();
    // Read after the last 100 ms step, so the figure can overshoot the moment of the answer by up
    // to one step.
    result.virtualMsToFullQueue = scheduler.monotonicMs();
    result.queued = player.entries().size();
    return result;
}

// Setting up the catalog and handler is inside the timed loop, so it counts towards the cost. The
// inverted rate gives seconds per song: 10 iterations of 75 songs in 0.3 s of CPU time make 750
// songs, or 0.0004 s each. The other counters come from the last run alone.
void BM_PlayThenAppendInVirtualTime(benchmark::State &state) {
    RunResult last;
    for (auto _ : state) {
        last = runOnce();
        benchmark::DoNotOptimize(last.queued);
    }
    state.counters["playerCalls"] = static_cast<double>(last.playerCalls);
    state.counters["virtualSecondsToFullQueue"] =
        static_cast<double>(last.virtualMsToFullQueue) / 1000.0;
    state.counters["queuedSongs"] = static_cast<double>(last.queued);
    // Real CPU time the engine spends per song it put into the queue.
    state.counters["cpuPerInsertedSong"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(last.queued),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayThenAppendInVirtualTime)->Unit(benchmark::kMillisecond);

} // namespace queue_engine_bench
