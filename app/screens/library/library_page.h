#pragma once

#include "app/apple/playlist/playlist.h"
#include "app/components/cards/resource_grid_body.h"
#include "app/components/lookup/docked_search.h"
#include "app/library/library_bloc.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace lirva::app::components::cards {
class ResourceGridView;
class ResourceCardFactory;
} // namespace lirva::app::components::cards
namespace lirva::app::components::lookup {
class LookupInput;
}
namespace lirva::app::ui {
class CustomRefresher;
}

namespace lirva::app::screens::library {

struct LibraryPageDeps {
    ui::UiContext ui;
    std::shared_ptr<app::library::LibraryBloc> bloc;
    components::cards::ResourceCardFactory *cards = nullptr;
    // A library playlist as a catalogue playlist for its tile.
    std::function<std::optional<apple::Playlist>(const app::library::LibraryPlaylist &)> toPlaylist;
};

// The page of the route "library": the user's library playlists, newest
// first, as tiles, with a search field that filters them by name and notes
// (in the app bar from 1024 pixels, above the list below that; Ctrl+F
// focuses it). Before the first list it shows skeleton tiles; a failed load
// shows the error panel with a retry; the refresh key or pulling past the
// top reads the whole library from the service again.
class LibraryPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWideFrom = 1024;

    explicit LibraryPage(LibraryPageDeps deps, QWidget *parent = nullptr);
    ~LibraryPage() override;

    void reload(bool force);
    void setQuery(const QString &query);
    // Ctrl+F: the field above the list when shown, else the app bar's.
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
    void showEvent(QShowEvent *event) override;

private:
    void render(const app::library::LibraryState &state);

    LibraryPageDeps m_deps;
    QString m_query;
    std::unique_ptr<components::cards::ResourceGridBody> m_body;
    components::lookup::DockedSearch *m_search = nullptr;
    int m_shown = -1;
};

} // namespace lirva::app::screens::library
