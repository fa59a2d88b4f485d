#pragma once

#include "host/music/external_apps.h"
#include "host/music/queue_bookkeeping.h"
#include "host/platform/bundle_info.h"
#include "host/platform/music_player.h"
#include "host/platform/music_service.h"
#include "utils/scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <memory>
#include <utility>
#include <vector>

namespace lirva::host::music {

struct PlayAnswer;

// What the player flows ask of the music service.
struct MusicServices {
    platform::MusicCatalog &catalog;
    platform::MusicLibrary &library;
    platform::MusicAuthorization &authorization;
};

// The "/music" operations that wait for the player or the music service.
// Each runs as a coroutine on the main thread; it answers through `answer`
// exactly once (when it answers at all) and gives up as soon as its
// captured token is no longer the bookkeeping's. Every delay runs on the
// injected scheduler. A flow still waiting when these flows go ends then,
// finding its owner gone as it would on waking, instead of sleeping on a
// scheduler that may never run its timer again (at quit, at a test's end).
class PlaybackFlows : public QObject {
    Q_OBJECT
public:
    // Pacing of the queue engine, in milliseconds.
    static constexpr qint64 kStopPollMs = 100;
    static constexpr int kStopPollLimit = 20;
    static constexpr qint64 kAfterStopMs = 500;
    static constexpr qint64 kAfterFirstSongMs = 300;
    static constexpr qint64 kStartRetryMs = 500;
    static constexpr qint64 kBeforeTailMs = 2000;
    static constexpr qint64 kBetweenInsertsMs = 1500;
    static constexpr qint64 kInsertRetryMs = 500;
    static constexpr int kCatalogBatch = 25;
    static constexpr qint64 kAppendAdmissionMs = 3000;
    static constexpr qint64 kAppendAdmissionPollMs = 50;
    static constexpr qint64 kAppendSettleMs = 2000;
    static constexpr qint64 kAppendEndMs = 250;
    static constexpr qint64 kResumePollMs = 50;
    static constexpr int kResumePollLimit = 200;
    static constexpr qint64 kResumeRecoveryMs = 300;
    static constexpr int kLibraryLimit = 1000;
    // A skip waits for the build's next song at most 100 x 50 ms, well
    // within the app's 10 s limit for "forward".
    static constexpr qint64 kBuiltEntryPollMs = 50;
    static constexpr int kBuiltEntryPollLimit = 100;

    PlaybackFlows(platform::MusicPlayer &player, MusicServices services,
                  QueueBookkeeping &bookkeeping, utils::Scheduler &scheduler,
                  const platform::BundleInfo &bundleInfo, QObject *parent = nullptr);

    // Begins the generation, records the operation and starts the build.
    // `answer` gets the ids once the first song has started (or was
    // prepared), also when a newer call or a cancellation replaces the
    // build; when nothing could be started it gets the error "play_failed".
    void play(QStringList ids, bool shouldPlay, std::optional<QString> operationId,
              AnswerFn answer);
    // Answers null: at once, or once the cancelled build has ended.
    void cancelPlaybackOperation(const std::optional<QString> &operationId, AnswerFn answer);
    void addPlay(QStringList ids, bool shouldPlay, AnswerFn answer);
    void resume(AnswerFn answer);
    void forward(AnswerFn answer);
    void previous();
    void goTo(double moveIndex);
    // Answers the list of the library's songs, or the error
    // "library_request_failed" when the library could not be read.
    void librarySongs(bool withDetails, AnswerFn answer);

private:
    QCoro::Task<void> playFlowAsync(QStringList ids, bool shouldPlay, QUuid generation,
                                    std::shared_ptr<PlaybackTaskHandle> handle,
                                    std::shared_ptr<PlayAnswer> answer);
    QCoro::Task<void> playUrisAsync(QStringList ids, bool shouldPlay, QUuid generation,
                                    utils::CancellationToken cancel,
                                    std::shared_ptr<PlayAnswer> answer);
    // The steps of `playUrisAsync`, in order.
    QCoro::Task<void> authorizeForPlayAsync(utils::CancellationToken cancel);
    QCoro::Task<std::pair<platform::Song, qsizetype>>
    firstPlayableSongAsync(QStringList playable, utils::CancellationToken cancel);
    QCoro::Task<void> stopForBuildAsync(QUuid generation, utils::CancellationToken cancel);
    QCoro::Task<void> startFirstSongAsync(platform::Song first, QUuid generation, bool shouldPlay,
                                          utils::CancellationToken cancel);
    QCoro::Task<void> buildTailAfterStartAsync(QStringList remaining, QUuid generation,
                                               utils::CancellationToken cancel);
    // Throws when the flow is stale: its owner is gone or a newer call owns
    // the build.
    static void requireCurrentBuild(const QPointer<PlaybackFlows> &self, QUuid generation);
    QCoro::Task<void> startPlaybackForBuildAsync(QUuid generation, bool shouldPlay,
                                                 utils::CancellationToken cancel);
    QCoro::Task<bool> insertForBuildAsync(platform::Song song, utils::CancellationToken cancel);
    QCoro::Task<void> tailBuildAsync(QStringList remaining, QUuid generation,
                                     utils::CancellationToken cancel);
    QCoro::Task<void> waitForCancelledPlaybackAsync(std::shared_ptr<PlaybackTaskHandle> handle,
                                                    AnswerFn answer);
    QCoro::Task<void> addPlayAsync(QStringList ids, bool shouldPlay, AnswerFn answer);
    QCoro::Task<void> restorePlaybackForAppendAsync(bool shouldPlay, QUuid appendToken);
    QCoro::Task<void> finishAppendAsync(QUuid appendToken, bool shouldPlay,
                                        platform::PlaybackStatus statusAtStart);
    QCoro::Task<void> resumeAsync(QUuid resumeToken, std::optional<QUuid> projection,
                                  AnswerFn answer);
    QCoro::Task<void> resumePlaybackAsync(QUuid resumeToken, std::optional<QUuid> projection);
    QCoro::Task<void> waitForBuiltNextEntryAsync();
    QCoro::Task<void> forwardAsync(AnswerFn answer);
    QCoro::Task<void> previousAsync();
    QCoro::Task<void> goToAsync(qint64 steps);
    QCoro::Task<void> librarySongsAsync(bool withDetails, AnswerFn answer);

    [[nodiscard]] toolkit::MethodError resumeFailure(const std::exception_ptr &error) const;

    // A source fired as these flows go, for a flow to hold while it runs:
    // its waits end then. It fires once every QPointer to the flows is
    // null, so a woken flow takes its owner-gone path and touches nothing
    // of them.
    [[nodiscard]] std::shared_ptr<utils::CancellationSource> endsWithOwner();
    void endWithOwner(const std::shared_ptr<utils::CancellationSource> &source);

    platform::MusicPlayer &m_player;
    MusicServices m_services;
    QueueBookkeeping &m_bookkeeping;
    utils::Scheduler &m_scheduler;
    const platform::BundleInfo &m_bundleInfo;
    // The answer of the latest "play" while its start is still under way.
    std::weak_ptr<PlayAnswer> m_pendingPlay;
    // What `endsWithOwner` handed out, as long as its flow runs; shared with
    // the handler of `destroyed`, which outlives the members.
    std::shared_ptr<std::vector<std::weak_ptr<utils::CancellationSource>>> m_endWithOwner =
        std::make_shared<std::vector<std::weak_ptr<utils::CancellationSource>>>();
};

} // namespace lirva::host::music
