#pragma once

#include "app/apple/playlist/playlist.h"
#include "app/charts/top_playlist_bloc.h"
#include "app/core/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace lirva::app::components::cards {
class ResourceGridView;
class ResourceCardFactory;
} // namespace lirva::app::components::cards

namespace lirva::app::screens::library {

// The playlists a search text leaves: with a text, the loaded playlists
// whose name, curator or short note contains it, without the All tile;
// without one, the All tile first and every loaded playlist.
[[nodiscard]] std::vector<apple::Playlist>
topPlaylistVisible(const app::charts::TopPlaylistModel &model, const QString &query,
                   const QString &allTitle);

struct TopPlaylistPageDeps {
    core::ui::UiContext ui;
    std::shared_ptr<app::charts::TopPlaylistBloc> bloc;
    components::cards::ResourceCardFactory *cards = nullptr;
};

// The page of the route "topPlaylist": the storefront's chart playlists as
// tiles, the All tile first, 100 more as the list nears its end up to 200,
// and a search field. An empty chart or a failed first page shows the error
// panel "Unable to load playlists" with a retry.
class TopPlaylistPage final : public QWidget {
    Q_OBJECT

public:
    explicit TopPlaylistPage(TopPlaylistPageDeps deps, QWidget *parent = nullptr);

    void setQuery(const QString &query);
    [[nodiscard]] components::cards::ResourceGridView *grid() const { return m_grid; }
    [[nodiscard]] int shownCount() const { return m_shown; }

private:
    void render(const app::charts::TopPlaylistState &state);
    void loadMoreIfNear();

    TopPlaylistPageDeps m_deps;
    QString m_query;
    components::cards::ResourceGridView *m_grid = nullptr;
    QWidget *m_stateView = nullptr;
    int m_shown = -1;
};

} // namespace lirva::app::screens::library
