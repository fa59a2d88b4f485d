#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::services::settings {
class SettingsStore;
}

namespace lirva::app::catalogue {

class SongStore;

// Where the known songs come from besides the settings: the backend's list of
// songs the account listened to (the ISRCs as delivered). Registered by the
// feature that owns the backend facade.
class ListenedSongsSource {
public:
    virtual ~ListenedSongsSource() = default;
    [[nodiscard]] virtual QCoro::Task<std::vector<std::optional<QString>>> listenedIsrcs() = 0;
};

// The known songs of the only-new filter (ISRC keys the user already listened
// to, in the song store) and the cached only-new setting. Part of the song
// provider; each member may be left empty (tests), which makes its step do
// nothing.
struct KnownSongsDeps {
    services::settings::SettingsStore *settings = nullptr;
    std::function<QCoro::Task<std::vector<std::optional<QString>>>()> listenedIsrcs;
};

class SongKnownSongs {
public:
    explicit SongKnownSongs(SongStore &store) : store_(store) {}

    void setDeps(KnownSongsDeps deps) { deps_ = std::move(deps); }
    [[nodiscard]] const KnownSongsDeps &deps() const { return deps_; }

    // The setting, read once from the settings store and kept.
    [[nodiscard]] bool onlyNew();
    void setOnlyNew(bool value);
    // The number of known songs; an empty set starts a load (not waited for).
    [[nodiscard]] int recents();
    // Once per process unless a load brought nothing: the saved set first,
    // then the backend's list through `setRecents`. A failed fetch reaches
    // the caller and no automatic load follows.
    QCoro::Task<void> loadRecentsAsync();
    // The backend's list replaces the set, is saved and announced
    // (`SongStore::recentsChanged`, for the screens that show the count).
    // Entries without an ISRC are skipped (logged), so one bad row does not
    // switch the filter off; an empty list only allows a later load.
    void setRecents(const std::vector<std::optional<QString>> &isrcs);
    // A song played now joins the set, in memory only; false for a song
    // without an ISRC key.
    bool addRecentSongs(const apple::Song &song);

    // Unset: not loaded; false: loading; true: loaded.
    [[nodiscard]] std::optional<bool> recentsState() const { return recentsState_; }

private:
    SongStore &store_;
    KnownSongsDeps deps_;
    std::optional<bool> onlyNew_;
    std::optional<bool> recentsState_;
};

} // namespace lirva::app::catalogue
