#pragma once

#include "app/apple/playlist/playlist.h"
#include "app/core/ui/ui_context.h"
#include "app/library/library_bloc.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace lirva::app::components::cards {
class ResourceGridView;
class ResourceCardFactory;
} // namespace lirva::app::components::cards

namespace lirva::app::screens::library {

struct LibraryPageDeps {
    core::ui::UiContext ui;
    std::shared_ptr<app::library::LibraryBloc> bloc;
    components::cards::ResourceCardFactory *cards = nullptr;
    // A library playlist as a catalogue playlist for its tile.
    std::function<std::optional<apple::Playlist>(const app::library::LibraryPlaylist &)> toPlaylist;
};

// The page of the route "library": the user's library playlists, newest
// first, as tiles, with a search field that filters them by name and notes.
// Before the first list it shows skeleton tiles; a failed load shows the
// error panel with a retry.
class LibraryPage final : public QWidget {
    Q_OBJECT

public:
    explicit LibraryPage(LibraryPageDeps deps, QWidget *parent = nullptr);

    void reload(bool force);
    void setQuery(const QString &query);
    [[nodiscard]] components::cards::ResourceGridView *grid() const { return m_grid; }
    [[nodiscard]] int shownCount() const { return m_shown; }

private:
    void render(const app::library::LibraryState &state);

    LibraryPageDeps m_deps;
    QString m_query;
    components::cards::ResourceGridView *m_grid = nullptr;
    QWidget *m_stateView = nullptr;
    int m_shown = -1;
};

} // namespace lirva::app::screens::library
