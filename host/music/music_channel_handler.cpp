/*
 * Takes each "/music" call from its name and argument map to an answer. handleMusicCall turns away
 * what it cannot or may not run, wraps the answer so that a throw can still be answered, and
 * passes the call to dispatch, which either answers on the spot or moves the answer into a
 * playback, station, token or external-app object. Those objects work on the same player and, for
 * playback and stations, the same QueueBookkeeping, so calls that change what plays first drop the
 * resume id kept there. Calls must come in on the main thread.
 */
#include "host/music/music_channel_handler.h"

#include "host/music/main_thread.h"
#include "host/music/player_channel_event_handler.h"
#include "host/music/player_readings.h"
#include "toolkit/channels/argument_readers.h"
#include "toolkit/channels/music_methods.h"

#include <QtCore/QLoggingCategory>

namespace lirva::host::music {

namespace {
Q_LOGGING_CATEGORY(lcMusic, "lirva.host.music")

namespace music = toolkit::channels::music;

toolkit::Value nullValue() {
    return toolkit::Value(nullptr);
}

// Only nullopt becomes null; a text that is present but empty stays a string.
toolkit::Value optionalText(const std::optional<QString> &text) {
    return text ? toolkit::Value(toolkit::toStdString(*text)) : nullValue();
}

// The answer of a call whose handling threw.
toolkit::MethodError callFailure(QString message) {
    return {QStringLiteral("music_call_failed"), std::move(message), nullptr};
}

} // namespace

// Members are initialised in the order the class declares them, and later ones take references to
// earlier ones: the bookkeeping needs m_platform, the event handler needs the bookkeeping, and the
// flows need both. Keep that order when adding a member. The initialisers read m_platform because
// the parameter has already been moved from.
MusicChannelHandler::MusicChannelHandler(MusicPlatform platform, QObject *parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_bookkeeping(m_platform.scheduler)
    , m_playerEvents(std::make_shared<PlayerChannelEventHandler>(m_platform.player, m_bookkeeping,
                                                                 m_platform.bundleInfo))
    , m_flows(new PlaybackFlows(m_platform.player, m_platform.services, m_bookkeeping,
                                m_platform.scheduler, m_platform.bundleInfo, this))
    , m_stations(new StationFlows(m_platform.player, m_platform.services.authorization,
                                  m_platform.services.catalog, m_bookkeeping, m_platform.scheduler,
                                  this))
    , m_tokens(new TokenFlows(
          m_platform.services.authorization, m_platform.bundleInfo, m_platform.scheduler,
          [events = std::weak_ptr<PlayerChannelEventHandler>(m_playerEvents)]() {
              // The callback holds the event handler weakly, so it does not keep it alive; once
              // the handler is gone, the token flow's call does nothing. The isObserving check
              // keeps a running observation from being started again.
              const auto handler = events.lock();
              if (handler && !handler->isObserving()) {
                  try {
                      handler->startObservingAppleMusic();
                  } catch (const EventHandlerError &) {
                      // Watching is best effort here; listening starts it too.
                  }
              }
          },
          this))
    , m_externalApps(new ExternalApps(m_platform.urlOpener, m_platform.subscriptionOffer, this)) {
    // Weak here too: members are destroyed in reverse order, so m_playerEvents lets go of the
    // event handler before the bookkeeping that stores this callback goes away.
    m_bookkeeping.setAppendReleasedHandler(
        [events = std::weak_ptr<PlayerChannelEventHandler>(m_playerEvents)]() {
            if (const auto handler = events.lock()) {
                handler->appendReleased();
            }
        });
}

MusicChannelHandler::~MusicChannelHandler() = default;

void MusicChannelHandler::skipForward() {
    Q_ASSERT(isMainThread());
    m_bookkeeping.playbackResumeId.reset();
    // A lambda that does nothing, not an empty AnswerFn, because calling an empty std::function
    // throws std::bad_function_call.
    m_flows->forward([](const toolkit::MethodResult &) {});
}

// The checks run in order: known name, arguments that are a map, then the usage gate. Failing one
// of them answers null and starts nothing, so the caller cannot tell from the answer which one
// stopped it.
void MusicChannelHandler::handleMusicCall(const toolkit::MethodCall &call, AnswerFn answer) {
    Q_ASSERT(isMainThread());
    const auto method = musicChannelMethodFromName(call.method);
    if (!method) {
        answer(nullValue());
        return;
    }
    // This holds even for operations that read no arguments: "pause" sent without a map answers
    // null and does not pause.
    if (!call.arguments.is_object()) {
        answer(nullValue());
        return;
    }
    if (isUsageGated(*method) && !m_platform.bundleInfo.hasNonEmptyText(
                                     QString::fromLatin1(platform::kMusicUsageDescriptionKey))) {
        answer(nullValue());
        return;
    }
    // Whatever goes wrong inside, the caller gets its answer.
    auto answered = std::make_shared<bool>(false);
    // The flag is shared because the wrapper is copied and moved on into the flows; whichever copy
    // answers, the catch blocks below see it. It is set before the real answer runs, so if that
    // answer itself throws, the call is not answered a second time.
    AnswerFn tracked = [answered, answer = std::move(answer)](const toolkit::MethodResult &result) {
        *answered = true;
        answer(result);
    };
    // Anything may be thrown from the platform below, not only std::exception;
    // none of it may reach the channel's dispatch.
    try {
        // Passes a copy, so tracked can still be called below after dispatch has moved its own
        // away. The try covers only what is thrown before dispatch returns; work that continues
        // later has to answer for its own failures.
        dispatch(*method, call.arguments, tracked);
    } catch (const std::exception &error) {
        qCWarning(lcMusic) << "\"/music\"" << call.method << "failed:" << error.what();
        if (!*answered) {
            tracked(callFailure(QString::fromUtf8(error.what())));
        }
    } catch (...) {
        qCWarning(lcMusic) << "\"/music\"" << call.method << "failed with a non-standard exception";
        if (!*answered) {
            tracked(callFailure(QStringLiteral("unknown error")));
        }
    }
}

void MusicChannelHandler::dispatch(MusicChannelMethod method, const toolkit::Value &map,
                                   AnswerFn answer) {
    auto &player = m_platform.player;
    // There is no default label, so a compiler can warn when a new method has no case. Each case
    // answers or hands the answer on, then returns.
    switch (method) {
    case MusicChannelMethod::getSongIds:
        m_flows->librarySongs(false, std::move(answer));
        return;
    case MusicChannelMethod::getSongs:
        m_flows->librarySongs(true, std::move(answer));
        return;
    case MusicChannelMethod::init_player:
        answer(nullValue());
        return;
    case MusicChannelMethod::seekTo:
        // Malformed arguments skip the seek but still answer null. The event handler is told after
        // the player has its new time, so it does not work from the old one.
        if (const auto seek = music::SeekToArgs::fromMap(map)) {
            player.setPlaybackTime(seek->seconds);
            m_playerEvents->positionMoved();
        }
        answer(nullValue());
        return;
    case MusicChannelMethod::setRepeat:
        if (const auto repeat = music::SetRepeatArgs::fromMap(map)) {
            player.setRepeatMode(repeatModeFromState(repeat->mode));
        }
        answer(nullValue());
        return;
    case MusicChannelMethod::getRepeatMode:
        answer(toolkit::Value(toolkit::toStdString(repeatModeName(player.state().repeatMode))));
        return;
    case MusicChannelMethod::goTo:
        // The resume id is dropped before the arguments are read, so even a malformed "goTo"
        // clears it.
        m_bookkeeping.playbackResumeId.reset();
        if (const auto move = music::GoToArgs::fromMap(map)) {
            m_flows->goTo(move->moveIndex);
        }
        answer(nullValue());
        return;
    case MusicChannelMethod::addSong:
        // Adding a single library song has no effect on this platform.
        answer(nullValue());
        return;
    case MusicChannelMethod::addPlay: {
        auto append = music::AddPlayArgs::fromMap(map);
        if (!append) {
            // Malformed arguments answer a map with both id lists empty, not null: nothing was
            // accepted and nothing was processed.
            answer(toolkit::Value{{music::kAcceptedIdsKey, toolkit::Value::array()},
                                  {music::kProcessedIdsKey, toolkit::Value::array()}});
            return;
        }
        m_flows->addPlay(std::move(append->ids), append->shouldPlay, std::move(answer));
        return;
    }
    case MusicChannelMethod::cancelPlaybackOperation:
        m_flows->cancelPlaybackOperation(
            music::CancelPlaybackOperationArgs::fromMap(map).operationId, std::move(answer));
        return;
    case MusicChannelMethod::playStation: {
        const auto station = music::PlayStationArgs::fromMap(map);
        if (!station) {
            answer(toolkit::Value(false));
            return;
        }
        m_stations->playStation(station->id, station->storefront, station->play, std::move(answer));
        return;
    }
    case MusicChannelMethod::fetchUserToken:
    case MusicChannelMethod::fetchUserTokenSilently: {
        const bool interactive = method == MusicChannelMethod::fetchUserToken;
        // "forceRefresh": the app's token was refused; the user is asked again.
        const music::FetchUserTokenArgs tokenArgs = music::FetchUserTokenArgs::fromMap(map);
        // Only the interactive call can renew. "fetchUserTokenSilently" with forceRefresh set to
        // true still gives renewal false, because the flag is not even read when interactive is
        // false.
        const bool renewal =
            interactive && toolkit::channels::args::flag(map, "forceRefresh").value_or(false);
        answer(optionalText(m_tokens->fetchUserToken(tokenArgs.developer, interactive, renewal)));
        return;
    }
    case MusicChannelMethod::tryGetUserToken:
        answer(optionalText(m_tokens->userToken()));
        return;
    case MusicChannelMethod::checkApp:
        answer(toolkit::Value(toolkit::toStdString(
            m_externalApps->checkApp(music::AppUrlArgs::fromMap(map).appUrl))));
        return;
    case MusicChannelMethod::openapp:
        m_externalApps->openApp(music::AppUrlArgs::fromMap(map).appUrl, answer);
        return;
    case MusicChannelMethod::getLoginRes:
        answer(m_tokens->loginResult());
        return;
    case MusicChannelMethod::play: {
        auto play = music::PlayArgs::fromMap(map);
        if (!play) {
            answer(nullValue());
            return;
        }
        // Answered with the ids once the first song started, or with
        // "play_failed" when nothing could be.
        m_flows->play(std::move(play->ids), play->play, play->operationId, std::move(answer));
        return;
    }
    case MusicChannelMethod::nowPlayingInfo:
        answer(readNowPlayingInfo(player));
        return;
    case MusicChannelMethod::currentPlayerState:
        answer(toolkit::Value(playbackStateCode(player.state().status)));
        return;
    case MusicChannelMethod::currentPlaybackPosition:
        answer(toolkit::Value(player.aimedPlaybackTime()));
        return;
    case MusicChannelMethod::currentTrackDuration:
        answer(toolkit::Value(readTrackDuration(player)));
        return;
    case MusicChannelMethod::currentAudioQuality:
        answer(toolkit::Value(
            toolkit::toStdString(readAudioQuality(player, m_platform.services.authorization))));
        return;
    case MusicChannelMethod::openAppleMusic:
        m_externalApps->openMusicApp(std::move(answer));
        return;
    case MusicChannelMethod::resume:
        // Unlike forward, previous, stop and pause, this case leaves playbackResumeId for the flow
        // to deal with.
        m_flows->resume(std::move(answer));
        return;
    case MusicChannelMethod::forward:
        m_bookkeeping.playbackResumeId.reset();
        m_flows->forward(std::move(answer));
        return;
    case MusicChannelMethod::previous:
        m_bookkeeping.playbackResumeId.reset();
        // Answered as soon as previous() returns, whereas forward hands its answer to the flow.
        m_flows->previous();
        answer(nullValue());
        return;
    case MusicChannelMethod::stop:
        // The resume id and the running append are given up before the player is told to stop, so
        // the bookkeeping is already clear when the player acts. Pause keeps the same order.
        m_bookkeeping.playbackResumeId.reset();
        m_bookkeeping.abandonAppend();
        player.stop();
        answer(nullValue());
        return;
    case MusicChannelMethod::pause:
        m_bookkeeping.playbackResumeId.reset();
        m_bookkeeping.abandonAppend();
        player.pause();
        answer(nullValue());
        return;
    case MusicChannelMethod::showAppleMusicSubscription:
        m_externalApps->openSubscriptionOffer();
        answer(nullValue());
        return;
    }
    // Reached only by a value that no case names; it keeps the rule that a call gets its answer.
    answer(nullValue());
}

} // namespace lirva::host::music
