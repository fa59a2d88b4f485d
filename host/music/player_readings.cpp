/*
 * Turns what the player reports into the codes, names and maps that the app receives. Nothing is
 * kept between calls, so an answer holds for the moment it was read. The two plain status mappings
 * pass through knownStatus first, which folds an unnamed status into Stopped; the stream's name
 * tests for that status before the folding can hide it. The readings of the current song share one
 * guard: without an entry, or with an entry that holds no song, they give null or 0.0.
 */
#include "host/music/player_readings.h"

namespace lirva::host::music {

using platform::AudioVariant;
using platform::PlaybackStatus;
using platform::RepeatMode;

PlaybackStatus knownStatus(PlaybackStatus status) {
    return status == PlaybackStatus::Other ? PlaybackStatus::Stopped : status;
}

int playbackStateCode(PlaybackStatus status) {
    // Other has become Stopped by this point, so both end at the shared 0 below: Other gives
    // Stopped, then 0, while Paused gives 2. The Other label stands here to name every enumerator
    // without a default.
    switch (knownStatus(status)) {
    case PlaybackStatus::Playing:
        return 1;
    case PlaybackStatus::Paused:
        return 2;
    case PlaybackStatus::Interrupted:
        return 3;
    case PlaybackStatus::SeekingForward:
        return 4;
    case PlaybackStatus::SeekingBackward:
        return 5;
    case PlaybackStatus::Stopped:
    case PlaybackStatus::Other:
        break;
    }
    return 0;
}

QString playbackStateName(PlaybackStatus status) {
    switch (knownStatus(status)) {
    case PlaybackStatus::Playing:
        return QStringLiteral("MPMusicPlaybackStatePlaying");
    case PlaybackStatus::Paused:
        return QStringLiteral("MPMusicPlaybackStatePaused");
    case PlaybackStatus::Interrupted:
        return QStringLiteral("MPMusicPlaybackStateInterrupted");
    case PlaybackStatus::SeekingForward:
        return QStringLiteral("MPMusicPlaybackStateSeekingForward");
    case PlaybackStatus::SeekingBackward:
        return QStringLiteral("MPMusicPlaybackStateSeekingBackward");
    case PlaybackStatus::Stopped:
    case PlaybackStatus::Other:
        break;
    }
    return QStringLiteral("MPMusicPlaybackStateStopped");
}

QString playerStreamStateName(PlaybackStatus status) {
    // This test has to come before playbackStateName, which would turn Other into the stopped
    // name.
    if (status == PlaybackStatus::Other) {
        return QStringLiteral("appleMusicPluginPlaying");
    }
    return playbackStateName(status);
}

QString repeatModeName(std::optional<RepeatMode> mode) {
    // An unset mode and RepeatMode::None are told apart: the first gives "MPMusicRepeatModeNone",
    // the second falls out of the switch to "MPMusicRepeatModeDefault".
    if (!mode) {
        return QStringLiteral("MPMusicRepeatModeNone");
    }
    switch (*mode) {
    case RepeatMode::One:
        return QStringLiteral("MPMusicRepeatModeOne");
    case RepeatMode::All:
        return QStringLiteral("MPMusicRepeatModeAll");
    case RepeatMode::None:
        break;
    }
    return QStringLiteral("MPMusicRepeatModeDefault");
}

std::optional<RepeatMode> repeatModeFromState(const QString &mode) {
    // The match is exact, case included: "repeatstate.One" ends as nullopt, which repeatModeName
    // reports as "MPMusicRepeatModeNone".
    if (mode == QLatin1String("repeatstate.one")) {
        return RepeatMode::One;
    }
    if (mode == QLatin1String("repeatstate.all")) {
        return RepeatMode::All;
    }
    return std::nullopt;
}

// The first check that applies decides. Missing authorization gives "unknown" before the player is
// read at all, and a paused player gives "notPlaying" even if it reports a lossless variant.
QString readAudioQuality(const platform::MusicPlayer &player,
                         const platform::MusicAuthorization &authorization) {
    if (authorization.status() != platform::AuthorizationStatus::Authorized) {
        return QStringLiteral("unknown");
    }
    // Status and variant come from this one reading, so they describe the same moment.
    const auto state = player.state();
    const auto status = knownStatus(state.status);
    if (status != PlaybackStatus::Playing && status != PlaybackStatus::SeekingForward &&
        status != PlaybackStatus::SeekingBackward) {
        return QStringLiteral("notPlaying");
    }
    if (!state.audioVariant) {
        return QStringLiteral("unknown");
    }
    switch (*state.audioVariant) {
    case AudioVariant::DolbyAtmos:
        return QStringLiteral("dolbyAtmos");
    case AudioVariant::DolbyAudio:
        return QStringLiteral("dolbyAudio");
    case AudioVariant::Lossless:
        return QStringLiteral("lossless");
    case AudioVariant::HighResolutionLossless:
        return QStringLiteral("highResolutionLossless");
    case AudioVariant::LossyStereo:
        return QStringLiteral("lossyStereo");
    case AudioVariant::SpatialAudio:
        return QStringLiteral("spatialAudio");
    case AudioVariant::Other:
        break;
    }
    return QStringLiteral("unknown");
}

toolkit::Value readNowPlayingInfo(const platform::MusicPlayer &player) {
    const auto entry = player.currentEntry();
    if (!entry || entry->song() == nullptr) {
        return nullptr;
    }
    const platform::Song &song = *entry->song();
    toolkit::Value info = toolkit::Value::object();
    info["playbackEntryId"] = toolkit::toStdString(entry->id);
    info["MPMediaItemPropertyPlaybackStoreID"] = toolkit::toStdString(song.id);
    info["MPMediaItemPropertyTitle"] = toolkit::toStdString(song.title);
    info["MPMediaItemPropertyArtist"] = toolkit::toStdString(song.artistName);
    // A missing album title becomes an empty text, so the key is present for every song; "isrc" is
    // left out when it is missing or empty.
    info["MPMediaItemPropertyAlbumTitle"] =
        toolkit::toStdString(song.albumTitle.value_or(QString()));
    info["MPMediaItemPropertyIsCloudItem"] = "True";
    if (song.isrc && !song.isrc->isEmpty()) {
        info["isrc"] = toolkit::toStdString(*song.isrc);
    }
    // The app says so where it shows the song: this is not the whole song.
    if (player.playsPreviews()) {
        // The key is set or absent, so a reader has to take its absence as false.
        info["isPreview"] = true;
    }
    return info;
}

double readTrackDuration(const platform::MusicPlayer &player) {
    const auto entry = player.currentEntry();
    if (!entry || entry->song() == nullptr) {
        return 0.0;
    }
    // A song of unknown length gives 0.0, the same as no song, so callers can't tell the two apart
    // from this value.
    return entry->song()->durationSeconds.value_or(0.0);
}

} // namespace lirva::host::music
