#pragma once

#include "app/apple/song/song.h"
#include "app/catalogue/resource_recent_blocs.h"
#include "app/catalogue/song_recent_bloc.h"
#include "app/components/cards/resource_grid.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

class QStackedWidget;

namespace lirva::app::catalogue {
class SongAccess;
class SongStore;
} // namespace lirva::app::catalogue
namespace lirva::app::components {
class TabsWrapper;
}
namespace lirva::app::components::song {
class SongCardHost;
class SongListModel;
class SongListView;
} // namespace lirva::app::components::song

namespace lirva::app::screens::recent {

// The tabs of the recents page, in their order.
enum class RecentType {
    playlists,
    songs,
    albums
};
[[nodiscard]] QString recentTypeName(RecentType type);

struct RecentPageDeps {
    ui::UiContext ui;
    catalogue::PlaylistRecentBloc *playlists = nullptr;
    catalogue::SongRecentBloc *songs = nullptr;
    catalogue::AlbumRecentBloc *albums = nullptr;
    // The tab the page starts on (0 playlists, 1 songs, 2 albums).
    int tabIndex = 0;
    catalogue::SongAccess *songAccess = nullptr;
    catalogue::SongStore *songStore = nullptr;
    components::song::SongCardHost *host = nullptr;
    // The album and playlist tiles.
    components::cards::ResourceCardServices cards;
    // A tapped song: `copies` are the listed songs to queue.
    std::function<void(const apple::SongPtr &song, std::vector<apple::SongPtr> copies)> playSong;
};

// The recent songs tab: placeholder rows while the first list loads, the
// message "Songs you’ve listened to in Lirva" (refreshable) for none, the
// error with a retry, else the songs as they arrive.
class SongRecentList final : public QWidget {
    Q_OBJECT

public:
    SongRecentList(const RecentPageDeps &deps, catalogue::SongRecentBloc &bloc,
                   QWidget *parent = nullptr);
    void load();
    [[nodiscard]] QString shownView() const;
    // The rows; none without the song services.
    [[nodiscard]] components::song::SongListView *list() const { return m_list; }

private:
    void render(const catalogue::SongRecentState &state);

    const RecentPageDeps &m_deps;
    catalogue::SongRecentBloc &m_bloc;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_placeholders = nullptr;
    components::song::SongListModel *m_placeholderModel = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_content = nullptr;
    components::song::SongListView *m_list = nullptr;
    components::song::SongListModel *m_model = nullptr;
    QStringList m_shownIds;
    std::vector<apple::SongPtr> m_copies;
};

// A grid tab of recent playlists or albums: placeholder tiles while it
// loads, its message (refreshable) for none, the error with a retry, else
// the tiles.
class ResourceRecentGrid final : public QWidget {
    Q_OBJECT

public:
    ResourceRecentGrid(const RecentPageDeps &deps, RecentType type, QWidget *parent = nullptr);
    void load();
    [[nodiscard]] QString shownView() const;

private:
    void render(bool loading, const std::exception_ptr &error,
                const std::optional<components::cards::GridResources> &resources);

    const RecentPageDeps &m_deps;
    RecentType m_type;
    QStackedWidget *m_stack = nullptr;
    components::cards::ResourceGridView *m_placeholders = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_error = nullptr;
    components::cards::ResourceGridView *m_grid = nullptr;
    QStringList m_shownIds;
};

// The page of the route "recent": playlists, songs and albums as tabs.
class RecentPage final : public QWidget {
    Q_OBJECT

public:
    explicit RecentPage(RecentPageDeps deps, QWidget *parent = nullptr);
    ~RecentPage() override;

    [[nodiscard]] components::TabsWrapper *tabs() const { return m_tabs; }
    [[nodiscard]] SongRecentList *songList() const { return m_songs; }
    [[nodiscard]] ResourceRecentGrid *grid(RecentType type) const {
        return type == RecentType::albums ? m_albums : m_playlists;
    }

private:
    RecentPageDeps m_deps;
    components::TabsWrapper *m_tabs = nullptr;
    ResourceRecentGrid *m_playlists = nullptr;
    SongRecentList *m_songs = nullptr;
    ResourceRecentGrid *m_albums = nullptr;
};

} // namespace lirva::app::screens::recent
