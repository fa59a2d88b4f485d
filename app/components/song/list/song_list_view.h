#pragma once

#include "app/components/song/list/song_list_model.h"
#include "app/components/song/list/song_row_delegate.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QListView>

#include <optional>
#include <vector>

namespace lirva::app::components::song {

class SongListFilter;

// The one song list of the kit: it owns its model and its painted rows and
// is its own scroll area. All rows are as high as the painter's row, so the
// view places them by arithmetic and a list of ten thousand songs costs no
// layout. Its content starts with a room for a header lying over its top
// (a resource page's collapsing header) that scrolls away with the rows,
// and ends with an optional footer widget under the last row. While it has
// no rows it can paint loading rows of the rows' shape. Pages come from the
// model as the user scrolls toward the end, through `canFetchMore` and
// `fetchMore`: when the scroll bar comes within `fetchMargin` rows of its
// end, and, as Qt does for every view, when the last row is in view.
// A search narrows the rows through `setShownRows`: the rows it leaves are
// placed one after another, and the others are neither painted nor hit.
class SongListView final : public QListView {
    Q_OBJECT

public:
    SongListView(ui::UiContext ui, SongListDeps deps, SongRowOptions options,
                 QWidget *parent = nullptr, SongArtworkLoad load = {});
    ~SongListView() override;

    [[nodiscard]] SongListModel &songs() const { return *model_; }
    [[nodiscard]] SongRowDelegate &rows() const { return *delegate_; }
    [[nodiscard]] int rowHeight() const;

    // The room above the first row; the header that lies over it follows
    // the view's vertical scroll bar.
    void setHeaderRoom(int room);
    [[nodiscard]] int headerRoom() const { return room_; }
    // The room the collapsed header keeps over the rows: scrolling to a row
    // brings it under that, not under the header.
    void setPinnedRoom(int room) { pinned_ = room; }
    // A widget under the last row, as wide as the view, that scrolls with
    // the rows (its height is its size hint for that width). The view
    // takes it; none removes the previous one.
    void setFooter(QWidget *footer);
    [[nodiscard]] QWidget *footer() const { return footer_; }
    // Loading rows painted while the list has no rows; 0 paints none.
    void setSkeletonRows(int rows);
    [[nodiscard]] int skeletonRows() const { return skeletonRows_; }
    // The list paints the page's ground under its rows itself, so a scroll
    // moves the rows already painted and paints only the rows that came
    // into view, not the page under a see-through list. Off: the list is
    // see-through (over a card).
    void setOpaque(bool opaque);
    // Rows are at most this wide, at the reading edge; 0 for the view's width.
    void setMaximumRowWidth(int width);
    // How close to the end (in rows) scrolling asks the model for more.
    void setFetchMargin(int rows) { fetchMargin_ = rows; }

    // Shows only the model's rows in `rows`, in the model's order; none shows
    // every row. The view's own model becomes a filter over `songs()` the
    // first time, so its indexes are the filter's from then on.
    void setShownRows(std::optional<std::vector<int>> rows);
    // How many rows are shown: the model's, less those a search hides.
    [[nodiscard]] int shownCount() const;
    // The view's index of the model's `row`; none when it is hidden.
    [[nodiscard]] QModelIndex shownIndex(int row) const;

    // Where the shown `row`'s top is in the content (the scroll bar's
    // coordinates).
    [[nodiscard]] int rowTop(int row) const;
    // The scroll bar value that brings `row` just under the pinned header.
    [[nodiscard]] int scrollValueFor(int row) const;
    // How high the content is: room, rows (or loading rows) and footer.
    [[nodiscard]] int contentHeight() const;

    [[nodiscard]] QRect visualRect(const QModelIndex &index) const override;
    [[nodiscard]] QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    // The footer's height follows what it shows.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    [[nodiscard]] int verticalOffset() const override;
    [[nodiscard]] int horizontalOffset() const override;
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags) override;

private:
    [[nodiscard]] QRect rowRect(int row) const;
    // Tells assistive technology that the current row has the keyboard.
    void announceCurrentRowFocus();
    [[nodiscard]] int rowsHeight() const;
    void placeFooter();
    void fetchIfNearEnd();
    void paintSkeleton(QPainter &painter, const QRect &area) const;
    void applyGround();

    ui::UiContext ui_;
    SongListModel *model_ = nullptr;
    SongRowDelegate *delegate_ = nullptr;
    SongListFilter *filter_ = nullptr;
    QPointer<QWidget> footer_;
    int room_ = 0;
    int pinned_ = 0;
    int skeletonRows_ = 0;
    int maxRowWidth_ = 0;
    int fetchMargin_ = 0;
    bool opaque_ = false;
};

} // namespace lirva::app::components::song
