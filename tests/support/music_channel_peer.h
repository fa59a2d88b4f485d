#pragma once

#include "toolkit/binary_messenger.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_call.h"
#include "toolkit/method_channel.h"
#include "utils/scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::test {

// A scriptable stand-in for the host's "/music" and "/player" channels, on
// the host end of a messenger pair. It records every call, keeps a queue of
// entries (each with its own entry id), implements play, addPlay (with
// separate accepted and processed counts), goTo, forward, previous (moving
// its current entry as the host's player does, repeat included), repeat
// and stations, and answers each method at once, after some virtual
// milliseconds, never, or with a coded error. "/player" strings are sent on
// demand.
class MusicChannelPeer : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString id;
        QString entryId;
    };
    // How one method is answered.
    struct Answer {
        enum class Mode {
            now,
            after,
            never,
            error
        };
        Mode mode = Mode::now;
        qint64 delayMs = 0;
        QString errorCode;
    };
    struct Call {
        QString method;
        toolkit::Value arguments;
    };

    MusicChannelPeer(toolkit::BinaryMessenger &hostEnd, utils::Scheduler &scheduler,
                     QObject *parent = nullptr);
    ~MusicChannelPeer() override;

    void answerAfter(const QString &method, qint64 delayMs);
    void answerNever(const QString &method);
    void answerError(const QString &method, const QString &code);
    void answerNow(const QString &method);
    // Fails every call held unanswered, so that nothing waits on it after
    // the test (a harness calls it when it ends).
    void releasePending();

    // Sends one "/player" string to the listening app.
    void sendPlayer(const QString &state);
    // Any value on "/player", as a host that pushes its state sends it.
    void sendPlayerValue(const toolkit::Value &event);
    // Moves the player as a user of the system player would, and reports it.
    void setPlaying(bool playing);
    // The states a host emits while it rebuilds its queue.
    void sendRebuildNoise();
    // The current song played to its end: the next entry starts (reported
    // as playing), or, after the last, the player stops (reported).
    void finishCurrentSong();

    [[nodiscard]] const std::vector<Call> &calls() const { return calls_; }
    [[nodiscard]] QStringList methods() const;
    [[nodiscard]] int count(const QString &method) const;
    void clearCalls() {
        calls_.clear();
        timeline_.clear();
    }
    // "/music" calls ("> method") and "/player" strings ("< state") in the
    // order they crossed, since the last clear.
    [[nodiscard]] const QStringList &timeline() const { return timeline_; }
    [[nodiscard]] bool hasListener() const;

    // The queue the peer plays.
    [[nodiscard]] const std::vector<Entry> &queue() const { return queue_; }
    [[nodiscard]] int currentIndex() const { return current_; }
    [[nodiscard]] std::optional<Entry> currentEntry() const;
    [[nodiscard]] QStringList queueIds() const;

    // Answers a call in place of the peer's own behaviour when it gives a
    // value (the token methods of a sign-in, say); none falls through.
    std::function<std::optional<toolkit::Value>(const toolkit::MethodCall &call)> scripted;

    // "addPlay" accepts at most this many of the ids it gets (all when unset)
    // and reports at most `processedLimit` as processed.
    std::optional<int> acceptLimit;
    std::optional<int> processedLimit;
    // "playStation" accepts when true.
    bool stationAccepted = true;
    // The songs a started station generates, in order (its id alone when
    // empty); each becomes a new entry.
    QStringList stationSongs;
    // "forward" reports the song change on "/player" as a host does.
    bool reportForward = false;
    // "nowPlayingInfo" answers null when false.
    bool reportNowPlaying = true;
    // What "getRepeatMode" reports.
    QString repeatMode = QStringLiteral("MPMusicRepeatModeNone");
    QString audioQuality = QStringLiteral("lossless");
    double position = 0.0;
    double duration = 180.0;
    bool playing = false;

private:
    class PlayerStream;

    void handle(const toolkit::MethodCall &call,
                std::shared_ptr<toolkit::MethodResponder> responder);
    [[nodiscard]] toolkit::Value answerFor(const toolkit::MethodCall &call);
    void appendEntries(const QStringList &ids);
    // The host player's own moves: on to the next entry (the first again
    // with repeat all; past the last it stops, reported) and back (the last
    // with repeat all; the first stays the first).
    [[nodiscard]] bool repeatsAll() const;
    bool stepForward();
    void stepBack();
    [[nodiscard]] toolkit::Value nowPlaying() const;

    toolkit::BinaryMessenger &hostEnd_;
    utils::Scheduler &scheduler_;
    std::unique_ptr<toolkit::MethodChannel> music_;
    std::unique_ptr<toolkit::EventChannel> player_;
    std::shared_ptr<PlayerStream> stream_;
    QHash<QString, Answer> answers_;
    std::vector<Call> calls_;
    QStringList timeline_;
    std::vector<std::shared_ptr<toolkit::MethodResponder>> pending_;
    std::vector<Entry> queue_;
    int current_ = -1;
    int nextEntry_ = 1;
    // Stopped, not paused: a forward starts it playing, as the host's does.
    bool stopped_ = true;
};

} // namespace lirva::test
