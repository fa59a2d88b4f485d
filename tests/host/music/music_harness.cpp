/*
 * Implements the fakes and the wiring with which a test drives a music channel handler from the
 * app's side. A call travels from `send` over the app end of two joined messengers to the host end
 * and into the handler, and its answer comes back into a shared outcome that counts answers.
 * Player, paced catalogue, opener and handler share one virtual clock, so whatever sleeps on it
 * waits until a test moves it. The destructor lets hung player calls go and detaches the channels
 * before it checks what was counted.
 */
#include "tests/host/music/music_harness.h"

#include "host/music/main_thread.h"
#include "host/platform/player_error.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

namespace lirva::host::music::test {

QCoro::Task<bool> RecordingUrlOpener::openApplicationAsync(QString location) {
    // The open completes on a later turn, like the desktop's would.
    if (scheduler != nullptr) {
        // The failure is looked up after this sleep, so a test may still set `openFailure` while
        // the open is under way.
        co_await scheduler->sleepAsync(100);
    }
    if (openFailure) {
        // A failed open throws out of the awaiting code instead of giving false, and leaves
        // `opened` as it was.
        throw platform::PlayerError(QStringLiteral("NSCocoaErrorDomain"), 1, *openFailure);
    }
    opened << QUrl::fromLocalFile(location);
    co_return true;
}

QCoro::Task<QList<platform::Song>> PacedCatalog::songsAsync(QStringList ids) {
    // Bound before the sleep, so nothing after it reads a member through `this`.
    auto &inner = m_inner;
    if (delayMs > 0) {
        co_await m_scheduler.sleepAsync(delayMs);
    }
    co_return co_await inner.songsAsync(std::move(ids));
}

QCoro::Task<std::optional<platform::Station>> PacedCatalog::stationAsync(QString id,
                                                                         QString storefront) {
    // Stations pass straight through; `delayMs` holds song requests only.
    co_return co_await m_inner.stationAsync(std::move(id), std::move(storefront));
}

QCoro::Task<platform::AuthorizationStatus> FakeAuthorization::requestAsync() {
    ++requests;
    // Later `status()` reads see the outcome of the request, as they would once a user has
    // decided.
    currentStatus = statusAfterRequest;
    co_return statusAfterRequest;
}

QCoro::Task<bool> FakeAuthorization::canPlayCatalogContentAsync() {
    co_return canPlayCatalog;
}

QCoro::Task<QString> FakeAuthorization::userTokenAsync(QString developerToken) {
    // A missing token is an exception, not an empty string, so the caller's error path runs.
    if (!issuedToken || developerToken.isEmpty()) {
        throw platform::PlayerError(QString::fromLatin1(platform::error_domain::kMusicService), 1,
                                    QStringLiteral("No token."));
    }
    co_return *issuedToken;
}

MusicHarness::MusicHarness() {
    // The opener starts with a null scheduler, and without this line its opens would finish with
    // no delay.
    opener.scheduler = &scheduler;
    toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
    QObject::connect(&hostEnd, &toolkit::BinaryMessenger::protocolViolation, &hostEnd,
                     [this](const QString &channel, const QString &what) {
                         ++violations;
                         ADD_FAILURE() << "protocol violation on " << channel.toStdString() << ": "
                                       << what.toStdString();
                     });
    // The in-memory catalogue goes in twice, once behind the pacing and once bare, so `delayMs`
    // does not slow what is asked of the bare one.
    handler = std::make_unique<MusicChannelHandler>(MusicPlatform{
        player,
        MusicServices{pacedCatalog, catalog, authorization},
        opener,
        bundleInfo,
        scheduler,
        SubscriptionOfferSettings{QStringLiteral("music.example.com"), QStringLiteral("campaign")},
    });
    const QString musicName = toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kMusic);
    const QString playerName =
        toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kPlayer);
    m_hostMusic = std::make_unique<toolkit::MethodChannel>(hostEnd, musicName);
    m_hostMusic->setMethodCallHandler([this](const toolkit::MethodCall &call,
                                             std::shared_ptr<toolkit::MethodResponder> responder) {
        // The responder is shared into the callback because a flow may answer long after this call
        // has returned. `handler` is read anew at each call, so a test that resets it must send
        // nothing more.
        handler->handleMusicCall(call, [this, responder](const toolkit::MethodResult &result) {
            if (!isMainThread()) {
                ++answersOffMainThread;
            }
            responder->respond(result);
        });
    });
    m_hostPlayer = std::make_unique<toolkit::EventChannel>(hostEnd, playerName);
    m_hostPlayer->setStreamHandler(handler->playerEventHandler());
    m_appMusic = std::make_unique<toolkit::MethodChannel>(appEnd, musicName);
    m_appPlayer = std::make_unique<toolkit::EventChannel>(appEnd, playerName);
}

MusicHarness::~MusicHarness() {
    // Calls hung on the player end first, while the handler and both channels still exist to take
    // their answers.
    player.releaseHungCalls();
    m_hostMusic->clearMethodCallHandler();
    m_hostPlayer->setStreamHandler(nullptr);
    EXPECT_EQ(answersOffMainThread, 0);
    EXPECT_EQ(violations, 0);
}

std::shared_ptr<CallOutcome> MusicHarness::send(const QString &method, toolkit::Value arguments) {
    // Caller and callback share the outcome, so it lives until both are done with it. A second
    // answer would replace `result` and raise `answers` to 2.
    auto outcome = std::make_shared<CallOutcome>();
    m_appMusic->invokeMethod(method, arguments, [outcome](const toolkit::MethodResult &result) {
        outcome->result = result;
        ++outcome->answers;
    });
    return outcome;
}

CallOutcome MusicHarness::call(const QString &method, toolkit::Value arguments, qint64 budgetMs) {
    const auto outcome = send(method, std::move(arguments));
    // Work that is already due runs first, so a call that needs no time is answered with the clock
    // unmoved.
    scheduler.runPending();
    QCoreApplication::sendPostedEvents();
    // Stops in the step that brings the answer, which leaves any background flow the call started,
    // such as a queue build, where it is. The default budget allows 12,000 steps; after that the
    // expectation below fails but the unanswered outcome is still returned.
    for (qint64 spent = 0; outcome->answers == 0 && spent < budgetMs; spent += 10) {
        scheduler.advance(10);
    }
    EXPECT_EQ(outcome->answers, 1)
        << "\"" << method.toStdString() << "\" was answered " << outcome->answers << " times";
    // Any late second answer would show up now.
    scheduler.runPending();
    EXPECT_EQ(outcome->answers, 1);
    return *outcome;
}

void MusicHarness::advance(qint64 ms) {
    for (qint64 spent = 0; spent < ms; spent += 10) {
        // The last step is cut to what remains: 25 ms runs as 10, 10 and 5.
        scheduler.advance(std::min<qint64>(10, ms - spent));
    }
}

platform::Song MusicHarness::song(const QString &id, double seconds) {
    platform::Song result;
    result.id = id;
    result.title = QStringLiteral("Song ") + id;
    result.artistName = QStringLiteral("Artist ") + id;
    result.albumTitle = QStringLiteral("Album");
    result.isrc = QStringLiteral("ISRC") + id;
    result.durationSeconds = seconds;
    return result;
}

void MusicHarness::addCatalogSongs(const QStringList &ids, double seconds) {
    for (const QString &id : ids) {
        catalog.addSong(song(id, seconds));
    }
}

toolkit::EventSubscription *MusicHarness::listen() {
    auto *subscription = m_appPlayer->receiveBroadcastStream(nullptr, &appEnd);
    QObject::connect(
        subscription, &toolkit::EventSubscription::event, &appEnd,
        [this](const toolkit::Value &value) {
            // Read as the app reads it: what does not parse
            // shows up as a failure in the state texts.
            try {
                auto event = toolkit::channels::player::PlayerEvent::fromValue(value);
                // An event that cannot be parsed adds a text here but nothing to `m_pushed`, so
                // the two lists can differ in length.
                m_events << event.state;
                m_pushed.push_back(std::move(event));
            } catch (const toolkit::channels::player::PlayerEventFormatError &error) {
                m_events << QStringLiteral("<unreadable: %1>").arg(QString::fromUtf8(error.what()));
            }
        });
    scheduler.runPending();
    return subscription;
}

std::optional<toolkit::Value> valueOf(const toolkit::MethodResult &result) {
    // An error gives no value at all, which keeps it apart from a successful null answer,
    // `Value(nullptr)`.
    if (const auto *value = std::get_if<toolkit::Value>(&result)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<toolkit::MethodError> errorOf(const toolkit::MethodResult &result) {
    if (const auto *error = std::get_if<toolkit::MethodError>(&result)) {
        return *error;
    }
    return std::nullopt;
}

QCoro::Task<void> MusicHarness::startPlayback() {
    co_await player.playAsync();
}

} // namespace lirva::host::music::test
