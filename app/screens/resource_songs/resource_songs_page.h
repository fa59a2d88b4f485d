#pragma once

#include "app/apple/song/song.h"
#include "app/components/song/list/song_list_model.h"
#include "app/components/song/list/song_row_artwork.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace lirva::app::catalogue {
class SongAccess;
class SongStore;
} // namespace lirva::app::catalogue
namespace lirva::app::components::song {
class SongCardHost;
class SongListView;
} // namespace lirva::app::components::song
namespace lirva::app::components::resource_header {
class CollapsingResourceHeader;
class ResourceScrollPage;
} // namespace lirva::app::components::resource_header

namespace lirva::app::screens::resource_songs {

// What the page of a resource's songs takes from the app.
struct ResourceSongsPageDeps {
    ui::UiContext ui;
    catalogue::SongAccess &songs;
    catalogue::SongStore &songStore;
    components::song::SongCardHost &host;
    // Row artwork (tests draw their own); none: the shared image loader.
    components::song::SongArtworkLoad rowArtwork{};
};

// How one kind of resource page names and sizes its list.
struct ResourceSongsPageOptions {
    // The object names of the list, of the column under it and of the line
    // of a list without songs (what tests and journeys look for).
    QString listKey{};
    QString sectionsKey{};
    QString noSongsKey{};
    // The narrow header's height for a window size.
    int (*fallbackHeight)(QSize window) = nullptr;
    // Rows are at most this wide; 0: as wide as the page.
    int maxRowWidth = 0;
    // How close to the end (in rows) the list asks for its next page.
    int fetchMarginRows = 0;
    // The loading rows from `desktopFrom` wide, and below it.
    int desktopFrom = 0;
    int skeletonRowsDesktop = 0;
    int skeletonRowsNarrow = 0;
    // The rows' hooks: a tapped song, a tapped artist line.
    std::function<void(const apple::SongPtr &)> play{};
    std::function<void(const apple::SongPtr &)> openArtist{};
};

// The frame the album and the playlist pages share: the collapsing header
// over the one song list, which is the page's scroll area. Under the rows
// come the line of a list without songs and the page's own sections
// (`sections()`: notes, an error or not-found view). The rows are the
// songs one per recording (grouped by ISRC); a list that grew keeps its
// rows and its scroll and only gains the new ones.
class ResourceSongsPage final : public QWidget {
    Q_OBJECT

public:
    ResourceSongsPage(ResourceSongsPageDeps deps, ResourceSongsPageOptions options,
                      QWidget *parent = nullptr);
    ~ResourceSongsPage() override;

    [[nodiscard]] components::resource_header::ResourceScrollPage *scrollPage() const {
        return m_page;
    }
    [[nodiscard]] components::resource_header::CollapsingResourceHeader *header() const;
    [[nodiscard]] components::song::SongListView *list() const { return m_list; }
    // The column under the rows the page adds its sections to.
    [[nodiscard]] QVBoxLayout *sections() const { return m_sections; }
    [[nodiscard]] QWidget *sectionsWidget() const { return m_footer; }

    // Loading rows for the window's width, no rows.
    void showLoading();
    // The songs, one row per recording. `more` gives the following pages as
    // the user scrolls toward the end; none: the list is whole.
    void showSongs(const std::vector<apple::SongPtr> &songs,
                   components::song::SongPageSource more = {});
    // The line for a list without songs.
    void showNoSongs();
    // Loading rows without `songs` (not loaded yet), the line for none, or
    // the songs.
    void render(const std::vector<apple::SongPtr> *songs,
                components::song::SongPageSource more = {});
    // Neither rows nor loading rows nor the line (an error or not-found
    // view shows in the sections instead).
    void clearSongs();
    // Scrolls, over `durationMs`, to the row of the recording with this
    // ISRC key; nothing when no row has it.
    void goToSong(const QString &isrcKey, int durationMs);

    // Instead of the rows, in the sections: a bar with Back (and `title`
    // beside it, when there is one) over the view `body` makes.
    void showStateView(const QString &title, const std::function<QWidget *(QWidget *parent)> &body);
    void hideStateView();
    [[nodiscard]] bool stateViewShown() const;

    // Runs `job` once the page's first frame is painted (or has kept it
    // waiting `belowRowsWaitMs`), at once after that: what lies under the
    // rows (the notes) need not hold the first frame back.
    void afterFirstFrame(std::function<void()> job);

    // Whether a header with nothing to show but blanks waits: the resource
    // from a warm cache comes before the wait is over, and the header is
    // built once, for it. When the wait ends with `stillBlank()`, `build`
    // builds it (once the page knows its window).
    [[nodiscard]] bool blankHeaderWaits(std::function<bool()> stillBlank,
                                        std::function<void()> build);

    [[nodiscard]] int rowCount() const;
    [[nodiscard]] int rowHeight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupList();
    void setupFooter();
    // The first frame waits for the songs, `firstFrameWaitMs` at most.
    void holdFirstFrame();
    void releaseFirstFrame();
    void runAfterFirstFrame();

    ResourceSongsPageDeps m_deps;
    ResourceSongsPageOptions m_options;
    components::song::SongListView *m_list = nullptr;
    components::resource_header::ResourceScrollPage *m_page = nullptr;
    QWidget *m_footer = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QLabel *m_noSongs = nullptr;
    // The songs the rows show, to append a grown list's new rows only.
    std::vector<apple::SongPtr> m_shown;
    bool m_holdingFirstFrame = false;
    // The page showed what it opened for (or stopped waiting for it).
    bool m_firstFrameSettled = false;
    // Made at its first use, under the page's own sections.
    QWidget *m_stateView = nullptr;
    std::vector<std::function<void()>> m_afterFirstFrame;
    bool m_firstFramePainted = false;
    bool m_blankHeaderWaiting = false;
    bool m_blankHeaderDue = false;
};

} // namespace lirva::app::screens::resource_songs
