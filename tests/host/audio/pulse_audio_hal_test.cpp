// Against a real sound server that the test starts in a folder of its own:
// a PulseAudio daemon with one null sink, reached through its socket.
#include "host/audio/output_volume.h"
#include "host/audio/pulse_audio_hal.h"
#include "host/audio/volume_channels.h"
#include "tests/host/audio/loopback_companion_server.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include <signal.h>

namespace {

using namespace lirva::host::audio;
using lirva::test::pumpUntil;
using lirva::toolkit::MethodResult;
using lirva::toolkit::Value;

// One daemon for the whole suite: starting it takes a moment.
class PulseAudioHalTest : public ::testing::Test {
protected:
    // No assertion stands here: a missing program or a socket that never appears just leaves
    // `server` empty, and SetUp then fails each test with a message that says so. `server` is
    // filled last, after both waits have succeeded, so a value in it means there is a daemon to
    // connect to.
    static void SetUpTestSuite() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) {
            return;
        }
        folder = new QTemporaryDir();
        daemon = new QProcess();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The daemon puts its socket under this folder as pulse/native, the path polled below,
        // which also keeps it apart from a daemon of the user's own session.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder->path());
        // Its cookie and state go to the test folder, not the user's home.
        environment.insert(QStringLiteral("HOME"), folder->path());
        // An inherited PULSE_SERVER would point at some other sound server.
        environment.remove(QStringLiteral("PULSE_SERVER"));
        daemon->setProcessEnvironment(environment);
        daemon->setProcessChannelMode(QProcess::MergedChannels);
        // With -n the default startup script is skipped, so the two modules named here are all
        // that gets loaded: the sink and the Unix socket. Staying in the foreground makes the
        // QProcess child the daemon itself, which terminate() can then reach. The negative idle
        // time keeps it alive between tests, when no client is connected.
        daemon->start(program, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                                QStringLiteral("--exit-idle-time=-1"),
                                QStringLiteral("--load=module-null-sink sink_name=lirva_test"),
                                QStringLiteral("--load=module-native-protocol-unix")});
        const QString socket = folder->path() + QStringLiteral("/pulse/native");
        // Ready once its socket is there.
        if (daemon->waitForStarted(10'000) &&
            pumpUntil([&socket]() { return QFileInfo::exists(socket); })) {
            server = QStringLiteral("unix:") + socket;
        }
    }

    // This runs even when SetUpTestSuite gave up early; `daemon` is then null and both deletes do
    // nothing. The process has to end before its folder is deleted, because its socket and state
    // lie in there. It gets ten seconds to end by itself before it is killed.
    static void TearDownTestSuite() {
        if (daemon != nullptr) {
            daemon->terminate();
            if (!daemon->waitForFinished(10'000)) {
                daemon->kill();
                daemon->waitForFinished(10'000);
            }
        }
        delete daemon;
        daemon = nullptr;
        delete folder;
        folder = nullptr;
    }

    // The connection is new for each test but the daemon is shared, so volumes set by one test are
    // still there in the next. Tests therefore set the levels they depend on, and those that mute
    // the sink unmute it before they end.
    void SetUp() override {
        ASSERT_FALSE(server.isEmpty()) << "the PulseAudio daemon did not start (scripts/bootstrap "
                                          "installs it)";
        hal = std::make_unique<PulseAudioHal>(server);
        ASSERT_TRUE(hal->isConnected());
    }

    // Owned by the suite, from SetUpTestSuite to TearDownTestSuite; both pointers stay null when
    // the program is not found.
    static inline QTemporaryDir *folder = nullptr;
    static inline QProcess *daemon = nullptr;
    // The address that clients connect to, or empty as long as no daemon is ready.
    static inline QString server;
    std::unique_ptr<PulseAudioHal> hal;
};

TEST_F(PulseAudioHalTest, TheNullSinkIsTheDefaultStereoOutput) {
    const AudioDeviceId sink = hal->defaultOutputDevice().value_or(kNoAudioDevice);
    ASSERT_NE(sink, kNoAudioDevice);
    EXPECT_EQ(hal->devices(), std::vector<AudioDeviceId>{sink});
    // The braces make a list with one entry of value 2, not a vector of two zeros.
    EXPECT_EQ(hal->outputChannels(sink), std::vector<std::uint32_t>{2});
    EXPECT_FALSE(hal->name(sink).value_or(QString()).isEmpty());
    EXPECT_EQ(hal->transport(sink), AudioTransport::other);
    // The volume belongs to the channels, numbered from 1, and the main element has no volume
    // control; the mute sits on the main element. The other tests address the sink in the same
    // way.
    EXPECT_FALSE(hal->hasControl(sink, AudioControl::volume, kMainElement));
    EXPECT_TRUE(hal->hasControl(sink, AudioControl::volume, 2));
    EXPECT_TRUE(hal->hasControl(sink, AudioControl::mute, kMainElement));
}

TEST_F(PulseAudioHalTest, AChannelVolumeAndTheMuteAreSetAndReadBack) {
    const AudioDeviceId sink = *hal->defaultOutputDevice();
    // Two different levels show that the channels are independent: channel 1 must still read 0.8
    // after channel 2 went to 0.4.
    ASSERT_TRUE(hal->setVolume(sink, 1, 0.8F));
    ASSERT_TRUE(hal->setVolume(sink, 2, 0.4F));
    // Volumes travel as integers of 1/65536 of the normal volume.
    EXPECT_NEAR(*hal->volume(sink, 1), 0.8F, 1.0F / 65536);
    // 0.4 of the normal volume is 26214.4 steps, which no integer holds, so the value read back
    // may be off by part of a step whichever way it was rounded.
    EXPECT_NEAR(*hal->volume(sink, 2), 0.4F, 1.0F / 65536);
    ASSERT_TRUE(hal->setMuted(sink, kMainElement, true));
    EXPECT_EQ(hal->muted(sink, kMainElement), true);
    ASSERT_TRUE(hal->setMuted(sink, kMainElement, false));
    EXPECT_EQ(hal->muted(sink, kMainElement), false);
}

TEST_F(PulseAudioHalTest, AChangeByAnotherClientReachesTheListeners) {
    const AudioDeviceId sink = *hal->defaultOutputDevice();
    QObject context;
    int volumeReports = 0;
    int muteReports = 0;
    const AudioListenerId volume = hal->addDeviceListener(
        sink, DeviceAudioProperty::volume, &context, [&volumeReports]() { ++volumeReports; });
    const AudioListenerId mute = hal->addDeviceListener(sink, DeviceAudioProperty::mute, &context,
                                                        [&muteReports]() { ++muteReports; });
    ASSERT_NE(volume, 0U);
    // A second connection to the same daemon plays the other program. It is given the sink id that
    // `hal` returned, so the test relies on both connections using the same id for the sink.
    PulseAudioHal other(server);
    ASSERT_TRUE(other.setVolume(sink, 1, 0.31F));
    ASSERT_TRUE(pumpUntil([&volumeReports]() { return volumeReports > 0; }));
    // Checked only after the volume report has arrived, since a zero before that would prove
    // nothing.
    EXPECT_EQ(muteReports, 0);
    // The callbacks write to counters on this stack frame while `hal` lives on in the fixture, so
    // the listeners have to go before the test returns.
    hal->removeListener(volume);
    hal->removeListener(mute);
}

TEST_F(PulseAudioHalTest, TheVolumeChannelsGetSetAndReport) {
    const AudioDeviceId sink = *hal->defaultOutputDevice();
    // The 2:1 balance set here is what the "set" call further down has to keep.
    ASSERT_TRUE(hal->setVolume(sink, 1, 0.8F));
    ASSERT_TRUE(hal->setVolume(sink, 2, 0.4F));
    lirva::utils::VirtualScheduler scheduler;
    SerialOutputListReadQueue queue;
    lirva::toolkit::BinaryMessenger hostEnd;
    lirva::toolkit::BinaryMessenger appEnd;
    // Joins the two ends within this process: what the app's channels send through `appEnd`
    // arrives at the channels on `hostEnd`, and answers and events come back the same way.
    lirva::toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
    VolumeChannels channels(
        hostEnd, std::make_shared<OutputVolume>(
                     *hal, queue, scheduler, lirva::test::LoopbackCompanionServer::refusingPort()));
    lirva::toolkit::MethodChannel method(appEnd, QStringLiteral("app.lirva/volume"));
    lirva::toolkit::EventChannel eventChannel(appEnd, QStringLiteral("app.lirva/volume/events"));
    std::unique_ptr<lirva::toolkit::EventSubscription> subscription(
        eventChannel.receiveBroadcastStream());
    std::vector<Value> events;
    QObject::connect(subscription.get(), &lirva::toolkit::EventSubscription::event,
                     subscription.get(),
                     [&events](const Value &event) { events.push_back(event); });

    // Turns the asynchronous call into a blocking one by pumping until the callback has stored an
    // answer. If none comes, the expectation fails and a null value is returned; if the answer is
    // an error, std::get throws and the test ends there.
    auto call = [&method](const QString &name, const Value &arguments) {
        std::optional<MethodResult> result;
        method.invokeMethod(name, arguments,
                            [&result](const MethodResult &answer) { result = answer; });
        EXPECT_TRUE(pumpUntil([&result]() { return result.has_value(); }));
        return std::get<Value>(result.value_or(MethodResult{Value()}));
    };
    const Value map = call(QStringLiteral("get"), nullptr);
    // The reported volume is that of the louder channel; the mean of the two would be 0.6.
    EXPECT_NEAR(map.at("volume").get<double>(), 0.8, 0.001);
    EXPECT_EQ(map.at("canSetVolume"), true);
    EXPECT_EQ(map.at("canMute"), true);

    const Value set =
        call(QStringLiteral("set"), {{"outputId", map.at("outputId")}, {"volume", 0.5}});
    EXPECT_NEAR(set.at("volume").get<double>(), 0.5, 0.001);
    // Going from 0.8 to 0.5 scales both channels by 0.625, so the second one moves from 0.4 to
    // 0.25 and the balance stays.
    EXPECT_NEAR(*hal->volume(sink, 2), 0.25F, 0.001F);

    // Another program mutes the sink: the change arrives as an event.
    PulseAudioHal other(server);
    ASSERT_TRUE(other.setMuted(sink, kMainElement, true));
    // Events from the "set" above may come first, so the wait looks at the latest event until that
    // one says muted.
    ASSERT_TRUE(
        pumpUntil([&events]() { return !events.empty() && events.back().at("muted") == true; }));
    ASSERT_TRUE(other.setMuted(sink, kMainElement, false));
}

} // namespace

namespace {

// A daemon of one test's own, in a folder that outlives it, so that it can
// be stopped, hung and started again on the same socket.
class RestartablePulseAudio {
public:
    // The destructor body runs before the members are destroyed, so the process has ended by the
    // time m_folder is removed.
    ~RestartablePulseAudio() { stop(); }

    // Starts the daemon; true once its socket is there.
    bool start() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !m_folder.isValid()) {
            return false;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        environment.remove(QStringLiteral("PULSE_SERVER"));
        // stop() must have come first when a daemon was already started: destroying a QProcess
        // that still runs kills its process.
        m_daemon = std::make_unique<QProcess>();
        m_daemon->setProcessEnvironment(environment);
        m_daemon->setProcessChannelMode(QProcess::MergedChannels);
        m_daemon->start(program, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                                  QStringLiteral("--exit-idle-time=-1"),
                                  QStringLiteral("--load=module-null-sink sink_name=lirva_restart"),
                                  QStringLiteral("--load=module-native-protocol-unix")});
        return m_daemon->waitForStarted(10'000) &&
               pumpUntil([this]() { return QFileInfo::exists(socket()); });
    }

    void stop() {
        if (!m_daemon) {
            return;
        }
        // A process halted by SIGSTOP does not act on SIGTERM until it is continued, so without
        // this a hung daemon would sit out the ten seconds and be killed.
        resume();
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(10'000)) {
            m_daemon->kill();
            m_daemon->waitForFinished(10'000);
        }
        m_daemon.reset();
        // A socket left behind would pass for the next daemon's.
        QFile::remove(socket());
    }

    // The daemon stops answering, its connections still open.
    void hang() { ::kill(static_cast<pid_t>(m_daemon->processId()), SIGSTOP); }
    // SIGCONT has no effect on a process that is already running, so callers need not know whether
    // the daemon hangs.
    void resume() {
        if (m_daemon) {
            ::kill(static_cast<pid_t>(m_daemon->processId()), SIGCONT);
        }
    }

    [[nodiscard]] QString socket() const {
        return m_folder.path() + QStringLiteral("/pulse/native");
    }
    [[nodiscard]] QString server() const { return QStringLiteral("unix:") + socket(); }

private:
    // Kept across restarts, which is what gives each daemon the same socket path and lets a client
    // find the next one at the address it already has.
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_daemon;
};

// The calls' limits on a clock the test moves, from any thread.
class ManualCallTimer final : public PulseCallTimer {
public:
    // Only records the limit; nothing expires until advance() reaches its deadline. Ids count up
    // from 1, so 0 is never handed out.
    std::uint64_t start(qint64 ms, std::function<void()> expired) override {
        const std::lock_guard lock(m_mutex);
        const std::uint64_t id = m_next++;
        m_armed[id] = Armed{m_now + ms, ms, std::move(expired)};
        return id;
    }
    // An id that has already expired or been stopped is no longer in the map, and erasing it again
    // does nothing.
    void stop(std::uint64_t id) override {
        const std::lock_guard lock(m_mutex);
        m_armed.erase(id);
    }

    // The limits armed now, in ms.
    [[nodiscard]] std::vector<qint64> armed() {
        const std::lock_guard lock(m_mutex);
        std::vector<qint64> limits;
        for (const auto &[id, armed] : m_armed) {
            limits.push_back(armed.limit);
        }
        return limits;
    }

    // Moves the clock on and runs the limits that pass.
    void advance(qint64 ms) {
        // The callbacks are collected under the lock but run after it is released. One that starts
        // or stops a limit would otherwise lock the same mutex a second time on this thread and
        // deadlock.
        std::vector<std::function<void()>> due;
        {
            const std::lock_guard lock(m_mutex);
            m_now += ms;
            for (auto it = m_armed.begin(); it != m_armed.end();) {
                // The deadline itself counts as passed: a limit of 2000 armed at 0 survives
                // advance(1999) and falls due with advance(1), when the clock reads 2000.
                if (it->second.deadline <= m_now) {
                    due.push_back(std::move(it->second.expired));
                    it = m_armed.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // They run on the thread that moves the clock, in the order the limits were armed and not
        // by deadline.
        for (const auto &expired : due) {
            expired();
        }
    }

private:
    struct Armed {
        qint64 deadline;
        // The length as it was passed to start(), kept beside the deadline so that armed() reports
        // 2000 whatever the clock reads.
        qint64 limit;
        std::function<void()> expired;
    };
    std::mutex m_mutex;
    std::map<std::uint64_t, Armed> m_armed;
    std::uint64_t m_next = 1;
    qint64 m_now = 0;
};

TEST(PulseAudioRestartTest, ACallToAServerThatHangsFailsAtItsLimitOfTwoSeconds) {
    RestartablePulseAudio daemon;
    ASSERT_TRUE(daemon.start()) << "the PulseAudio daemon did not start";
    // Declared before `hal`, which is given a pointer to it, so that it is destroyed later.
    ManualCallTimer limits;
    PulseAudioHal hal(daemon.server(), nullptr, &limits);
    ASSERT_TRUE(hal.isConnected());
    const AudioDeviceId sink = hal.defaultOutputDevice().value_or(kNoAudioDevice);
    ASSERT_NE(sink, kNoAudioDevice);
    // Calls that have finished leave no limit behind, so the one awaited below can only belong to
    // the hanging call.
    EXPECT_TRUE(limits.armed().empty());

    daemon.hang();
    std::atomic<bool> finished = false;
    // Starts with a value, so that the empty result at the end can only have come from the call.
    std::optional<float> answer = 1.0F;
    // The call blocks its thread, so a worker makes it while this thread pumps events and moves
    // the clock. `answer` is not atomic and is read here only after join().
    std::thread worker([&]() {
        answer = hal.volume(sink, 1);
        finished = true;
    });
    // The clock must not move before the limit is armed: one armed after the advance would get a
    // later deadline and not expire.
    ASSERT_TRUE(pumpUntil([&limits]() { return limits.armed() == std::vector<qint64>{2000}; }));
    limits.advance(1999);
    EXPECT_FALSE(finished);
    limits.advance(1);
    const bool ended = pumpUntil([&finished]() { return finished.load(); });
    // If the limit did not end the call, the daemon has to answer it, or join() would wait for
    // good. The assertion on `ended` comes after join() because returning with a joinable thread
    // would terminate the whole program.
    if (!ended) {
        daemon.resume();
    }
    worker.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(answer, std::nullopt);

    // Once it answers again, so do the calls.
    daemon.resume();
    EXPECT_TRUE(hal.volume(sink, 1).has_value());
    EXPECT_TRUE(hal.isConnected());
}

TEST(PulseAudioRestartTest, TheOutputVolumeFindsTheSinkAgainASecondAfterTheServerRestarts) {
    RestartablePulseAudio daemon;
    ASSERT_TRUE(daemon.start()) << "the PulseAudio daemon did not start";
    lirva::utils::VirtualScheduler scheduler;
    // The attempts to reconnect are timed on this scheduler, so the test decides when the second
    // has passed.
    PulseAudioHal hal(daemon.server(), &scheduler);
    ASSERT_TRUE(hal.isConnected());
    SerialOutputListReadQueue queue;
    lirva::toolkit::BinaryMessenger hostEnd;
    lirva::toolkit::BinaryMessenger appEnd;
    lirva::toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
    VolumeChannels channels(
        hostEnd, std::make_shared<OutputVolume>(
                     hal, queue, scheduler, lirva::test::LoopbackCompanionServer::refusingPort()));
    lirva::toolkit::MethodChannel method(appEnd, QStringLiteral("app.lirva/volume"));
    lirva::toolkit::EventChannel eventChannel(appEnd, QStringLiteral("app.lirva/volume/events"));
    std::unique_ptr<lirva::toolkit::EventSubscription> subscription(
        eventChannel.receiveBroadcastStream());
    std::vector<Value> events;
    QObject::connect(subscription.get(), &lirva::toolkit::EventSubscription::event,
                     subscription.get(),
                     [&events](const Value &event) { events.push_back(event); });
    auto call = [&](const QString &name, const Value &arguments) {
        std::optional<MethodResult> result;
        method.invokeMethod(name, arguments,
                            [&result](const MethodResult &answer) { result = answer; });
        EXPECT_TRUE(pumpUntil([&result]() { return result.has_value(); }, scheduler));
        return std::get<Value>(result.value_or(MethodResult{Value()}));
    };
    const Value before = call(QStringLiteral("get"), nullptr);
    ASSERT_TRUE(before.at("outputId").is_string());
    ASSERT_EQ(before.at("canSetVolume"), true);

    // The server goes: the volume shows no output.
    daemon.stop();
    // The process has ended by now, but the loss still has to travel through `hal` and the event
    // channel; a null outputId is how it shows there.
    ASSERT_TRUE(
        pumpUntil([&events]() { return !events.empty() && events.back().at("outputId").is_null(); },
                  scheduler));
    EXPECT_FALSE(hal.isConnected());

    // It comes back; the next attempt, a second later, connects.
    ASSERT_TRUE(daemon.start());
    // start() has waited for the socket before the clock moves, so the attempt that falls due here
    // finds a server. In the other order it would fail and a further second would be needed.
    scheduler.advance(1000);
    ASSERT_TRUE(pumpUntil(
        [&events]() {
            return !events.empty() && events.back().at("outputId").is_string() &&
                   events.back().at("canSetVolume") == true;
        },
        scheduler));
    EXPECT_TRUE(hal.isConnected());
    const Value after = events.back();
    // The sink has the same name in both daemons and still gets a new id, so an id from before the
    // restart must not be reused; the "set" below takes the one from the latest event.
    EXPECT_NE(after.at("outputId"), before.at("outputId"));
    const Value set =
        call(QStringLiteral("set"), {{"outputId", after.at("outputId")}, {"volume", 0.5}});
    EXPECT_NEAR(set.at("volume").get<double>(), 0.5, 0.001);
    EXPECT_NEAR(*hal.volume(*hal.defaultOutputDevice(), 1), 0.5F, 0.001F);
}

TEST(PulseAudioRestartTest, WithoutAServerOneAttemptIsTimedEverySecond) {
    // Nothing is ever started in this folder, so the address is well formed but there is no socket
    // behind it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    lirva::utils::VirtualScheduler scheduler;
    PulseAudioHal hal(QStringLiteral("unix:") + folder.path() + QStringLiteral("/pulse/native"),
                      &scheduler);
    EXPECT_FALSE(hal.isConnected());
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(pumpUntil([&scheduler]() { return scheduler.pendingCount() > 0; }))
            << "attempt " << attempt;
        // Whatever else the failed attempt queued has run too.
        QCoreApplication::processEvents();
        // A failure that timed two attempts would show 2 here, and the count would go on growing
        // from round to round.
        EXPECT_EQ(scheduler.pendingCount(), 1U) << "attempt " << attempt;
        scheduler.advance(999);
        EXPECT_EQ(scheduler.pendingCount(), 1U) << "attempt " << attempt;
        // The attempt runs and fails; it times the next one.
        scheduler.advance(1);
    }
    EXPECT_FALSE(hal.isConnected());
}

} // namespace
