// The player that is heard, against a real sound server the test starts: a
// PulseAudio daemon with one null sink in a folder of its own, which the
// player reaches as the default server (PULSE_SERVER), and preview clips
// from the fakes on a loopback host. What reaches the server is read with
// `pactl`. Waits are bounded waits for these real daemons; no test asserts
// how long anything took.
#include "host/platform/player_error.h"
#include "host/preview/audio_sink_slaving.h"
#include "host/preview/loader/deferred_preview_player.h"
#include "host/preview/loader/preview_module.h"
#include "host/preview/preview_music_player.h"
#include "tests/support/audio_clips/tone_clip.h"
#include "tests/support/fake_services/fake_http_host.h"
#include "tests/support/fake_services/fake_previews.h"
#include "tests/support/run_task.h"
#include "utils/qt_scheduler.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace lirva::host::preview {
namespace {

using platform::PlaybackStatus;
using platform::Song;

// Bounds of the waits for the daemons: far above what any of them takes.
constexpr int kSoundBoundMs = 15'000;

// Runs the loop until `condition` holds or `boundMs` has passed.
bool previewWaitFor(const std::function<bool()> &condition, int boundMs = kSoundBoundMs) {
    const QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct SinkInput {
    bool corked = false;
    QString application;
};

// A PulseAudio daemon with a null sink; stopping and starting it again keeps
// its socket, as a restarted desktop sound server does.
class PreviewSoundServer {
public:
    bool start() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !m_folder.isValid()) {
            return false;
        }
        m_daemon = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        environment.remove(QStringLiteral("PULSE_SERVER"));
        m_daemon->setProcessEnvironment(environment);
        m_daemon->setProcessChannelMode(QProcess::MergedChannels);
        m_daemon->start(program, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                                  QStringLiteral("--exit-idle-time=-1"),
                                  QStringLiteral("--load=module-null-sink sink_name=preview_test"),
                                  QStringLiteral("--load=module-native-protocol-unix")});
        return m_daemon->waitForStarted(10'000) &&
               previewWaitFor([this]() { return QFileInfo::exists(socket()); });
    }

    void stop() {
        if (!m_daemon) {
            return;
        }
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(10'000)) {
            m_daemon->kill();
            m_daemon->waitForFinished(10'000);
        }
        m_daemon.reset();
        QFile::remove(socket());
    }

    [[nodiscard]] QString socket() const {
        return m_folder.path() + QStringLiteral("/pulse/native");
    }
    [[nodiscard]] QString address() const { return QStringLiteral("unix:") + socket(); }

    [[nodiscard]] QList<SinkInput> sinkInputs() const {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"),
                    {QStringLiteral("--server"), address(), QStringLiteral("list"),
                     QStringLiteral("sink-inputs")});
        QList<SinkInput> inputs;
        if (!pactl.waitForFinished(5'000)) {
            return inputs;
        }
        const QStringList lines = QString::fromUtf8(pactl.readAllStandardOutput()).split(u'\n');
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1String("Sink Input #"))) {
                inputs.append(SinkInput{});
            } else if (inputs.isEmpty()) {
                continue;
            } else if (line.startsWith(QLatin1String("Corked:"))) {
                inputs.last().corked = line.endsWith(QLatin1String("yes"));
            } else if (line.startsWith(QLatin1String("application.name = "))) {
                inputs.last().application = line.section(u'"', 1, 1);
            }
        }
        return inputs;
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_daemon;
};

// What the player's log says, for the warnings of skipped clips.
class PreviewLogCapture {
public:
    PreviewLogCapture() {
        const std::lock_guard lock(mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(&PreviewLogCapture::handle);
    }
    ~PreviewLogCapture() { qInstallMessageHandler(m_previous); }

    [[nodiscard]] static QStringList warnings() {
        const std::lock_guard lock(mutex());
        return lines();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtWarningMsg && qstrcmp(context.category, "lirva.host.preview") == 0) {
            const std::lock_guard lock(mutex());
            lines().append(text);
        }
    }
    static std::mutex &mutex() {
        static std::mutex instance;
        return instance;
    }
    static QStringList &lines() {
        static QStringList instance;
        return instance;
    }

    QtMessageHandler m_previous = nullptr;
};

// The clips on a loopback host: the fakes' previews at "/previews/<id>",
// bytes that are no audio at "/garbage/<id>", and nothing anywhere else.
class FakePreviewsHost {
public:
    FakePreviewsHost()
        : m_host(QStringLiteral("clips"), [this](const test::FakeHttpRequest &request) {
            const QStringList parts = request.path.split(u'/', Qt::SkipEmptyParts);
            if (auto clip = m_previews.answer(request, parts)) {
                return *clip;
            }
            if (parts.value(0) == QLatin1String("garbage")) {
                QByteArray noise(64 * 1024, '\0');
                quint32 state = 2'463'534'242U;
                for (char &byte : noise) {
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    byte = static_cast<char>(state & 0xFFU);
                }
                return test::FakeHttpReply{200, "audio/mp4", noise};
            }
            return test::FakeHttpReply::notFound();
        }) {}

    bool listen(quint16 port) { return m_host.listen(port); }
    // The length of the clips served from now on.
    void setClipMs(int clipMs) { m_previews.setClipMs(clipMs); }
    [[nodiscard]] QString authority() const { return m_host.authority(); }
    [[nodiscard]] const test::ToneClip &clipFor(const QString &id) {
        return m_previews.clipFor(id);
    }

private:
    // Five-second clips, so that a test hears one end within seconds.
    test::FakePreviews m_previews{5'000};
    test::FakeHttpHost m_host;
};

class PreviewPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sound = new PreviewSoundServer();
        if (sound->start()) {
            // Every stream of this process goes to the test's server.
            previousServer = qgetenv("PULSE_SERVER");
            qputenv("PULSE_SERVER", sound->address().toUtf8());
            started = true;
        }
    }

    static void TearDownTestSuite() {
        // The tests after these ones do not reach for a server that is gone.
        if (started) {
            if (previousServer.isEmpty()) {
                qunsetenv("PULSE_SERVER");
            } else {
                qputenv("PULSE_SERVER", previousServer);
            }
            started = false;
        }
        if (sound != nullptr) {
            sound->stop();
        }
        delete sound;
        sound = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(started) << "the PulseAudio daemon did not start (scripts/bootstrap installs "
                                "it)";
        ASSERT_TRUE(clips.listen(0));
        // A previous test's stream is gone before this one starts.
        ASSERT_TRUE(previewWaitFor([]() { return sound->sinkInputs().isEmpty(); }));
    }

    // A catalogue song whose own length is far longer than its clip.
    Song song(const QString &id, const QString &clipPath) {
        Song song;
        song.id = id;
        song.title = QStringLiteral("Song ") + id;
        song.artistName = QStringLiteral("Artist");
        song.durationSeconds = 195.0;
        if (!clipPath.isEmpty()) {
            song.previews = {
                platform::Preview{QStringLiteral("http://") + clips.authority() + clipPath}};
        }
        return song;
    }
    Song playable(const QString &id) { return song(id, QStringLiteral("/previews/") + id); }

    [[nodiscard]] static QList<SinkInput> streams() { return sound->sinkInputs(); }
    // One stream of the app, playing (or corked).
    [[nodiscard]] static bool oneAppStream(bool corked) {
        const QList<SinkInput> inputs = streams();
        return inputs.size() == 1 && inputs.front().application == QLatin1String("Lirva") &&
               inputs.front().corked == corked;
    }

    [[nodiscard]] QString currentId() const {
        const auto entry = player.currentEntry();
        return entry ? entry->itemId().value_or(QString()) : QString();
    }

    void play() { test::runTask(player.playAsync()); }

    static inline PreviewSoundServer *sound = nullptr;
    static inline bool started = false;
    static inline QByteArray previousServer;

    FakePreviewsHost clips;
    PreviewMusicPlayer player{utils::QtScheduler::instance()};
};

TEST_F(PreviewPlayerTest, PlayingMakesOneStreamNamedForTheAppThatFollowsPlayAndPause) {
    player.setQueue({playable(QStringLiteral("1"))});
    play();
    EXPECT_EQ(player.state().status, PlaybackStatus::Playing);
    ASSERT_TRUE(previewWaitFor([]() { return oneAppStream(false); }))
        << streams().size() << " stream(s)";
    player.pause();
    EXPECT_EQ(player.state().status, PlaybackStatus::Paused);
    ASSERT_TRUE(previewWaitFor([]() { return oneAppStream(true); }));
    play();
    ASSERT_TRUE(previewWaitFor([]() { return oneAppStream(false); }));
    player.stop();
    EXPECT_EQ(player.state().status, PlaybackStatus::Stopped);
    EXPECT_EQ(player.playbackTime(), 0.0);
}

// Whether this process has mapped the player's module (this program links
// the player itself, but not the module).
bool previewModuleMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libPreviewPlayer.so");
}

// The program's player: the module is loaded (found on this program's run
// path, as the program finds it) when the first songs are queued, and what
// then plays is heard. The only test here that loads it.
TEST_F(PreviewPlayerTest, TheModuleIsLoadedWithTheFirstQueueAndItsPlayerIsHeard) {
    DeferredPreviewPlayer deferred([](QString *error) {
        return loadPreviewModulePlayer(utils::QtScheduler::instance(), error);
    });
    deferred.setRepeatMode(platform::RepeatMode::One);
    EXPECT_FALSE(deferred.loaded());
    EXPECT_FALSE(previewModuleMapped());

    deferred.setQueue({playable(QStringLiteral("1"))});
    ASSERT_TRUE(deferred.loaded());
    EXPECT_TRUE(previewModuleMapped());
    EXPECT_EQ(deferred.state().repeatMode, platform::RepeatMode::One);
    QSignalSpy changes(&deferred, &platform::MusicPlayer::stateChanged);
    test::runTask(deferred.playAsync());
    EXPECT_EQ(deferred.state().status, PlaybackStatus::Playing);
    ASSERT_TRUE(previewWaitFor([]() { return oneAppStream(false); }))
        << streams().size() << " stream(s)";
    ASSERT_TRUE(previewWaitFor([&deferred]() { return deferred.playbackTime() >= 0.5; }));
    // The clip's length, known once it loaded, came through from the module.
    EXPECT_TRUE(deferred.currentEntry()->durationSeconds().has_value());
    EXPECT_GE(changes.count(), 2);
    deferred.pause();
    ASSERT_TRUE(previewWaitFor([]() { return oneAppStream(true); }));
}

TEST_F(PreviewPlayerTest, TheServicesAacClipsPlayAndReportTheClipsLength) {
    ASSERT_TRUE(test::canMakeMp4AacClips()) << "gstreamer1.0-libav is missing (scripts/bootstrap)";
    ASSERT_EQ(clips.clipFor(QStringLiteral("1")).contentType(), "audio/mp4");
    QSignalSpy changes(&player, &platform::MusicPlayer::stateChanged);
    player.setQueue({playable(QStringLiteral("1"))});
    // Not the song's 195 s: nothing is known before the clip has loaded.
    EXPECT_EQ(player.entries().front().durationSeconds(), std::nullopt);
    play();
    ASSERT_TRUE(previewWaitFor([this]() { return player.playbackTime() >= 1.0; }));
    const auto duration = player.currentEntry()->durationSeconds();
    ASSERT_TRUE(duration.has_value());
    // These clips last five seconds; AAC pads them by a frame or two.
    EXPECT_NEAR(*duration, 5.0, 0.1);
    // Told twice: playing, and the length once it was known.
    EXPECT_GE(changes.count(), 2);
    EXPECT_EQ(player.state().audioVariant, platform::AudioVariant::LossyStereo);
    EXPECT_TRUE(player.playsPreviews());
}

TEST_F(PreviewPlayerTest, ThePositionFollowsTheAudioAndASeekLandsWhereAsked) {
    player.setQueue({playable(QStringLiteral("1")), playable(QStringLiteral("2"))});
    play();
    ASSERT_TRUE(previewWaitFor([this]() { return player.playbackTime() >= 0.5; }));
    player.setPlaybackTime(3.0);
    ASSERT_TRUE(previewWaitFor([this]() { return player.playbackTime() >= 3.0; }));
    EXPECT_LT(player.playbackTime(), 4.5);

    // Before its clip has loaded, a seek waits for it, and the clip starts
    // there rather than from its beginning (a little later: the song goes on
    // while the clip loads).
    ASSERT_TRUE(player.setCurrentEntry(player.entries().at(1).id));
    player.setPlaybackTime(2.0);
    EXPECT_GE(player.playbackTime(), 2.0);
    QList<double> readings;
    ASSERT_TRUE(previewWaitFor([this, &readings]() {
        readings.append(player.playbackTime());
        return player.playbackTime() > 2.2;
    }));
    EXPECT_EQ(player.loadedClip().path(), QStringLiteral("/previews/2"));
    EXPECT_GE(*std::min_element(readings.cbegin(), readings.cend()), 2.0);
}

// The player's sink follows the pipeline's clock by its own slaving, which
// leaves out the sound server's wrong readings (SinkSkewSlavingTest), and
// not by GStreamer's skew slaving, which wrote a clip hours ahead on one.
TEST_F(PreviewPlayerTest, ItsAudioSinkSlavesByTheSlavingThatLeavesOutWrongReadings) {
    const int before = audioSinksSlaved();
    player.setQueue({playable(QStringLiteral("1"))});
    play();
    ASSERT_TRUE(previewWaitFor([this]() { return player.playbackTime() >= 0.5; }));
    EXPECT_GT(audioSinksSlaved(), before);
    ASSERT_TRUE(previewWaitFor([]() { return oneAppStream(false); }));
}

// What a listener does each time its host pauses and plays again, sixteen
// times over: the paused clip is put where the host is and plays on, and
// never stands still. After such a seek back and play libpulse at times read
// the stream's time thousands of hours on (in 3 of 4 runs of twelve rounds),
// and so for the rest of that stream: GStreamer's skew slaving wrote the
// clip that far ahead at once, and any slaving did at the stream's next
// calibration (its next play).
TEST_F(PreviewPlayerTest, PausesSeeksAndPlaysNeverStall) {
    const PreviewLogCapture log;
    clips.setClipMs(10'000);
    player.setQueue({playable(QStringLiteral("1"))});
    play();
    ASSERT_TRUE(previewWaitFor([this]() { return player.playbackTime() >= 0.5; }));
    for (int round = 0; round < 16; ++round) {
        player.pause();
        ASSERT_TRUE(previewWaitFor([]() { return oneAppStream(true); })) << "round " << round;
        player.setPlaybackTime(0.5);
        play();
        // A stall is told 1.5 s after the output stood still, which it did
        // about 0.2 s into the play.
        ASSERT_TRUE(previewWaitFor([&]() {
            return !PreviewLogCapture::warnings().isEmpty() || player.playbackTime() >= 2.6;
        })) << "round "
            << round;
        ASSERT_EQ(PreviewLogCapture::warnings(), QStringList()) << "round " << round;
    }
    EXPECT_EQ(player.state().status, PlaybackStatus::Playing);
}

// The last resort, should an output stall all the same: what a listener
// does each time its host pauses and plays again, the paused clip put where
// the host is and played on. A stream that stood still about 0.2 s into the
// play (its sink's clock calibrated on libpulse's reading of the stream's
// time, thousands of hours on) did the same after every seek. Once the
// player has told a stall, the clip plays on, loaded afresh: no second
// stall. The sink's slaving and the player's reload of a stream whose clock
// read wrong keep the stall from coming (PausesSeeksAndPlaysNeverStall);
// rounds without one have nothing to recover from.
TEST_F(PreviewPlayerTest, AStalledOutputPlaysOnOnceLoadedAgain) {
    const PreviewLogCapture log;
    clips.setClipMs(10'000);
    player.setQueue({playable(QStringLiteral("1"))});
    play();
    ASSERT_TRUE(previewWaitFor([this]() { return player.playbackTime() >= 0.5; }));
    const auto stalled = []() { return !PreviewLogCapture::warnings().isEmpty(); };
    for (int round = 0; round < 12 && !stalled(); ++round) {
        player.pause();
        ASSERT_TRUE(previewWaitFor([]() { return oneAppStream(true); })) << "round " << round;
        player.setPlaybackTime(0.5);
        play();
        // Long enough for the player to have told a stall (1.5 s standing,
        // checked every 0.25 s).
        ASSERT_TRUE(previewWaitFor([&]() { return stalled() || player.playbackTime() >= 2.6; }))
            << "round " << round;
    }
    if (!stalled()) {
        GTEST_SKIP() << "the output did not stall in 12 rounds";
    }
    const double from = player.playbackTime();
    // A stream that stalls again does so 0.2 s into its seek, and is told
    // 1.75 s later at most.
    ASSERT_TRUE(previewWaitFor([&]() {
        return PreviewLogCapture::warnings().size() > 1 || player.playbackTime() >= from + 3.0;
    }));
    const QStringList warnings = PreviewLogCapture::warnings();
    EXPECT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_EQ(player.state().status, PlaybackStatus::Playing);
    ASSERT_TRUE(previewWaitFor([]() { return oneAppStream(false); }));
}

// The position the app is told is where another player, put there now,
// would be heard with this one: ahead of what is heard by the time this
// output took from its start to its sound (never a whole second), and where
// it stands once paused.
TEST_F(PreviewPlayerTest, TheAimedPositionIsAheadOfTheSoundByTheOutputsStart) {
    player.setQueue({playable(QStringLiteral("1"))});
    play();
    ASSERT_TRUE(previewWaitFor([this]() { return player.playbackTime() >= 0.5; }));
    const double heard = player.playbackTime();
    const double aimed = player.aimedPlaybackTime();
    EXPECT_GT(aimed, heard);
    EXPECT_LT(aimed - heard, 1.0);
    player.pause();
    EXPECT_EQ(player.aimedPlaybackTime(), player.playbackTime());
}

// A clip that has loaded starts to run then, not when it was asked for:
// whoever read its position while it loaded is told to read it again, also
// when its length was known before (the same clip again tells nothing else).
TEST_F(PreviewPlayerTest, TellsWhenALoadedClipStartsToRun) {
    player.setQueue({playable(QStringLiteral("1"))});
    play();
    ASSERT_TRUE(previewWaitFor([this]() { return player.playbackTime() >= 0.2; }));
    player.setQueue({playable(QStringLiteral("1"))});
    play();
    QSignalSpy changes(&player, &platform::MusicPlayer::stateChanged);
    ASSERT_TRUE(previewWaitFor([this]() { return player.playbackTime() >= 0.2; }));
    EXPECT_GE(changes.count(), 1);
}

struct HeldSeekCase {
    const char *name;
    // Paused this long after the seek was asked (0: never), and for how long.
    qint64 pauseAfterMs;
    qint64 pausedForMs;
    // Where the clip is to start, in seconds, once it has loaded.
    double landsAt;
};

class PreviewHeldSeek
    : public PreviewPlayerTest
    , public ::testing::WithParamInterface<HeldSeekCase> {};

// A seek asked while the clip still loads is where the song is to be at
// that moment: while the load takes its time the song goes on (not while
// paused), and the clip starts where the song is by then. The time of the
// load comes from the scheduler's clock, held still while the real clip
// loads, so that it is known to the millisecond.
TEST_P(PreviewHeldSeek, StartsTheClipWhereTheSongIsOnceItHasLoaded) {
    const auto &c = GetParam();
    utils::VirtualScheduler clock;
    PreviewMusicPlayer held(clock);
    held.setQueue({playable(QStringLiteral("1"))});
    test::runTask(held.playAsync());
    held.setPlaybackTime(1.0);
    ASSERT_EQ(held.playbackTime(), 1.0);
    qint64 waited = 1'500;
    if (c.pauseAfterMs > 0) {
        clock.advance(c.pauseAfterMs);
        held.pause();
        clock.advance(c.pausedForMs);
        test::runTask(held.playAsync());
        waited -= c.pauseAfterMs;
    }
    clock.advance(waited);
    EXPECT_EQ(held.playbackTime(), c.landsAt);
    // The clip loads in real time; the clock stands still meanwhile, so what
    // the player reads once it plays is where it landed plus what it played.
    QList<double> readings;
    ASSERT_TRUE(previewWaitFor([&]() {
        clock.runPending();
        readings.append(held.playbackTime());
        return held.loadedClip().path() == QLatin1String("/previews/1") &&
               held.playbackTime() > c.landsAt + 0.2;
    }));
    EXPECT_GE(*std::min_element(readings.cbegin(), readings.cend()), c.landsAt);
    EXPECT_EQ(held.state().status, PlaybackStatus::Playing);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewHeldSeek,
                         ::testing::Values(HeldSeekCase{"playingThroughTheLoad", 0, 0, 2.5},
                                           HeldSeekCase{"pausedForASecondOfIt", 500, 1'000, 2.5}),
                         [](const ::testing::TestParamInfo<HeldSeekCase> &info) {
                             return info.param.name;
                         });

TEST_F(PreviewPlayerTest, NextAndPreviousLandOnTheirEntriesFromTheStart) {
    player.setQueue({playable(QStringLiteral("1")), playable(QStringLiteral("2")),
                     playable(QStringLiteral("3"))});
    play();
    ASSERT_TRUE(previewWaitFor([this]() { return player.playbackTime() >= 1.0; }));
    test::runTask(player.skipToNextEntryAsync());
    EXPECT_EQ(currentId(), QStringLiteral("2"));
    EXPECT_EQ(player.loadedClip().path(), QStringLiteral("/previews/2"));
    EXPECT_LT(player.playbackTime(), 1.0);
    ASSERT_TRUE(previewWaitFor([this]() { return player.playbackTime() >= 0.5; }));
    test::runTask(player.skipToPreviousEntryAsync());
    EXPECT_EQ(currentId(), QStringLiteral("1"));
    EXPECT_EQ(player.loadedClip().path(), QStringLiteral("/previews/1"));
    ASSERT_TRUE(previewWaitFor([]() { return oneAppStream(false); }));
    EXPECT_EQ(player.state().status, PlaybackStatus::Playing);
}

TEST_F(PreviewPlayerTest, TheEndOfAClipMovesToTheNextItemAndTheLastOneStops) {
    // Short clips heard to their ends, no seek towards the end: after a
    // flushing seek GStreamer's PulseAudio sink, slaved to the pipeline's
    // clock, can take a stream underflow at that moment (a loaded machine) for
    // a clock skew of thousands of hours and never reach the end of the clip.
    clips.setClipMs(1'500);
    player.setQueue({playable(QStringLiteral("1")), playable(QStringLiteral("2"))});
    play();
    ASSERT_TRUE(previewWaitFor([this]() { return currentId() == QLatin1String("2"); }));
    EXPECT_EQ(player.state().status, PlaybackStatus::Playing);
    double heard = 0.0;
    ASSERT_TRUE(previewWaitFor([this, &heard]() {
        heard = std::max(heard, player.playbackTime());
        return player.state().status == PlaybackStatus::Stopped;
    }));
    // The second clip was heard before the queue ran out.
    EXPECT_GE(heard, 0.5);
    EXPECT_EQ(currentId(), QStringLiteral("2"));
}

struct UnplayableClipCase {
    const char *name;
    // The first song's clip; empty: the song has no preview.
    const char *clipPath;
    // What the warning names.
    const char *reason;
};

class PreviewUnplayableClip
    : public PreviewPlayerTest
    , public ::testing::WithParamInterface<UnplayableClipCase> {};

TEST_P(PreviewUnplayableClip, IsSkippedWithAWarningAndTheNextOnePlays) {
    const auto &c = GetParam();
    const PreviewLogCapture log;
    player.setQueue({song(QStringLiteral("bad"), QString::fromLatin1(c.clipPath)),
                     playable(QStringLiteral("2"))});
    play();
    ASSERT_TRUE(previewWaitFor(
        [this]() { return currentId() == QLatin1String("2") && player.playbackTime() >= 0.5; }));
    EXPECT_EQ(player.state().status, PlaybackStatus::Playing);
    ASSERT_TRUE(previewWaitFor([]() { return oneAppStream(false); }));
    const QStringList warnings = PreviewLogCapture::warnings();
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.front().contains(QLatin1String("bad")));
    EXPECT_TRUE(warnings.front().contains(QLatin1String(c.reason)))
        << warnings.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewUnplayableClip,
    ::testing::Values(UnplayableClipCase{"noPreview", "", "The item cannot be played."},
                      UnplayableClipCase{"notFound", "/none", "its preview cannot be played"},
                      UnplayableClipCase{"notAudio", "/garbage/1", "its preview cannot be played"}),
    [](const ::testing::TestParamInfo<UnplayableClipCase> &info) { return info.param.name; });

TEST_F(PreviewPlayerTest, AQueueOfNothingPlayableStopsAfterOneRound) {
    const PreviewLogCapture log;
    player.setRepeatMode(platform::RepeatMode::All);
    player.setQueue({song(QStringLiteral("a"), QString()), song(QStringLiteral("b"), QString())});
    play();
    ASSERT_TRUE(
        previewWaitFor([this]() { return player.state().status == PlaybackStatus::Stopped; }));
    EXPECT_LE(PreviewLogCapture::warnings().size(), 3);
    EXPECT_TRUE(streams().isEmpty());
}

TEST_F(PreviewPlayerTest, ASongWithoutAPreviewCannotBeQueued) {
    EXPECT_FALSE(player.canPlay(song(QStringLiteral("a"), QString())));
    EXPECT_TRUE(player.canPlay(playable(QStringLiteral("b"))));
    try {
        test::runTask(player.insertAtTailAsync(song(QStringLiteral("a"), QString())));
        FAIL() << "queued a song without a preview";
    } catch (const platform::PlayerError &error) {
        EXPECT_EQ(error.code(), 3);
        EXPECT_EQ(error.description(), QStringLiteral("The item cannot be played."));
    }
    EXPECT_TRUE(player.entries().isEmpty());
}

// Last: it stops the suite's sound server and starts it again.
TEST_F(PreviewPlayerTest, LosingTheSoundServerInterruptsAndPlaybackGoesOnWhenItIsBack) {
    player.setQueue({playable(QStringLiteral("1")), playable(QStringLiteral("2"))});
    play();
    ASSERT_TRUE(previewWaitFor([this]() { return player.playbackTime() >= 1.0; }));
    ASSERT_TRUE(previewWaitFor([]() { return oneAppStream(false); }));
    const double before = player.playbackTime();
    sound->stop();
    ASSERT_TRUE(
        previewWaitFor([this]() { return player.state().status == PlaybackStatus::Interrupted; }));
    // Nothing was skipped: it waits on the same entry, where it was. What
    // the lost server had buffered but not played is not counted as heard,
    // so the position may step back by that much (well under 0.25 s), never
    // to the start.
    EXPECT_EQ(currentId(), QStringLiteral("1"));
    const double where = player.playbackTime();
    EXPECT_GE(where, before - 0.25);
    ASSERT_TRUE(sound->start());
    ASSERT_TRUE(previewWaitFor([this]() {
        return player.state().status == PlaybackStatus::Playing && oneAppStream(false);
    }));
    EXPECT_EQ(currentId(), QStringLiteral("1"));
    EXPECT_GE(player.playbackTime(), where - 0.5);
}

} // namespace
} // namespace lirva::host::preview
