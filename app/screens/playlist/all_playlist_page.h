#pragma once

#include "app/apple/playlist/playlist.h"
#include "app/catalogue/all_playlist_bloc.h"
#include "app/components/cards/resource_grid_body.h"
#include "app/components/lookup/docked_search.h"
#include "app/components/play_buttons/random_icon_button.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace lirva::app::components::cards {
class ResourceGridView;
class ResourceCardFactory;
} // namespace lirva::app::components::cards
namespace lirva::app::components::images {
class ImageLoader;
}
namespace lirva::app::components::lookup {
class LookupInput;
}
namespace lirva::app::ui {
class CustomRefresher;
}

namespace lirva::app::screens::playlist {

// The playlists the search text leaves: all for an empty text; else those
// whose name, curator or short note contains it (folded for the language).
[[nodiscard]] std::vector<apple::Playlist>
filterAllPlaylists(const std::vector<apple::Playlist> &playlists, const QString &query,
                   const QString &localeName = {});

// The random button's view of the all-playlists bloc: the playlists the
// page's search text leaves.
class AllPlaylistRandomSource final : public components::play_buttons::RandomPlaylistSource {
    Q_OBJECT

public:
    AllPlaylistRandomSource(std::shared_ptr<catalogue::AllPlaylistBloc> bloc,
                            std::function<int()> version, QObject *parent = nullptr);

    [[nodiscard]] bool hasData() const override;
    void load() override;
    [[nodiscard]] int visibleCount() const override;
    void openRandom() override;
    void setQuery(const QString &query);
    [[nodiscard]] const QString &query() const { return m_query; }
    [[nodiscard]] std::vector<apple::Playlist> visible() const;

private:
    std::shared_ptr<catalogue::AllPlaylistBloc> m_bloc;
    std::function<int()> m_version;
    QString m_query;
};

struct AllPlaylistPageDeps {
    ui::UiContext ui;
    std::shared_ptr<catalogue::AllPlaylistBloc> bloc;
    // The process-wide view of the bloc with its search text.
    AllPlaylistRandomSource *source = nullptr;
    components::cards::ResourceCardFactory *cards = nullptr;
    components::images::ImageLoader *loader = nullptr;
    // The stored list version ("allPlVersion", -1 when none).
    std::function<int()> version;
};

// The page of the route "allPlaylist": the curated playlists as a grid of
// tiles, a search field that filters them (in the app bar from 1024 pixels,
// above the grid below that; Ctrl+F focuses it) and the random button. Each
// opening loads the list again; pulling past the top (or the refresh key)
// does too. The bloc and its search text outlive the page.
class AllPlaylistPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWideFrom = 1024;

    AllPlaylistPage(AllPlaylistPageDeps deps, QWidget *parent = nullptr);
    ~AllPlaylistPage() override;

    void reload();
    // Ctrl+F: the field above the grid when shown, else the app bar's.
    void focusSearch();
    [[nodiscard]] components::cards::ResourceGridView *grid() const { return m_body->grid(); }
    [[nodiscard]] ui::CustomRefresher *refresher() const { return m_body->refresher(); }
    [[nodiscard]] int shownCount() const { return m_shown; }
    [[nodiscard]] components::lookup::LookupInput *inlineSearch() const {
        return m_search->inlineField();
    }
    [[nodiscard]] components::lookup::LookupInput *appBarSearch() const {
        return m_search->appBarField();
    }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render(const catalogue::AllPlaylistState &state);
    void relayout();
    void setQuery(const QString &query);
    [[nodiscard]] components::lookup::LookupInput *searchControl(bool compact, QWidget *parent);

    AllPlaylistPageDeps m_deps;
    std::unique_ptr<components::cards::ResourceGridBody> m_body;
    QLabel *m_notice = nullptr;
    components::lookup::DockedSearch *m_search = nullptr;
    int m_shown = -1;
};

} // namespace lirva::app::screens::playlist
