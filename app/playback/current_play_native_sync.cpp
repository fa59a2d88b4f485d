// The rules the native sync, stations and endless playback share: matching a
// report to the queue, the loading gate, whether a song may play, the
// automatic skip and the only-new test of station songs.
#include "app/playback/current_play_native_sync.h"

#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_continuity.h"
#include "app/playback/current_play_manager.h"
#include "app/playback/current_play_playback_deps.h"
#include "app/services/common/audio_service.h"
#include "utils/base_exception.h"
#include "utils/logger.h"

#include <cmath>

namespace lirva::app::playback {

namespace {

using services::common::AudioService;
using services::common::NowPlayingItem;

// Pure lookups and small builders that take a queue model, a host report or the bloc's state and
// answer with an index, a flag, a position or a next state. Anything that must outlast a call
// lives in the bloc, its continuity object or the returned value. On a station,
// shouldForwardPlayedStationSong runs first and marks the entry as rejected; searchingStationSong
// then counts the skip and builds the state for the caller to emit. The queue lookup for a report
// answers -1 when nothing fits, while the other searches answer with an empty optional.
const QString kNativeSyncOnlyNewTag = QStringLiteral("StationOnlyNew");

} // namespace

namespace native_sync {

QString textOrNull(const std::optional<QString> &text) {
    return text ? *text : QStringLiteral("null");
}

std::optional<QString> catalogIdOf(const apple::SongPtr &song) {
    if (!song) {
        return std::nullopt;
    }
    auto key = song->catalogueKey();
    // An empty key counts as no id, so a report with an empty id cannot match a song that lacks
    // one.
    return key && !key->isEmpty() ? key : std::nullopt;
}

// Two songs without a key both give an empty optional, and those compare equal. Callers must check
// that a key is present before comparing two of them.
std::optional<QString> isrcKeyOf(const apple::SongPtr &song) {
    if (!song || !song->attributes) {
        return std::nullopt;
    }
    return currentPlayIsrcKey(song->attributes->isrc);
}

bool hasShareLink(const CurrentPlayBloc &bloc) {
    const auto *manager = bloc.deps().manager;
    return manager != nullptr && manager->activeShareLink().has_value();
}

bool isListener(const CurrentPlayBloc &bloc) {
    const auto *manager = bloc.deps().manager;
    // The role alone is not enough: it counts only while a shared session exists.
    return manager != nullptr && manager->hasSharedSession() &&
           manager->role() == SessionRole::Listener;
}

// The next state's view model: the current one (or a default) with changes.
CurrentPlayViewModel nextViewModel(CurrentPlayBloc &bloc, const CurrentPlayState &state,
                                   const CurrentPlayViewModel::Changes &changes) {
    return state.data().value_or(CurrentPlayViewModel{}).copyWith(changes, bloc.scheduler());
}

// The queue with no song current; none without a queue.
std::optional<CurrentPlayModel> queueWithoutCurrent(const CurrentPlayViewModel &vm) {
    if (!vm.currentPlayModel) {
        return std::nullopt;
    }
    CurrentPlayModel::Changes modelChanges;
    // -1 is a set value that findNowPlayingSongIndex refuses as a position, so the next report is
    // looked up by id or title instead of being matched to an old current song.
    modelChanges.current = -1;
    return vm.currentPlayModel->copyWith(modelChanges);
}

// Runs one host command inside the bloc's transport accounting. The action
// is a named local: a temporary built inside the co_await expression would be
// destroyed twice by our compiler.
QCoro::Task<void> runHostCommand(CurrentPlayBloc &bloc, AudioService *audio,
                                 QCoro::Task<void> (AudioService::*command)()) {
    // The action holds the raw pointer and uses it when the bloc runs it, so callers check audio
    // for null before calling.
    std::function<QCoro::Task<void>()> action = [audio, command]() { return (audio->*command)(); };
    co_await bloc.runNativeTransportCommand<void>(std::move(action));
}

// An error the view shows once the only-new search on a station gave up.
std::exception_ptr stationSearchExhaustedError() {
    return std::make_exception_ptr(utils::BaseException(
        utils::L10NMessage(QStringLiteral("No new songs found on this station."),
                           QStringLiteral("stationOnlyNewExhausted"))));
}

int findNowPlayingSongIndex(const std::optional<CurrentPlayModel> &model,
                            const std::optional<NowPlayingItem> &item) {
    if (!model || !item || !model->songs() || model->songs()->empty()) {
        return -1;
    }
    const auto &songs = *model->songs();
    const auto &id = item->id;
    // The current entry is tried first because the index holds one position per id. With
    // duplicates kept and the same id at positions 2 and 7, a report while 7 is current stays at
    // 7. The range check is needed since the stored current may lie outside the queue.
    if (id && model->current() && *model->current() >= 0 &&
        *model->current() < static_cast<int>(songs.size()) &&
        native_sync::catalogIdOf(songs[static_cast<std::size_t>(*model->current())]) == id) {
        return *model->current();
    }
    if (id && model->indexByCatalogId().contains(*id)) {
        return model->indexByCatalogId().value(*id);
    }
    // Without this return an empty title could match a song that has no name.
    if (!item->title || item->title->isEmpty()) {
        return -1;
    }
    // When the host names no artist, the first song with the title wins, whoever performs it.
    const bool withArtist = item->artist && !item->artist->isEmpty();
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const auto &song = songs[i];
        if (!song || !song->attributes || song->attributes->name != item->title) {
            continue;
        }
        if (withArtist && song->attributes->artistName != item->artist) {
            continue;
        }
        return static_cast<int>(i);
    }
    return -1;
}

bool loadingSongConfirmationExpired(const std::optional<CurrentPlayViewModel> &model,
                                    const utils::Clock &clock) {
    // False also means that no song is awaited, so it must not be read as a wait still running.
    if (!model || !model->loadingSongCatalogId) {
        return false;
    }
    // The limit itself still waits: with a start at 10000, a clock of 16000 gives false and 16001
    // gives true. A wait without a start time counts as over at once, so it cannot hold reports
    // back forever.
    if (model->loadingSongStartedAt &&
        clock.nowMs() - *model->loadingSongStartedAt <= kLoadingGateMs) {
        return false;
    }
    return true;
}

bool hasNativeQueueFailure(const CurrentPlayState &state) {
    // The awaited id is part of the test because other errors must not block syncing. The notice
    // of an exhausted station search, for one, is emitted with that id cleared.
    return state.error() && state.data() && state.data()->loadingSongCatalogId.has_value();
}

// One rule for the whole bloc: the song rules' filters, as the transport
// events apply them.
bool canPlayCurrentSong(CurrentPlayBloc &bloc, const apple::SongPtr &song,
                        const std::vector<apple::SongPtr> &songs) {
    return bloc.canPlayCurrentSong(song, songs);
}

std::optional<int> nextPlayableUniqueIndex(CurrentPlayBloc &bloc, const CurrentPlayModel &model,
                                           int startIndex) {
    if (!model.songs() || model.songs()->empty()) {
        return std::nullopt;
    }
    const auto &songs = *model.songs();
    const auto currentKey = native_sync::isrcKeyOf(model.currentSong());
    const auto &deps = bloc.continuity().deps();
    // Worked out once for the whole queue, then handed to the filter for each candidate.
    const bool allLoved = deps.allLoved ? deps.allLoved(songs) : false;
    // Without the continuity filter the song rules' listening filters decide.
    CurrentPlaySongRules *rules = bloc.deps().playback.songs;
    // The search starts after startIndex and does not wrap: 3 starts at 4, -1 starts at 0, and the
    // last index finds nothing.
    for (int i = std::max(0, startIndex + 1); i < static_cast<int>(songs.size()); ++i) {
        const auto &song = songs[static_cast<std::size_t>(i)];
        const auto key = native_sync::isrcKeyOf(song);
        // A song is passed over as the same recording only when both keys are known; a candidate
        // without a key is still offered to the filters.
        if (key && currentKey && key == currentKey) {
            continue;
        }
        // The first filter available decides alone: the continuity callback, then the song rules
        // asked about a list of one, then plain playability.
        const bool playable = deps.canPlaySong   ? deps.canPlaySong(song, allLoved, false)
                              : rules != nullptr ? !rules->goodSongs({song}).empty()
                                                 : song && song->isPlayable();
        if (playable) {
            return i;
        }
    }
    return std::nullopt;
}

// One automatic skip for the whole bloc: the same filters and the same
// checks whether a sync or a rating update plans it.
void scheduleForwardIfCurrentSongCannotPlay(CurrentPlayBloc &bloc, const apple::SongPtr &song,
                                            const std::vector<apple::SongPtr> &songs,
                                            const std::optional<NowPlayingItem> &item) {
    bloc.scheduleForwardIfCurrentSongCannotPlay(song, songs, item);
}

bool shouldForwardPlayedStationSong(CurrentPlayBloc &bloc, const NowPlayingItem &item,
                                    const apple::SongPtr &song) {
    const auto &vm = bloc.state().data();
    const auto stationId = vm ? vm->stationId : std::nullopt;
    const CurrentPlayModel *history = vm && vm->currentPlayModel ? &*vm->currentPlayModel : nullptr;
    auto &continuity = bloc.continuity();
    if (!continuity.shouldForwardPlayedStationSong(song, history, stationId)) {
        return false;
    }
    // Recorded before returning true, so that later reports of this entry are dropped by the sync
    // handler and do not count as further skips.
    continuity.rejectStationPlaybackEntry(item, stationId);
    bloc.logger().i(QStringLiteral("Station generated an already played song, forwarding: id=") +
                        native_sync::textOrNull(item.id) + QStringLiteral(", entry=") +
                        native_sync::textOrNull(item.playbackEntryId) + QStringLiteral(", isrc=") +
                        native_sync::textOrNull(native_sync::isrcKeyOf(song)),
                    kNativeSyncOnlyNewTag);
    return true;
}

std::optional<CurrentPlayState> searchingStationSong(CurrentPlayBloc &bloc,
                                                     const CurrentPlayState &state,
                                                     const NowPlayingItem &item) {
    const auto vm = state.data().value_or(CurrentPlayViewModel{});
    // An unset count makes this the first skip. The skip that reaches the limit is still made; the
    // one after it returns nothing, and the caller keeps the song.
    const int skipped = vm.stationSearchSkippedCount.value_or(0) + 1;
    if (skipped > CurrentPlayContinuity::kStationSearchLimit) {
        bloc.logger().w(QStringLiteral("Station search stopped after ") +
                            QString::number(CurrentPlayContinuity::kStationSearchLimit) +
                            QStringLiteral(" skipped songs; keeping id=") +
                            native_sync::textOrNull(item.id),
                        kNativeSyncOnlyNewTag);
        return std::nullopt;
    }
    CurrentPlayViewModel::Changes changes;
    changes.currentPlayModel = native_sync::queueWithoutCurrent(vm);
    changes.nowPlayingItem = item;
    changes.stationSearchSkippedCount = skipped;
    changes.showControlPanel = false;
    changes.playbackPosition = 0.0;
    // A song still awaited would make the loading gate hold back the very report that ends the
    // search.
    changes.clearLoadingSongCatalogId = true;
    changes.clearPendingSeekPosition = true;
    changes.clearResolvingNativeSong = true;
    return state.copyWithoutError(native_sync::nextViewModel(bloc, state, changes), true);
}

std::optional<double> followerStartPosition(std::optional<double> pending,
                                            std::optional<qint64> pendingAtMs, bool playing,
                                            qint64 nowMs) {
    constexpr qint64 kMaxAgeMs = 60'000;
    if (!pending || !std::isfinite(*pending) || *pending < 0.0) {
        return std::nullopt;
    }
    // A paused session stays where it is, so its position needs no time stamp.
    if (!playing) {
        return pending;
    }
    if (!pendingAtMs) {
        return std::nullopt;
    }
    // For a position of 42.0 taken at 100000 and a clock of 102500, the age is 2500 ms and the
    // result 44.5. An age of 60000 or a negative one gives nothing.
    const qint64 age = nowMs - *pendingAtMs;
    if (age < 0 || age >= kMaxAgeMs) {
        return std::nullopt;
    }
    return *pending + static_cast<double>(age) / 1000.0;
}

bool followerShouldCatchUp(double sessionPosition, std::optional<double> playerPosition) {
    constexpr double kToleranceSeconds = 0.040;
    // With the session at 44.50, a player at 44.47 is left alone and one at 44.40 is moved. The
    // session position is expected to be finite, as followerStartPosition guarantees.
    return !playerPosition || !std::isfinite(*playerPosition) ||
           std::abs(sessionPosition - *playerPosition) > kToleranceSeconds;
}

bool showControlPanelSetting(const CurrentPlayBloc &bloc) {
    const auto &setting = bloc.deps().boolSetting;
    // The callback is tested first because calling an empty std::function throws. A missing
    // callback and an unset value both end as true.
    return (setting ? setting(QStringLiteral("showControlPanel")) : std::nullopt).value_or(true);
}

} // namespace native_sync

} // namespace lirva::app::playback
