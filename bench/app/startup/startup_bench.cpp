// Start-up to the first frame of home, in a process of its own as a user
// starts it: the program `lirva` against the fake services, signed in, the
// intro seen, 1,000 songs in the song caches and a saved queue of 500
// songs. The yardstick is a bare Qt window's start on the same machine
// (startup_bare_window). Each repetition starts one process from the same
// seeded folders; the medians are what counts. Goals: home's first frame
// within 1.5x the bare window's time, peak memory within 3x. Home comes
// after the splash's minimum time (1,400 ms), so the app's own first frame,
// the splash's, is measured too. Resident memory is read once the program
// has settled at home (BM_ResidentAtHome), beside the bare window's, which
// then shows one label (goal: within 2x).
#include "app/apple/song/song.h"
#include "app/base/config/preference_store.h"
#include "app/catalogue/isrc_song.h"
#include "app/playback/current_play_model.h"
#include "cache/cache_transaction.h"
#include "cache/cache_value_codec.h"
#include "cache/feature_databases.h"
#include "host/platform/music_user_settings.h"
#include "tests/support/fake_services/fake_services.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <algorithm>
#include <cstdio>
#include <map>

#include <benchmark/benchmark.h>

namespace {

using namespace lirva;
using namespace lirva::app;
using Json = nlohmann::ordered_json;

constexpr int kStartupCachedSongs = 1'000;
constexpr int kStartupQueueSongs = 500;
constexpr int kStartupLimitMs = 60'000;
// From launch to the reading of the resident memory: home is up after the
// splash's 1,400 ms, and the start's freed heap goes back 2 s after that.
constexpr int kResidentSettleMs = 7'000;

// Runs `task` on the loop until it ends.
void startupRun(QCoro::Task<void> task) {
    QEventLoop loop;
    bool done = false;
    auto runner = [](QCoro::Task<void> inner, bool *finished,
                     QEventLoop *waiting) -> QCoro::Task<void> {
        co_await std::move(inner);
        *finished = true;
        waiting->quit();
    };
    utils::spawn(runner(std::move(task), &done, &loop));
    if (!done) {
        loop.exec();
    }
}

apple::SongPtr startupSong(int index) {
    const std::string id = std::to_string(800'000'000 + index);
    char isrc[16];
    std::snprintf(isrc, sizeof isrc, "QZBEN%07d", index);
    const Json map{{"id", id},
                   {"type", "songs"},
                   {"href", "/v1/catalog/us/songs/" + id},
                   {"attributes",
                    {{"name", "Bench Song " + std::to_string(index)},
                     {"artistName", "Bench Artist " + std::to_string(index % 50)},
                     {"albumName", "Bench Album " + std::to_string(index % 80)},
                     {"durationInMillis", 180'000 + index},
                     {"isrc", isrc},
                     {"genreNames", {"Pop", "Music"}},
                     {"url", "https://music.example/us/song/" + id},
                     {"playParams", {{"id", id}, {"kind", "song"}}},
                     {"artwork",
                      {{"url", "https://music.example/artwork/" + std::to_string(index % 80) +
                                   "/{w}x{h}bb.png"},
                       {"width", 1200},
                       {"height", 1200},
                       {"bgColor", "1d1d1f"}}}}}};
    return apple::Song::fromMap(map, {});
}

// The folders as a signed-in user who used the app left them.
QCoro::Task<void> startupSeed(QString dataFolder) {
    QDir().mkpath(dataFolder);
    utils::Scheduler &scheduler = utils::QtScheduler::instance();
    {
        auto manager = std::make_shared<cache::SettingsDriftManager>(dataFolder, scheduler);
        base::config::PreferenceStore settings(manager,
                                               utils::LoggerDi::logger(QStringLiteral("bench")),
                                               QStringLiteral("StartupBench"));
        co_await settings.putBoolAsync(QStringLiteral("intro"), true);
        co_await settings.putBoolAsync(QStringLiteral("homeSc"), true);
        co_await settings.putBoolAsync(QStringLiteral("librarySync"), true);
    }
    std::vector<apple::SongPtr> songs;
    {
        cache::SongDriftManager songCache(dataFolder, scheduler);
        cache::SongIsrcDriftManager isrcCache(dataFolder, scheduler);
        cache::SongIdDriftManager idCache(dataFolder, scheduler);
        for (int i = 0; i < kStartupCachedSongs; ++i) {
            apple::SongPtr song = startupSong(i);
            const QString isrc = song->isrcKey().value_or(QString());
            const QString id = song->id.value_or(QString());
            const catalogue::IsrcSong entry(isrc, song, QStringLiteral("us"));
            Json ids = Json::array();
            ids.push_back(id.toStdString());
            Json stored = entry.toJson();
            co_await songCache.putItemAsync(QStringLiteral("us-") + isrc, std::move(stored));
            co_await isrcCache.putItemAsync(isrc, std::move(ids));
            co_await idCache.putStringItemAsync(id, isrc);
            songs.push_back(std::move(song));
        }
    }
    {
        songs.resize(kStartupQueueSongs);
        playback::CurrentPlayModel::Args args;
        args.current = 0;
        args.songs = std::move(songs);
        const playback::CurrentPlayModel model(QStringLiteral("Bench queue"), std::move(args));
        Json state = model.toDtoMap();
        const Json queue = state["songs"];
        state.erase("songs");
        state.erase("resources");
        cache::CurrentPlayDriftManager currentPlay(dataFolder, scheduler);
        const auto write = [state, queue](cache::CacheTransaction &transaction) {
            transaction.putString(QStringLiteral("currentSongs"),
                                  cache::CacheValueCodec::encode(queue));
            transaction.putString(QStringLiteral("currentState"),
                                  cache::CacheValueCodec::encode(state));
            return true;
        };
        (void)co_await currentPlay.transactAsync(write);
    }
}

// Without a session bus there is no secret store: the host takes a token
// it finds in its settings file into memory for the run, as it does when it
// moves an older file's token, so each start is signed in.
bool startupWriteTokenFile(const QString &configFolder) {
    const host::platform::MusicUserSettingsFile file(configFolder +
                                                     QStringLiteral("/lirva/music-service.json"));
    return file.write({QString::fromLatin1(test::FakeServices::kUserToken), QStringLiteral("us")});
}

// The fake services, their configuration and the seeded folders, made once.
struct StartupBed {
    StartupBed() {
        root = seeded.path();
        QDir(root).mkpath(QStringLiteral("cfg"));
        ready = fakes.start(0) && fakes.writeConfiguration(root + QStringLiteral("/fake.json")) &&
                startupWriteTokenFile(root + QStringLiteral("/cfg")) &&
                fakes.writeHostMusicSettings(root + QStringLiteral("/cfg"));
        startupRun(startupSeed(root + QStringLiteral("/data/Lirva")));
    }

    // A fresh copy of the seeded folders for one start.
    QString freshCopy() {
        run = std::make_unique<QTemporaryDir>();
        const QString target = run->path();
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-a"), root + QStringLiteral("/."), target});
        QDir(target).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(target + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return target;
    }

    QTemporaryDir seeded;
    QString root;
    test::FakeServices fakes;
    bool ready = false;
    std::unique_ptr<QTemporaryDir> run;
};

StartupBed &startupBed() {
    static StartupBed bed;
    return bed;
}

struct StartupRun {
    bool ok = false;
    double ms = 0;
    qint64 peakRssKb = 0;
};

// Starts `program` and waits for its report; the time runs from the start
// request to the report's arrival.
// LIRVA_STARTUP_WRAPPER runs the program under a tool (a profiler, a
// debugger); what is measured is then the tool's process.
void startupStart(QProcess &process, const QString &program, const QStringList &arguments) {
    QStringList command = QProcess::splitCommand(qEnvironmentVariable("LIRVA_STARTUP_WRAPPER"));
    command << program << arguments;
    process.start(command.takeFirst(), command);
}

StartupRun startupMeasure(const QString &program, const QProcessEnvironment &environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray output;
    StartupRun result;
    QEventLoop loop;
    QElapsedTimer clock;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&]() {
        output += process.readAllStandardOutput();
        const qsizetype at = output.indexOf("peak-rss-kb ");
        if (at >= 0 && output.indexOf('\n', at) > at) {
            result.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            result.peakRssKb = output.mid(at + 12, output.indexOf('\n', at) - at - 12).toLongLong();
            result.ok = true;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kStartupLimitMs, &loop, &QEventLoop::quit);
    clock.start();
    startupStart(process, program, {});
    loop.exec();
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished(5'000);
    }
    return result;
}

QProcessEnvironment startupEnvironment(const QString &folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/cfg"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/runtime"));
    // No session bus: the host keeps the tokens in memory, as on a desktop
    // without a secret store.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

void startupReport(benchmark::State &state, const QString &program, const QString &probe) {
    StartupBed &bed = startupBed();
    if (!bed.ready) {
        state.SkipWithError("the fake services did not start");
        return;
    }
    double peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = bed.freshCopy();
        state.ResumeTiming();
        QProcessEnvironment environment = startupEnvironment(folder);
        if (!probe.isEmpty()) {
            environment.insert(QStringLiteral("LIRVA_FIRST_FRAME_PROBE"), probe);
            environment.insert(QStringLiteral("LIRVA_CONFIG_FILE"),
                               bed.root + QStringLiteral("/fake.json"));
        }
        const StartupRun run = startupMeasure(program, environment);
        if (!run.ok) {
            state.SkipWithError("the program gave no first-frame report");
            return;
        }
        state.SetIterationTime(run.ms / 1000.0);
        peakKb = std::max(peakKb, static_cast<double>(run.peakRssKb));
    }
    state.counters["peak_rss_mb"] = peakKb / 1024.0;
}

// The process's resident memory in KiB (VmRSS); 0 when unknown.
qint64 residentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// With LIRVA_STARTUP_SMAPS set, where the resident memory is, by mapped
// file (the heap and anonymous maps by their kind), largest first.
void residentReport(qint64 pid, const QString &name) {
    if (qEnvironmentVariableIsEmpty("LIRVA_STARTUP_SMAPS")) {
        return;
    }
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly)) {
        return;
    }
    std::map<QByteArray, qint64> byMapping;
    QByteArray current;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !line.endsWith(':') &&
            !fields[0].endsWith(':')) {
            current = fields.size() >= 6 ? fields[5] : QByteArrayLiteral("[anonymous]");
        } else if (line.startsWith("Rss:")) {
            byMapping[current] += fields.value(1).toLongLong();
        }
    }
    std::vector<std::pair<qint64, QByteArray>> sorted;
    for (const auto &[mapping, kb] : byMapping) {
        sorted.emplace_back(kb, mapping);
    }
    std::sort(sorted.rbegin(), sorted.rend());
    std::fprintf(stderr, "resident by mapping, %s:\n", qPrintable(name));
    for (const auto &[kb, mapping] : sorted) {
        if (kb >= 100) {
            std::fprintf(stderr, "  %8lld KiB  %s\n", static_cast<long long>(kb),
                         mapping.constData());
        }
    }
}

// Starts the program, reads its resident memory once it has settled and
// ends it.
qint64 residentMeasure(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    startupStart(process, program, arguments);
    if (!process.waitForStarted(10'000)) {
        return 0;
    }
    QEventLoop loop;
    QTimer::singleShot(kResidentSettleMs, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 pid = process.processId();
    const qint64 kb = process.state() == QProcess::Running ? residentKb(pid) : 0;
    if (kb > 0) {
        residentReport(pid, QFileInfo(program).fileName());
    }
    process.terminate();
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished(5'000);
    }
    return kb;
}

void residentReportRuns(benchmark::State &state, const QString &program,
                        const QStringList &arguments, bool app) {
    StartupBed &bed = startupBed();
    if (!bed.ready) {
        state.SkipWithError("the fake services did not start");
        return;
    }
    double kb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = bed.freshCopy();
        QProcessEnvironment environment = startupEnvironment(folder);
        if (app) {
            environment.insert(QStringLiteral("LIRVA_CONFIG_FILE"),
                               bed.root + QStringLiteral("/fake.json"));
        }
        kb = static_cast<double>(residentMeasure(program, arguments, environment));
        state.ResumeTiming();
        if (kb <= 0) {
            state.SkipWithError("the program was not running when its memory was read");
            return;
        }
        state.SetIterationTime(kResidentSettleMs / 1000.0);
    }
    state.counters["resident_mb"] = kb / 1024.0;
}

QString startupProgram(const char *name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

void BM_StartToHomeFirstFrame(benchmark::State &state) {
    startupReport(state, startupProgram("lirva"), QStringLiteral("homePage"));
}

// The app's own first frame: the splash, which then stays its minimum
// 1,400 ms while the services start behind it.
void BM_StartToSplashFirstFrame(benchmark::State &state) {
    startupReport(state, startupProgram("lirva"), QStringLiteral("splashPage"));
}

void BM_BareQtWindowFirstFrame(benchmark::State &state) {
    startupReport(state, startupProgram("startup_bare_window"), QString());
}

// Resident memory once settled (the counter `resident_mb`; its median is
// the figure; the time is the wait).
void BM_ResidentAtHome(benchmark::State &state) {
    residentReportRuns(state, startupProgram("lirva"), {}, true);
}

void BM_ResidentBareQtWindow(benchmark::State &state) {
    residentReportRuns(state, startupProgram("startup_bare_window"), {QStringLiteral("--stay")},
                       false);
}

BENCHMARK(BM_BareQtWindowFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartToSplashFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartToHomeFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_ResidentBareQtWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ResidentAtHome)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
