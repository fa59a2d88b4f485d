/*
 * Plays the host's side of the music channels in memory. Each incoming call is logged, then the
 * answer mode set for its method decides whether it succeeds now, succeeds later, fails or is
 * held. Successful answers come from answerFor(), where the `scripted` hook goes first and the
 * built-in behaviour otherwise works on a queue, a current index and the playing and stopped
 * flags. Player events leave through the sink that the app's listen call stored, and are dropped
 * while there is none. Calls and sent events share one timeline, so a test can check their order.
 */
#include "tests/support/music_channel_peer.h"

#include "toolkit/channel_names.h"

#include <cstdlib>

namespace lirva::test {

using toolkit::Value;

// Holds the sink of the latest listen call. Cancel drops it, after which hasListener() is false
// and sends do nothing.
class MusicChannelPeer::PlayerStream final : public toolkit::StreamHandler {
public:
    std::optional<toolkit::MethodError>
    onListen(const Value &, std::shared_ptr<toolkit::EventSink> sink) override {
        this->sink = std::move(sink);
        return std::nullopt;
    }
    std::optional<toolkit::MethodError> onCancel(const Value &) override {
        sink.reset();
        return std::nullopt;
    }
    std::shared_ptr<toolkit::EventSink> sink;
};

namespace {

// Elements that are not strings are skipped, so the result can be shorter than the array: ["a", 5,
// "b"] gives a and b. Anything but an array gives an empty list.
QStringList peerTextList(const Value &value) {
    QStringList list;
    if (!value.is_array()) {
        return list;
    }
    for (const auto &element : value) {
        if (element.is_string()) {
            list << toolkit::toQString(element.get<std::string>());
        }
    }
    return list;
}

} // namespace

MusicChannelPeer::MusicChannelPeer(toolkit::BinaryMessenger &hostEnd, utils::Scheduler &scheduler,
                                   QObject *parent)
    : QObject(parent)
    , hostEnd_(hostEnd)
    , scheduler_(scheduler)
    , music_(std::make_unique<toolkit::MethodChannel>(
          hostEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kMusic)))
    , player_(std::make_unique<toolkit::EventChannel>(
          hostEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kPlayer)))
    , stream_(std::make_shared<PlayerStream>()) {
    music_->setMethodCallHandler([this](const toolkit::MethodCall &call,
                                        std::shared_ptr<toolkit::MethodResponder> responder) {
        handle(call, std::move(responder));
    });
    player_->setStreamHandler(stream_);
}

MusicChannelPeer::~MusicChannelPeer() {
    // The messenger is only borrowed and may outlive this object, while the call handler captures
    // `this`, so both handlers must go first.
    music_->clearMethodCallHandler();
    player_->setStreamHandler(nullptr);
}

void MusicChannelPeer::releasePending() {
    // The list is moved out first, so a call that gets held while the errors go out lands in the
    // fresh list and does not disturb this loop. Delayed answers are not covered: they wait in the
    // scheduler.
    auto pending = std::move(pending_);
    pending_.clear();
    for (const auto &responder : pending) {
        responder->error(QStringLiteral("peer_closed"), QStringLiteral("the test ended"));
    }
}

// The setting holds for every later call of the method until another answer function replaces it.
void MusicChannelPeer::answerAfter(const QString &method, qint64 delayMs) {
    answers_[method] = Answer{Answer::Mode::after, delayMs, {}};
}
void MusicChannelPeer::answerNever(const QString &method) {
    answers_[method] = Answer{Answer::Mode::never, 0, {}};
}
void MusicChannelPeer::answerError(const QString &method, const QString &code) {
    answers_[method] = Answer{Answer::Mode::error, 0, code};
}
void MusicChannelPeer::answerNow(const QString &method) {
    // Removing the entry is enough, because handle() then gets a default Answer, whose mode is
    // `now`.
    answers_.remove(method);
}

bool MusicChannelPeer::hasListener() const {
    return stream_->sink && stream_->sink->isActive();
}

void MusicChannelPeer::sendPlayer(const QString &state) {
    // An event is logged only when it is really sent, so the timeline shows nothing from before
    // the app listened or after it cancelled.
    if (hasListener()) {
        timeline_ << QStringLiteral("< ") + state;
        stream_->sink->success(Value(toolkit::toStdString(state)));
    }
}

void MusicChannelPeer::sendPlayerValue(const Value &event) {
    if (hasListener()) {
        timeline_ << QStringLiteral("< ") + toolkit::toQString(event.dump());
        stream_->sink->success(event);
    }
}

void MusicChannelPeer::setPlaying(bool value) {
    playing = value;
    // A pause made here is not a stop, so a later "forward" changes the entry but leaves the
    // player paused.
    stopped_ = false;
    sendPlayer(value ? QStringLiteral("MPMusicPlaybackStatePlaying")
                     : QStringLiteral("MPMusicPlaybackStatePaused"));
}

// Only events go out. The queue and the flags stay as they were, so a state query made during the
// noise still gets the old answer.
void MusicChannelPeer::sendRebuildNoise() {
    sendPlayer(QStringLiteral("MPMusicPlaybackStateStopped"));
    sendPlayer(QStringLiteral("MPMusicPlaybackStatePaused"));
    sendPlayer(QStringLiteral("appleMusicPluginPlaying"));
}

void MusicChannelPeer::finishCurrentSong() {
    // Repeat mode plays no part here: with two entries and index 1 the player stops, and the index
    // stays 1.
    if (current_ + 1 < static_cast<int>(queue_.size())) {
        ++current_;
        playing = true;
        stopped_ = false;
        sendPlayer(QStringLiteral("MPMusicPlaybackStatePlaying"));
        return;
    }
    playing = false;
    stopped_ = true;
    sendPlayer(QStringLiteral("MPMusicPlaybackStateStopped"));
}

QStringList MusicChannelPeer::methods() const {
    QStringList list;
    for (const auto &call : calls_) {
        list << call.method;
    }
    return list;
}

// Counts from the call log, so failed and held calls are included and clearCalls() brings it back
// to 0.
int MusicChannelPeer::count(const QString &method) const {
    return static_cast<int>(methods().count(method));
}

std::optional<MusicChannelPeer::Entry> MusicChannelPeer::currentEntry() const {
    // An index of -1 means that nothing is current, as before the first "play".
    if (current_ < 0 || current_ >= static_cast<int>(queue_.size())) {
        return std::nullopt;
    }
    return queue_[static_cast<std::size_t>(current_)];
}

QStringList MusicChannelPeer::queueIds() const {
    QStringList ids;
    for (const auto &entry : queue_) {
        ids << entry.id;
    }
    return ids;
}

void MusicChannelPeer::appendEntries(const QStringList &ids) {
    for (const QString &id : ids) {
        if (!id.isEmpty()) {
            // The counter is never reset, so entry ids stay unique even when a song repeats or the
            // queue is rebuilt: queueing "a" twice on a new peer gives entry-1 and entry-2.
            queue_.push_back({id, QStringLiteral("entry-") + QString::number(nextEntry_++)});
        }
    }
}

bool MusicChannelPeer::repeatsAll() const {
    return repeatMode == QLatin1String("MPMusicRepeatModeAll");
}

// Returns false only when there is no entry to go to. The index then stays put and a stop is sent,
// again on each further try. With repeat all, index 2 of three entries wraps to 0.
bool MusicChannelPeer::stepForward() {
    if (current_ + 1 < static_cast<int>(queue_.size())) {
        ++current_;
        return true;
    }
    if (repeatsAll() && !queue_.empty()) {
        current_ = 0;
        return true;
    }
    playing = false;
    stopped_ = true;
    sendPlayer(QStringLiteral("MPMusicPlaybackStateStopped"));
    return false;
}

// Sends no event and leaves the playing and stopped flags alone; an empty queue keeps its index of
// -1.
void MusicChannelPeer::stepBack() {
    if (current_ > 0) {
        --current_;
    } else if (repeatsAll() && !queue_.empty()) {
        current_ = static_cast<int>(queue_.size()) - 1;
    }
    // Else the first entry again, from its start.
}

Value MusicChannelPeer::nowPlaying() const {
    const auto entry = currentEntry();
    if (!reportNowPlaying || !entry) {
        return nullptr;
    }
    // The entry id tells two queue entries of the same song apart, which the song id cannot.
    return Value{{"id", toolkit::toStdString(entry->id)},
                 {"title", toolkit::toStdString(QStringLiteral("Song ") + entry->id)},
                 {"mediaType", "1"},
                 {"playbackEntryId", toolkit::toStdString(entry->entryId)}};
}

void MusicChannelPeer::handle(const toolkit::MethodCall &call,
                              std::shared_ptr<toolkit::MethodResponder> responder) {
    // Logged before the answer mode is looked at, so calls that fail or are never answered show up
    // too.
    calls_.push_back({call.method, call.arguments});
    timeline_ << QStringLiteral("> ") + call.method;
    const Answer answer = answers_.value(call.method);
    switch (answer.mode) {
    case Answer::Mode::never:
        // Kept unanswered for the test's life: the app must not hang on it.
        pending_.push_back(std::move(responder));
        return;
    case Answer::Mode::error:
        // answerFor() is not reached, so a scripted failure leaves the queue and flags unchanged.
        responder->error(answer.errorCode, QStringLiteral("scripted failure"));
        return;
    case Answer::Mode::after: {
        // The lambda runs after this function has returned, so it needs its own copy of the call.
        // The queue and flags also change only then, not when the call arrives.
        const toolkit::MethodCall copy = call;
        scheduler_.schedule(answer.delayMs, this,
                            [this, copy, responder]() { responder->success(answerFor(copy)); });
        return;
    }
    case Answer::Mode::now:
        responder->success(answerFor(call));
        return;
    }
}

Value MusicChannelPeer::answerFor(const toolkit::MethodCall &call) {
    if (scripted) {
        // A value from the hook ends the call here, so the peer's own state does not move.
        if (std::optional<Value> answer = scripted(call)) {
            return *answer;
        }
    }
    const QString &method = call.method;
    const Value &args = call.arguments;
    if (method == QLatin1String("play")) {
        queue_.clear();
        current_ = -1;
        const QStringList ids = peerTextList(args.value("ids", Value()));
        appendEntries(ids);
        // With no usable id nothing is current, and the next line then keeps the player stopped
        // even if the call asked it to play.
        current_ = queue_.empty() ? -1 : 0;
        playing = args.value("play", true) && current_ >= 0;
        stopped_ = !playing;
        if (playing) {
            // This event goes out before the answer to "play" itself, which handle() sends once
            // this function returns.
            sendPlayer(QStringLiteral("MPMusicPlaybackStatePlaying"));
        }
        // Echoes the ids as received, including elements that were not queued because they were
        // empty or not text.
        return Value(args.value("ids", Value::array()));
    }
    if (method == QLatin1String("addPlay")) {
        QStringList ids = peerTextList(args.value("ids", Value()));
        // Empty ids go first so that they use up neither limit. With five ids, an accept limit of
        // 2 and a processed limit of 3, two are queued and the answer lists those two as accepted
        // and the first three as processed.
        ids.removeAll(QString());
        const int accepted =
            acceptLimit ? std::min<int>(*acceptLimit, ids.size()) : static_cast<int>(ids.size());
        const QStringList taken = ids.mid(0, accepted);
        // The current index is not touched: if the queue was empty it stays -1, and the next step
        // forward lands on 0.
        appendEntries(taken);
        const int processed = processedLimit ? std::min<int>(*processedLimit, ids.size())
                                             : static_cast<int>(ids.size());
        Value acceptedList = Value::array();
        for (const QString &id : taken) {
            acceptedList.push_back(toolkit::toStdString(id));
        }
        Value processedList = Value::array();
        for (const QString &id : ids.mid(0, processed)) {
            processedList.push_back(toolkit::toStdString(id));
        }
        return Value{{"acceptedIds", acceptedList}, {"processedIds", processedList}};
    }
    if (method == QLatin1String("goTo")) {
        // One entry at a time, as the host's player takes the steps: a move
        // past either end of the queue is not dropped but goes as far as
        // the player goes.
        const int move = args.value("moveIndex", 0);
        // The sign gives the direction. From index 1 of three entries, a move of 3 goes to 2 and
        // then sends two stops; with repeat all it goes 2, 0, 1.
        for (int step = 0; step < std::abs(move); ++step) {
            if (move > 0) {
                stepForward();
            } else {
                stepBack();
            }
        }
        return nullptr;
    }
    if (method == QLatin1String("forward")) {
        // The host's player starts playing again when it was stopped.
        const bool wasStopped = stopped_;
        if (stepForward() && reportForward) {
            sendPlayer(QStringLiteral("appleMusicPluginPlaying"));
        }
        // Tests the flag as it was before the step, because stepForward() sets stopped_ at the end
        // of the queue. A player that was playing and ran off the end therefore stays stopped.
        if (wasStopped && current_ >= 0) {
            playing = true;
            stopped_ = false;
        }
        return nullptr;
    }
    if (method == QLatin1String("previous")) {
        stepBack();
        return nullptr;
    }
    if (method == QLatin1String("pause")) {
        playing = false;
        stopped_ = false;
        return nullptr;
    }
    if (method == QLatin1String("resume")) {
        // Without a current entry there is nothing to resume, so the player counts as stopped.
        playing = current_ >= 0;
        stopped_ = !playing;
        return nullptr;
    }
    if (method == QLatin1String("stop")) {
        playing = false;
        stopped_ = true;
        return nullptr;
    }
    if (method == QLatin1String("setRepeat")) {
        const QString mode = toolkit::toQString(args.value("mode", std::string()));
        // A missing or unknown mode turns repeat off.
        repeatMode =
            mode == QLatin1String("repeatstate.one")   ? QStringLiteral("MPMusicRepeatModeOne")
            : mode == QLatin1String("repeatstate.all") ? QStringLiteral("MPMusicRepeatModeAll")
                                                       : QStringLiteral("MPMusicRepeatModeNone");
        return nullptr;
    }
    if (method == QLatin1String("getRepeatMode")) {
        return toolkit::toStdString(repeatMode);
    }
    if (method == QLatin1String("playStation")) {
        // A refused station leaves the queue and the flags as they were.
        if (!stationAccepted) {
            return false;
        }
        queue_.clear();
        appendEntries(stationSongs.isEmpty()
                          ? QStringList{toolkit::toQString(args.value("id", std::string()))}
                          : stationSongs);
        current_ = 0;
        playing = args.value("play", true);
        stopped_ = !playing;
        return true;
    }
    if (method == QLatin1String("nowPlayingInfo")) {
        return nowPlaying();
    }
    if (method == QLatin1String("currentPlayerState")) {
        // Paused and stopped give the same answer; only "forward" treats them differently.
        return playing ? 1 : 2;
    }
    if (method == QLatin1String("currentPlaybackPosition")) {
        return position;
    }
    if (method == QLatin1String("currentTrackDuration")) {
        return duration;
    }
    if (method == QLatin1String("currentAudioQuality")) {
        return toolkit::toStdString(audioQuality);
    }
    // Methods not handled above succeed with null rather than fail.
    return nullptr;
}

} // namespace lirva::test
