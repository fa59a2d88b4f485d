// How soon a press of play is heard: from the player's play call to the
// first sound on the sink, with the preview clips coming from the fakes over
// loopback HTTP. The bench starts its own PulseAudio daemon with a null sink
// and listens on that sink's monitor in 5 ms fragments, so the figure is what
// reached the sink, give or take one fragment.
//
// "start": the queue is set and played at the press, as the host's play
// flow ends. "resume": the press of play after a pause of about 100 ms,
// made once the clip was heard. Both after one warm-up play (see below).
#include "host/platform/music_item.h"
#include "host/preview/preview_music_player.h"
#include "tests/support/fake_services/fake_services.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace preview_first_sound_bench {

using namespace lirva;
using Clock = std::chrono::steady_clock;

constexpr int kBoundMs = 15'000;
// Well above the null sink's silence, well below the tones' level.
constexpr int kAudibleLevel = 800;

bool pumpUntil(const std::function<bool()> &condition, int boundMs = kBoundMs) {
    const QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

// Records the sink's monitor on a thread of its own: when sound was last
// and first heard.
class SinkListener {
public:
    explicit SinkListener(const QString &server) {
        pa_sample_spec spec{PA_SAMPLE_S16LE, 44'100, 2};
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.fragsize = 44'100 / 200 * 4; // 5 ms
        const QByteArray address = server.toUtf8();
        m_stream = pa_simple_new(address.constData(), "lirva-bench", PA_STREAM_RECORD,
                                 "bench_sink.monitor", "first sound", &spec, nullptr, &attributes,
                                 nullptr);
        if (m_stream != nullptr) {
            m_thread = std::thread([this]() { listen(); });
        }
    }
    ~SinkListener() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_stream != nullptr) {
            pa_simple_free(m_stream);
        }
    }

    [[nodiscard]] bool ok() const { return m_stream != nullptr; }
    // Nanoseconds of the steady clock when a fragment last held sound.
    [[nodiscard]] std::int64_t lastSoundNs() const { return m_lastSound.load(); }
    // The first fragment with sound read after `sinceNs`, or 0.
    [[nodiscard]] std::int64_t firstSoundAfter(std::int64_t sinceNs) const {
        const std::int64_t first = m_firstSinceMark.load();
        return first > sinceNs ? first : 0;
    }
    void mark() { m_firstSinceMark = 0; }

private:
    void listen() {
        std::vector<std::int16_t> fragment(44'100 / 200 * 2);
        while (!m_stop) {
            int error = 0;
            if (pa_simple_read(m_stream, fragment.data(), fragment.size() * 2, &error) < 0) {
                return;
            }
            const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 Clock::now().time_since_epoch())
                                 .count();
            const bool sound = std::any_of(fragment.cbegin(), fragment.cend(), [](std::int16_t s) {
                return std::abs(s) > kAudibleLevel;
            });
            if (sound) {
                m_lastSound = now;
                std::int64_t expected = 0;
                m_firstSinceMark.compare_exchange_strong(expected, now);
            }
        }
    }

    pa_simple *m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_lastSound{0};
    std::atomic<std::int64_t> m_firstSinceMark{0};
};

// The sound server, the fakes and the listener, once for the program.
struct FirstSoundRig {
    FirstSoundRig() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !folder.isValid()) {
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        environment.insert(QStringLiteral("HOME"), folder.path());
        environment.remove(QStringLiteral("PULSE_SERVER"));
        daemon.setProcessEnvironment(environment);
        daemon.start(program, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                               QStringLiteral("--exit-idle-time=-1"),
                               QStringLiteral("--load=module-null-sink sink_name=bench_sink"),
                               QStringLiteral("--load=module-native-protocol-unix")});
        const QString socket = folder.path() + QStringLiteral("/pulse/native");
        if (!daemon.waitForStarted(10'000) ||
            !pumpUntil([&socket]() { return QFileInfo::exists(socket); })) {
            return;
        }
        server = QStringLiteral("unix:") + socket;
        qputenv("PULSE_SERVER", server.toUtf8());
        if (!fakes.start(0)) {
            return;
        }
        fakes.preparePreviews();
        listener = std::make_unique<SinkListener>(server);
        ready = listener->ok();
    }
    ~FirstSoundRig() {
        listener.reset();
        daemon.terminate();
        daemon.waitForFinished(10'000);
    }

    host::platform::Song song(int index) const {
        host::platform::Song song;
        song.id = QString::number(700'000'001 + index % 9);
        song.title = QStringLiteral("Song");
        song.previews = {host::platform::Preview{QStringLiteral("http://") +
                                                 fakes.musicAuthority() +
                                                 QStringLiteral("/previews/") + song.id}};
        return song;
    }

    // Quiet for 100 ms on end: the last press's sound is over.
    bool quiet() const {
        return pumpUntil([this]() {
            const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 Clock::now().time_since_epoch())
                                 .count();
            return now - listener->lastSoundNs() > 100'000'000;
        });
    }

    QTemporaryDir folder;
    QProcess daemon;
    QString server;
    test::FakeServices fakes;
    std::unique_ptr<SinkListener> listener;
    bool ready = false;
};

FirstSoundRig &rig() {
    static FirstSoundRig instance;
    return instance;
}

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void runFirstSound(benchmark::State &state, bool resume) {
    FirstSoundRig &bench = rig();
    if (!bench.ready) {
        state.SkipWithError("no sound server or fakes (scripts/bootstrap installs pulseaudio)");
        return;
    }
    host::preview::PreviewMusicPlayer player(utils::QtScheduler::instance());
    std::vector<double> samples;
    int index = 0;
    // Once first: the process's first play makes the output and loads
    // GStreamer's plug-ins (a second or two, once a session).
    {
        player.setQueue({bench.song(index++)});
        auto warm = player.playAsync();
        bench.listener->mark();
        const std::int64_t since = nowNs();
        pumpUntil([&]() { return bench.listener->firstSoundAfter(since) != 0; });
    }
    for (auto _ : state) {
        const host::platform::Song song = bench.song(index++);
        if (resume) {
            // The last clip's sound is over before this one plays: the
            // sink's monitor still holds a few milliseconds of it after the
            // stop, which, taken for this clip's sound, paused this clip
            // while it loaded, and the press after measured its start
            // (265 ms), not a resume.
            player.setQueue({song});
            if (!bench.quiet()) {
                state.SkipWithError("the sink never went quiet");
                return;
            }
            bench.listener->mark();
            const std::int64_t since = nowNs();
            auto started = player.playAsync();
            if (!pumpUntil([&]() { return bench.listener->firstSoundAfter(since) != 0; })) {
                state.SkipWithError("the clip before the pause was never heard");
                return;
            }
            player.pause();
        } else {
            player.stop();
        }
        if (!bench.quiet()) {
            state.SkipWithError("the sink never went quiet");
            return;
        }
        bench.listener->mark();
        const std::int64_t pressed = nowNs();
        if (!resume) {
            player.setQueue({song});
        }
        auto play = player.playAsync();
        std::int64_t heard = 0;
        if (!pumpUntil([&]() {
                heard = bench.listener->firstSoundAfter(pressed);
                return heard != 0;
            })) {
            state.SkipWithError("nothing was heard");
            return;
        }
        const double seconds = static_cast<double>(heard - pressed) / 1e9;
        samples.push_back(seconds * 1000.0);
        state.SetIterationTime(seconds);
    }
    player.stop();
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        const auto at = [&samples](double q) {
            return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))];
        };
        state.counters["p50_ms"] = at(0.5);
        state.counters["p95_ms"] = at(0.95);
        state.counters["max_ms"] = samples.back();
    }
}

void BM_PreviewFirstSoundStart(benchmark::State &state) {
    runFirstSound(state, false);
}
void BM_PreviewFirstSoundResume(benchmark::State &state) {
    runFirstSound(state, true);
}

BENCHMARK(BM_PreviewFirstSoundStart)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFirstSoundResume)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace preview_first_sound_bench
