#pragma once

#include "app/apple/artist/artist.h"
#include "app/apple/song/song.h"
#include "app/catalogue/search_state.h"
#include "app/components/cards/resource_grid.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace lirva::app::catalogue {
class SongAccess;
class SongStore;
class TypeSearchBloc;
} // namespace lirva::app::catalogue
namespace lirva::app::components::song {
class SongCardHost;
class SongListModel;
class SongListView;
} // namespace lirva::app::components::song

namespace lirva::app::screens::search {

// What the result tabs take from the app.
struct SearchResultsDeps {
    ui::UiContext ui;
    // The song rows; without them the songs tab shows no rows.
    catalogue::SongAccess *songs = nullptr;
    catalogue::SongStore *songStore = nullptr;
    components::song::SongCardHost *host = nullptr;
    // A tapped song row: play the found songs from it.
    std::function<void(const apple::SongPtr &song, const catalogue::SearchViewModel &shown)>
        playSong;
    // Album and playlist tiles (each opens its page).
    components::cards::ResourceCardServices cards;
    // An artist row (opens the artist page); none shows the name alone.
    std::function<QWidget *(const apple::Artist &artist, int row, QWidget *parent)> artistRow;
};

// One result tab: the results of one kind for the query in the field. While
// the field's text is not yet the query shown it waits (key
// "search_pending_query"); then it shows the results, the placeholder for
// the query (or the idle one), or the error with a retry that starts the
// query over. Scrolling to the end of a list asks for the next page.
class SearchResults final : public QWidget {
    Q_OBJECT

public:
    SearchResults(SearchResultsDeps deps, catalogue::TypeSearchBloc &bloc,
                  QWidget *parent = nullptr);
    ~SearchResults() override;

    // The trimmed text of the field.
    void setExpectedQuery(const QString &query);
    [[nodiscard]] QString shownView() const;
    // The next page of the shown query, unless the kind has ended.
    void loadMore();
    [[nodiscard]] int shownCount() const;
    // The songs tab brings the row of this ISRC key into view (a song picked
    // in the mini player); other tabs, and a key not shown, do nothing.
    void goToSong(const QString &isrcKey);
    [[nodiscard]] components::song::SongListView *songList() const { return m_list; }

private:
    enum class View {
        pending,
        placeholder,
        error,
        content
    };

    void setupViews();
    void render();
    void showPlaceholder(const std::optional<QString> &query);
    void showError();
    void showContent(const catalogue::SearchViewModel &model);
    void fillSongs(const catalogue::SearchViewModel &model);
    void fillGrid(const catalogue::SearchViewModel &model);
    void fillArtists(const catalogue::SearchViewModel &model);
    void show(View view);
    void watchScroll(class QAbstractScrollArea *area);
    [[nodiscard]] bool isWaiting(const catalogue::TypeSearchState &state) const;

    SearchResultsDeps m_deps;
    catalogue::TypeSearchBloc &m_bloc;
    QString m_expected;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_pending = nullptr;
    QWidget *m_placeholder = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_content = nullptr;
    // Songs.
    components::song::SongListView *m_list = nullptr;
    components::song::SongListModel *m_model = nullptr;
    std::vector<QString> m_songKeys;
    // Albums and playlists.
    components::cards::ResourceGridView *m_grid = nullptr;
    // Artists.
    QScrollArea *m_artistScroll = nullptr;
    QVBoxLayout *m_artistRows = nullptr;
    QWidget *m_artistHeart = nullptr;
    std::vector<QString> m_artistKeys;
    std::optional<QString> m_placeholderQuery;
    bool m_placeholderBuilt = false;
    std::optional<QString> m_contentQuery;
};

} // namespace lirva::app::screens::search
