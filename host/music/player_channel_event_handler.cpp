#include "host/music/player_channel_event_handler.h"

#include "host/music/player_readings.h"
#include "toolkit/channels/player_events.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace lirva::host::music {

namespace {
Q_LOGGING_CATEGORY(lcPlayerEvents, "lirva.host.player")

// The app refuses a time it cannot believe; a player that reports one is
// read as at the start rather than silencing the event.
double believableSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) {
        return 0.0;
    }
    return std::min(seconds, toolkit::channels::player::kMaxSeconds);
}

std::string describe(EventHandlerError::Code code) {
    switch (code) {
    case EventHandlerError::Code::alreadyObserving:
        // The first letter of the second word is a Cyrillic "es", as the
        // application library has always received it.
        return "Apple Music \xD1\x81hanges already listen.";
    case EventHandlerError::Code::observingNotStarted:
        return "Apple Music \xD1\x81hanges don't listen. Call startObservingAppleMusic: to start.";
    case EventHandlerError::Code::missingUsageDescription:
        return "Missing NSAppleMusicUsageDescription in Info.plist.";
    }
    return {};
}

} // namespace

EventHandlerError::EventHandlerError(Code code)
    : std::runtime_error(describe(code)), m_code(code) {}

QString EventHandlerError::description() const {
    return QString::fromUtf8(what());
}

PlayerChannelEventHandler::PlayerChannelEventHandler(platform::MusicPlayer &player,
                                                     QueueBookkeeping &bookkeeping,
                                                     const platform::BundleInfo &bundleInfo,
                                                     QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_bookkeeping(bookkeeping)
    , m_bundleInfo(bundleInfo)
    , m_out(&std::cout) {}

PlayerChannelEventHandler::~PlayerChannelEventHandler() {
    try {
        stopObservingAppleMusic();
    } catch (const EventHandlerError &) {
        // Not observing: nothing to undo.
    }
}

std::optional<toolkit::MethodError>
PlayerChannelEventHandler::onListen(const toolkit::Value &,
                                    std::shared_ptr<toolkit::EventSink> sink) {
    m_sink = std::move(sink);
    try {
        startObservingAppleMusic();
    } catch (const EventHandlerError &error) {
        // The app listens again on every start of its player: already
        // observing is the normal case, and nothing to report.
        if (error.code() != EventHandlerError::Code::alreadyObserving) {
            qCDebug(lcPlayerEvents).noquote() << "startObservingAppleMusic:" << error.description();
        }
    }
    return std::nullopt;
}

std::optional<toolkit::MethodError> PlayerChannelEventHandler::onCancel(const toolkit::Value &) {
    try {
        stopObservingAppleMusic();
    } catch (const EventHandlerError &) {
        // Not observing: nothing to stop, and nothing to report.
    }
    return std::nullopt;
}

void PlayerChannelEventHandler::writeDebugLine(std::ostream &out, const QString &text) {
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            quoted += QStringLiteral("\\\"");
            break;
        case '\\':
            quoted += QStringLiteral("\\\\");
            break;
        case '\n':
            quoted += QStringLiteral("\\n");
            break;
        case '\r':
            quoted += QStringLiteral("\\r");
            break;
        case '\t':
            quoted += QStringLiteral("\\t");
            break;
        default:
            quoted += c;
        }
    }
    quoted += QLatin1Char('"');
    out << quoted.toStdString() << '\n';
    out.flush();
}

void PlayerChannelEventHandler::startObservingAppleMusic() {
    if (isObserving()) {
        throw EventHandlerError(EventHandlerError::Code::alreadyObserving);
    }
    if (!m_bundleInfo.hasNonEmptyText(QString::fromLatin1(platform::kMusicUsageDescriptionKey))) {
        throw EventHandlerError(EventHandlerError::Code::missingUsageDescription);
    }
    // Queued: whatever thread the player notifies on, the steps run here,
    // one turn later, and read the player as it is then.
    m_stateObserver = connect(&m_player, &platform::MusicPlayer::stateChanged, this,
                              &PlayerChannelEventHandler::handleStateChange, Qt::QueuedConnection);
    m_queueObserver = connect(&m_player, &platform::MusicPlayer::queueChanged, this,
                              &PlayerChannelEventHandler::handleQueueChange, Qt::QueuedConnection);
}

void PlayerChannelEventHandler::stopObservingAppleMusic() {
    if (!isObserving()) {
        throw EventHandlerError(EventHandlerError::Code::observingNotStarted);
    }
    disconnect(m_stateObserver);
    m_stateObserver = {};
    if (m_queueObserver) {
        disconnect(m_queueObserver);
        m_queueObserver = {};
    }
}

void PlayerChannelEventHandler::handleStateChange() {
    if (m_bookkeeping.queueAppendId.has_value()) {
        m_stateWithheld = true;
        return;
    }
    sendPlaybackStatus();
}

void PlayerChannelEventHandler::appendReleased() {
    if (m_stateWithheld && !m_bookkeeping.queueAppendId.has_value()) {
        sendPlaybackStatus();
    }
}

void PlayerChannelEventHandler::positionMoved() {
    if (isObserving()) {
        handleStateChange();
    }
}

void PlayerChannelEventHandler::handleQueueChange() {
    // Every queue or item change starts a new generation, sent or not: an
    // event of an older one describes a queue that is gone.
    m_generation = std::min(m_generation + 1, toolkit::channels::player::kMaxGeneration);
    const auto entry = m_player.currentEntry();
    const std::optional<QString> songId = entry ? entry->itemId() : std::nullopt;
    const platform::PlaybackStatus status = m_player.state().status;

    if (m_bookkeeping.queueAppendId.has_value()) {
        if (!songId) {
            return;
        }
        if (!m_lastKnownSongId) {
            m_lastKnownSongId = songId;
            m_lastKnownStatus = status;
            return;
        }
        if (m_lastKnownSongId == songId) {
            return;
        }
        m_bookkeeping.pauseBuildFor(kSongChangePauseMs);
    }

    if (m_bookkeeping.isQueueBuilding) {
        const bool sameSong = songId == m_lastKnownSongId;
        const bool sameStatus = m_lastKnownStatus.has_value() && *m_lastKnownStatus == status;
        if (sameSong && sameStatus) {
            return;
        }
        if (!sameSong) {
            m_bookkeeping.pauseBuildFor(kSongChangePauseMs);
        }
    }

    m_lastKnownSongId = songId;
    m_lastKnownStatus = status;
    sendPlaybackStatus();
}

void PlayerChannelEventHandler::sendPlaybackStatus() {
    m_stateWithheld = false;
    if (!m_sink) {
        return;
    }
    toolkit::channels::player::PlayerEvent event;
    event.isPush = true;
    event.state = playerStreamStateName(m_player.state().status);
    const auto entry = m_player.currentEntry();
    event.itemId = entry ? entry->itemId() : std::nullopt;
    if (event.itemId && event.itemId->isEmpty()) {
        event.itemId.reset();
    }
    event.position = believableSeconds(m_player.aimedPlaybackTime());
    event.duration = believableSeconds(readTrackDuration(m_player));
    event.generation = m_generation;
    event.item = readNowPlayingInfo(m_player);
    // The item map names the song's own id; an entry without a song (or of
    // another id) sends the id alone.
    if (!event.item.is_null() &&
        (!event.itemId || event.item.value(toolkit::channels::player::kItemStoreIdKey,
                                           std::string()) != toolkit::toStdString(*event.itemId))) {
        event.item = nullptr;
    }
    m_sink->success(event.toValue());
}

} // namespace lirva::host::music
