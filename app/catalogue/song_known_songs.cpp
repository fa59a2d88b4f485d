/*
 * Keeps the only-new setting and the set of songs already listened to, which lives in the song
 * store. The set is filled from the saved settings first, then replaced by the backend's list,
 * saved and announced; recentsState_ keeps a second load from starting beside the first.
 */
#include "app/catalogue/song_known_songs.h"

#include "app/apple/song/known_songs.h"
#include "app/catalogue/song_store.h"
#include "app/services/settings/settings_store.h"
#include "utils/spawn.h"

#include <QtCore/QStringList>

namespace lirva::app::catalogue {

bool SongKnownSongs::onlyNew() {
    if (!onlyNew_ && deps_.settings != nullptr) {
        onlyNew_ = deps_.settings->onlyNew();
    }
    return onlyNew_.value_or(false);
}

void SongKnownSongs::setOnlyNew(bool value) {
    onlyNew_ = value;
    if (deps_.settings != nullptr) {
        deps_.settings->setOnlyNew(value);
    }
}

int SongKnownSongs::recents() {
    if (store_.recents().isEmpty()) {
        utils::spawn(loadRecentsAsync());
    }
    return static_cast<int>(store_.recents().size());
}

QCoro::Task<void> SongKnownSongs::loadRecentsAsync() {
    // Tests whether the state is set, not its value: both false (loading) and true (loaded) stop
    // another load.
    if (recentsState_) {
        co_return;
    }
    recentsState_ = false;
    if (deps_.settings != nullptr) {
        store_.setRecents(deps_.settings->recentSongs());
    }
    if (!deps_.listenedIsrcs) {
        co_return;
    }
    // A local copy keeps the function alive through the await even if setDeps replaces deps_.
    const auto fetch = deps_.listenedIsrcs;
    const std::vector<std::optional<QString>> isrcs = co_await fetch();
    setRecents(isrcs);
}

void SongKnownSongs::setRecents(const std::vector<std::optional<QString>> &isrcs) {
    if (isrcs.empty()) {
        recentsState_.reset();
        return;
    }
    apple::KnownSongs known;
    (void)known.setRecents(isrcs);
    const QStringList keys = known.toList();
    store_.setRecents(QSet<QString>(keys.begin(), keys.end()));
    if (deps_.settings != nullptr) {
        deps_.settings->setRecentSongs(keys);
    }
    // Set before the signal, so a listener that asks recentsState() sees the load as done.
    recentsState_ = true;
    emit store_.recentsChanged();
}

bool SongKnownSongs::addRecentSongs(const apple::Song &song) {
    const std::optional<QString> key = song.isrcKey();
    if (!key) {
        return false;
    }
    store_.addRecent(*key);
    return true;
}

} // namespace lirva::app::catalogue
