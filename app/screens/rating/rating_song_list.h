#pragma once

#include "app/apple/song/song.h"
#include "app/catalogue/list_lookup.h"
#include "app/catalogue/rating_song_bloc.h"
#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QStackedWidget;

namespace lirva::app::catalogue {
class SongAccess;
class SongStore;
} // namespace lirva::app::catalogue
namespace lirva::app::components::song {
class SongCardHost;
class SongListView;
} // namespace lirva::app::components::song
namespace lirva::app::components::lookup {
class LookUpBuilder;
}

namespace lirva::app::screens::rating {

// One row of the rated songs as the lookup filters it: the row and the
// song's title, artist and album joined by blanks, lower-cased once.
struct RatedSongRow {
    int row = 0;
    QString text;

    bool operator==(const RatedSongRow &) const = default;
};

// The filter of the rated lists: the query trimmed and lower-cased is
// contained in the row's text; an empty query keeps every row.
[[nodiscard]] catalogue::LookupFilter<RatedSongRow> ratedRowFilter();
// The lookup rows of `songs`, in order.
[[nodiscard]] std::vector<RatedSongRow> ratedSongRows(const std::vector<apple::SongPtr> &songs);

struct RatingSongListDeps {
    ui::UiContext ui;
    catalogue::SongAccess *songs = nullptr;
    catalogue::SongStore *songStore = nullptr;
    components::song::SongCardHost *host = nullptr;
    // A tapped row: the page's mode decides the queue.
    std::function<void(const apple::SongPtr &song, const catalogue::RatingSongViewModel &shown)>
        playSong;
};

// The songs tab: placeholder rows while the list loads, the mode's empty
// message (refreshable) for a list without songs, the error with a retry
// for a failed load, else the songs with the mode's header above a list of
// fewer than 50. The query narrows the list's shown rows without rebuilding
// them; a query
// that hides every song shows "Nothing found for ‘query’.". F5, Ctrl+R or
// pulling past the top reloads.
class RatingSongList final : public QWidget {
    Q_OBJECT

public:
    RatingSongList(RatingSongListDeps deps, catalogue::RatingSongBloc &bloc,
                   QWidget *parent = nullptr);
    ~RatingSongList() override;

    // Narrows the rows to those matching `query`.
    void setQuery(const QString &query);
    // Brings the first song with this ISRC key into view (a song picked in
    // the mini player), on the next turn of the event loop.
    void goToSong(const QString &isrcKey);
    void load();

    [[nodiscard]] QString shownView() const;
    [[nodiscard]] components::song::SongListView *list() const { return m_list; }
    [[nodiscard]] int visibleCount() const { return m_visible; }
    [[nodiscard]] catalogue::LookupBloc<RatedSongRow> &lookup() { return *m_lookup; }

private:
    void setupViews();
    void render(const catalogue::RatingSongState &state);
    void fillSongs(const std::vector<apple::SongPtr> &songs);
    void applyVisible(const catalogue::LookupViewModel<RatedSongRow> &model);
    void scrollToSong(const QString &isrcKey);
    [[nodiscard]] int placeholderRows() const;

    RatingSongListDeps m_deps;
    catalogue::RatingSongBloc &m_bloc;
    std::unique_ptr<catalogue::LookupBloc<RatedSongRow>> m_lookup;
    QString m_query;
    QStackedWidget *m_stack = nullptr;
    // Rows of no song: the delegate paints them as loading rows.
    components::song::SongListView *m_placeholders = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_header = nullptr;
    components::lookup::LookUpBuilder *m_builder = nullptr;
    components::song::SongListView *m_list = nullptr;
    QStringList m_shownIds;
    int m_visible = 0;
    ui::Motion m_scroll;
};

} // namespace lirva::app::screens::rating
