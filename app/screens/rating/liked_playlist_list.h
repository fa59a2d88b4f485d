#pragma once

#include "app/catalogue/liked_playlist_bloc.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

class QStackedWidget;
class QVBoxLayout;

namespace lirva::app::screens::rating {

struct LikedPlaylistListDeps {
    ui::UiContext ui;
    // Opens a favourite playlist's page.
    std::function<void(const catalogue::FavoritePlaylistEntry &entry)> openPlaylist;
};

// The favourite playlists of the liked page: the loading heart, the empty
// message with a "Try again" button, the error with a retry, else one row
// per entry (its name, else its id, over its storefront in capitals). The
// query does not narrow them. F5, Ctrl+R or pulling past the top reloads.
class LikedPlaylistList final : public QWidget {
    Q_OBJECT

public:
    LikedPlaylistList(LikedPlaylistListDeps deps, catalogue::LikedPlaylistBloc &bloc,
                      QWidget *parent = nullptr);

    void load();
    [[nodiscard]] QString shownView() const;

private:
    void setupViews();
    void render(const catalogue::LikedPlaylistState &state);
    void fill(const catalogue::LikedPlaylistModel &model);

    LikedPlaylistListDeps m_deps;
    catalogue::LikedPlaylistBloc &m_bloc;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_rows = nullptr;
    std::vector<QWidget *> m_rowWidgets;
    std::optional<catalogue::LikedPlaylistModel> m_shown;
};

} // namespace lirva::app::screens::rating
