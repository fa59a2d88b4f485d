#pragma once

#include "app/components/lookup/docked_search.h"
#include "app/screens/rating/liked_playlist_list.h"
#include "app/screens/rating/rating_artist_list.h"
#include "app/screens/rating/rating_song_list.h"

#include <QtCore/QLocale>
#include <QtWidgets/QWidget>

class QBoxLayout;
class QStackedWidget;
class QVBoxLayout;

namespace lirva::app::components {
class LirvaSegmentedControl;
class LirvaSegmentedTabBar;
class TabController;
} // namespace lirva::app::components
namespace lirva::app::components::lookup {
class LookupInput;
}

namespace lirva::app::screens::rating {

struct RatingPageDeps {
    ui::UiContext ui;
    // 1 like mode, -1 dislike mode.
    int rating = 1;
    catalogue::RatingSongBloc *songs = nullptr;
    catalogue::RatingArtistBloc *artists = nullptr;
    // The liked page only.
    catalogue::LikedPlaylistBloc *playlists = nullptr;
    RatingSongListDeps songList;
    RatingArtistListDeps artistList;
    LikedPlaylistListDeps playlistList;
    // Replaces the page with the other mode.
    std::function<void(int rating)> switchTo;
};

// The page of the route "rating": the mode control (Favorites, Dislike),
// the tabs Songs and Artists (and Playlists in like mode) with their counts,
// and the search control that narrows the songs and artists: in the app
// bar from a window 1024 wide, else under the header. Ctrl+F focuses it.
class RatingPage final : public QWidget {
    Q_OBJECT

public:
    explicit RatingPage(RatingPageDeps deps, QWidget *parent = nullptr);
    ~RatingPage() override;

    [[nodiscard]] int rating() const { return m_deps.rating; }
    [[nodiscard]] const QString &query() const { return m_query; }
    [[nodiscard]] RatingSongList *songList() const { return m_songList; }
    [[nodiscard]] RatingArtistList *artistList() const { return m_artistList; }
    [[nodiscard]] LikedPlaylistList *playlistList() const { return m_playlistList; }
    [[nodiscard]] components::TabController &tabs() const { return *m_controller; }
    [[nodiscard]] components::LirvaSegmentedTabBar *tabBar() const { return m_tabBar; }
    [[nodiscard]] components::lookup::LookupInput *inlineSearch() const {
        return m_search->inlineField();
    }
    // The tab labels as shown, counts included.
    [[nodiscard]] QStringList tabTexts() const;
    void applySearch(const QString &text);
    void focusSearch();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupHeader();
    void setupTabs();
    void rebuildTabBar();
    void relayout();
    [[nodiscard]] components::lookup::LookupInput *searchControl(bool compact, QWidget *parent);

    RatingPageDeps m_deps;
    QLocale m_locale;
    QString m_query;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_header = nullptr;
    QBoxLayout *m_headerRow = nullptr;
    components::LirvaSegmentedControl *m_mode = nullptr;
    QWidget *m_tabSlot = nullptr;
    components::LirvaSegmentedTabBar *m_tabBar = nullptr;
    components::TabController *m_controller = nullptr;
    QStringList m_shownTabs;
    components::lookup::DockedSearch *m_search = nullptr;
    QStackedWidget *m_pages = nullptr;
    RatingSongList *m_songList = nullptr;
    RatingArtistList *m_artistList = nullptr;
    LikedPlaylistList *m_playlistList = nullptr;
};

} // namespace lirva::app::screens::rating
