#pragma once

#include "host/music/external_apps.h"
#include "host/music/queue_bookkeeping.h"
#include "host/platform/music_player.h"
#include "host/platform/music_service.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host::music {

// "playStation": starts a catalogue radio station in the player. The flow
// owns a fresh queue generation; it stops acting as soon as a newer "play"
// or "playStation" replaced that generation, and on every way out except
// the very first check it gives the build token back (only while it is
// still its own). It answers true when the station was queued and started
// (or prepared), false when it gave up without a failure, and the error
// "station_playback_failed" with the station, the storefront and the
// failure's domain and code when a step failed.
class StationFlows : public QObject {
    Q_OBJECT
public:
    // Pacing, in milliseconds.
    static constexpr qint64 kStopPollMs = 100;
    static constexpr int kStopPollLimit = 20;
    static constexpr qint64 kAfterStopMs = 500;
    static constexpr qint64 kAfterQueueMs = 300;
    static constexpr qint64 kStartRetryMs = 500;

    // All outlive the flows.
    StationFlows(platform::MusicPlayer &player, platform::MusicAuthorization &authorization,
                 platform::MusicCatalog &catalog, QueueBookkeeping &bookkeeping,
                 utils::Scheduler &scheduler, QObject *parent = nullptr);

    // Begins the generation and runs the flow; `answer` is called once,
    // on the main thread, when the flow ends.
    void playStation(QString id, QString storefront, bool shouldPlay, AnswerFn answer);

private:
    QCoro::Task<void> answerWhenDoneAsync(QString id, QString storefront, bool shouldPlay,
                                          QUuid generation, AnswerFn answer);
    QCoro::Task<bool> playStationAsync(QString id, QString storefront, bool shouldPlay,
                                       QUuid generation);
    QCoro::Task<void> waitAsync(qint64 ms);

    platform::MusicPlayer &m_player;
    platform::MusicAuthorization &m_authorization;
    platform::MusicCatalog &m_catalog;
    QueueBookkeeping &m_bookkeeping;
    utils::Scheduler &m_scheduler;
};

} // namespace lirva::host::music
