#pragma once

#include "host/platform/music_player.h"

#include <functional>
#include <memory>
#include <optional>

namespace lirva::host::preview {

// The player the host holds from the start in place of the preview player,
// whose module (Qt Multimedia, GStreamer, the sound server's client: about
// twenty libraries) is loaded only once something is to be played: the first
// screen needs none of it.
//
// Until then it answers as the preview player does with nothing queued:
// stopped, no entries, no current entry, at 0 s (or where a seek put it);
// it keeps the repeat and shuffle modes and hands them on. What plays
// nothing (a pause, a stop, an empty queue, a play or skip that fails for the
// empty queue) needs no module. A queue with songs, a song added, loads it;
// from then on every call is the loaded player's, and so are its changes.
//
// A module that cannot be loaded is logged once; the player stays empty and
// every play fails with that reason, as a PlayerError.
//
// Main thread only, as every player.
class DeferredPreviewPlayer final : public platform::MusicPlayer {
    Q_OBJECT
public:
    // Makes the real player, or null with the reason in the argument.
    using Loader = std::function<std::unique_ptr<platform::MusicPlayer>(QString *error)>;

    explicit DeferredPreviewPlayer(Loader loader, QObject *parent = nullptr);
    ~DeferredPreviewPlayer() override;

    // Whether the real player has been made.
    [[nodiscard]] bool loaded() const { return m_player != nullptr; }

    [[nodiscard]] platform::PlayerState state() const override;
    [[nodiscard]] QList<platform::QueueEntry> entries() const override;
    [[nodiscard]] std::optional<platform::QueueEntry> currentEntry() const override;
    bool setCurrentEntry(const QString &entryId) override;

    [[nodiscard]] double playbackTime() const override;
    [[nodiscard]] double aimedPlaybackTime() const override;
    void setPlaybackTime(double seconds) override;

    void setRepeatMode(std::optional<platform::RepeatMode> mode) override;
    void setShuffleMode(platform::ShuffleMode mode) override;

    void setQueue(const QList<platform::Song> &songs) override;

    [[nodiscard]] bool canPlay(const platform::Song &song) const override;
    [[nodiscard]] bool playsPreviews() const override { return true; }

    void pause() override;
    void stop() override;

    [[nodiscard]] QCoro::Task<void> playAsync() override;
    [[nodiscard]] QCoro::Task<void> prepareToPlayAsync() override;
    [[nodiscard]] QCoro::Task<void> skipToNextEntryAsync() override;
    [[nodiscard]] QCoro::Task<void> skipToPreviousEntryAsync() override;
    [[nodiscard]] QCoro::Task<void> insertAtTailAsync(platform::Song song) override;

private:
    // The real player, made on the first call that needs it; null when the
    // module could not be loaded.
    platform::MusicPlayer *ensurePlayer();
    // Before the real player: what a play, a prepare or a skip of the empty
    // queue fails with.
    [[noreturn]] void throwNothingToPlay() const;
    // One of those, the real player's once there is one.
    [[nodiscard]] QCoro::Task<void> queueCallAsync(QCoro::Task<void> (MusicPlayer::*call)());

    Loader m_loader;
    std::unique_ptr<platform::MusicPlayer> m_player;
    // Why the module could not be loaded, once it was tried and failed.
    std::optional<QString> m_loadFailure;
    std::optional<platform::RepeatMode> m_repeat;
    platform::ShuffleMode m_shuffle = platform::ShuffleMode::Off;
    // A seek asked with nothing queued, in milliseconds, as the player keeps it.
    std::optional<qint64> m_heldSeekMs;
};

} // namespace lirva::host::preview
