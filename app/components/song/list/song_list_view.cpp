#include "app/components/song/list/song_list_view.h"

#include "app/components/song/list/song_list_filter.h"

#include "app/ui/focus_rings.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"

#include <QtCore/QItemSelection>
#include <QtGui/QAccessible>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace lirva::app::components::song {
namespace {

// The loading rows' shape: the artwork square and two text bars a row,
// as the painted row lays them out.
struct SongListSkeletonStyle {
    int gap = 8;
    double artworkRadius = 8;
    double titleWidth = 0.35;
    double titleHeight = 12;
    double subtitleWidth = 0.22;
    double subtitleHeight = 10;
};
constexpr SongListSkeletonStyle kSkeleton{};

} // namespace

SongListView::SongListView(ui::UiContext ui, SongListDeps deps, SongRowOptions options,
                           QWidget *parent, SongArtworkLoad load)
    : QListView(parent), ui_(ui) {
    setObjectName(QStringLiteral("song_list_view"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(true);
    viewport()->setAutoFillBackground(false);
    model_ = new SongListModel(deps, this);
    setModel(model_);
    delegate_ = new SongRowDelegate(ui, deps.songProvider, deps.host, std::move(options), this,
                                    std::move(load));
    ui::OverlayScrollBar::install(ui.theme, this);
    // Scrolling by the bar, the wheel or the keys all end here.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fetchIfNearEnd(); });
    // A page that arrived while the end is still near asks for the next.
    // Queued: the page's rows are in, but the view has not laid them out.
    connect(
        model_, &SongListModel::fetchingChanged, this,
        [this](bool fetching) {
            if (!fetching) {
                fetchIfNearEnd();
            }
        },
        Qt::QueuedConnection);
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        applyGround();
        viewport()->update();
    });
}

SongListView::~SongListView() = default;

int SongListView::rowHeight() const {
    // The base view asks for places while it is being built, before the
    // rows' delegate is there.
    if (delegate_ == nullptr) {
        return 1;
    }
    return std::max(1, delegate_->rowPainter().rowHeight());
}

void SongListView::setHeaderRoom(int room) {
    room = std::max(0, room);
    if (room == room_) {
        return;
    }
    const int delta = room - room_;
    room_ = room;
    QScrollBar *bar = verticalScrollBar();
    const int value = bar->value();
    updateGeometries();
    // The rows stay where the reader left them unless the list was at its top.
    if (value > 0) {
        bar->setValue(value + delta);
    }
    viewport()->update();
}

void SongListView::setFooter(QWidget *footer) {
    if (footer_ == footer) {
        return;
    }
    if (footer_) {
        footer_->deleteLater();
    }
    footer_ = footer;
    if (footer_) {
        footer_->setParent(viewport());
        footer_->installEventFilter(this);
        footer_->show();
    }
    updateGeometries();
}

bool SongListView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == footer_ && event->type() == QEvent::LayoutRequest) {
        updateGeometries();
    }
    return QListView::eventFilter(watched, event);
}

void SongListView::setSkeletonRows(int rows) {
    rows = std::max(0, rows);
    if (rows == skeletonRows_) {
        return;
    }
    skeletonRows_ = rows;
    updateGeometries();
    viewport()->update();
}

void SongListView::setOpaque(bool opaque) {
    if (opaque == opaque_) {
        return;
    }
    opaque_ = opaque;
    applyGround();
    viewport()->update();
}

void SongListView::applyGround() {
    ui::setViewportGround(*this, opaque_, ui_.theme.theme().scaffoldBackground, QPalette::Base);
}

void SongListView::setMaximumRowWidth(int width) {
    maxRowWidth_ = std::max(0, width);
    viewport()->update();
}

void SongListView::setShownRows(std::optional<std::vector<int>> rows) {
    if (filter_ == nullptr) {
        if (!rows) {
            return;
        }
        // Lists without a search keep the model itself: a filter would map
        // every change of ten thousand rows for nothing.
        filter_ = new SongListFilter(this);
        filter_->setSourceModel(model_);
        setModel(filter_);
    }
    filter_->setShownRows(std::move(rows));
    updateGeometries();
    viewport()->update();
}

int SongListView::shownCount() const {
    const QAbstractItemModel *shown = model();
    return shown != nullptr ? shown->rowCount() : 0;
}

QModelIndex SongListView::shownIndex(int row) const {
    if (model_ == nullptr || row < 0 || row >= model_->rowCount()) {
        return {};
    }
    const QModelIndex index = model_->index(row);
    return filter_ != nullptr ? filter_->mapFromSource(index) : index;
}

int SongListView::rowTop(int row) const {
    return room_ + row * rowHeight();
}

int SongListView::scrollValueFor(int row) const {
    return std::clamp(rowTop(row) - pinned_, 0, verticalScrollBar()->maximum());
}

int SongListView::rowsHeight() const {
    if (model_ == nullptr) {
        return 0;
    }
    // Loading rows stand for a list that has none yet, not for a search
    // that hides every row.
    const int rows = shownCount();
    return (rows > 0 || model_->rowCount() > 0 ? rows : skeletonRows_) * rowHeight();
}

int SongListView::contentHeight() const {
    int height = room_ + rowsHeight();
    if (footer_ && !footer_->isHidden()) {
        const int width = viewport()->width();
        height += footer_->hasHeightForWidth() ? footer_->heightForWidth(width)
                                               : footer_->sizeHint().height();
    }
    return height;
}

QRect SongListView::rowRect(int row) const {
    const int width = viewport()->width();
    const int rowWidth = maxRowWidth_ > 0 ? std::min(width, maxRowWidth_) : width;
    const int x = layoutDirection() == Qt::RightToLeft ? width - rowWidth : 0;
    return {x, rowTop(row) - verticalOffset(), rowWidth, rowHeight()};
}

QRect SongListView::visualRect(const QModelIndex &index) const {
    if (model_ == nullptr || !index.isValid()) {
        return {};
    }
    const QModelIndex shown = index.model() == model_ ? shownIndex(index.row()) : index;
    if (!shown.isValid() || shown.model() != model() || shown.row() >= shownCount()) {
        return {};
    }
    return rowRect(shown.row());
}

QModelIndex SongListView::indexAt(const QPoint &point) const {
    if (model_ == nullptr) {
        return {};
    }
    const int y = point.y() + verticalOffset() - room_;
    if (y < 0) {
        return {};
    }
    const int row = y / rowHeight();
    if (row >= shownCount() || !rowRect(row).contains(point)) {
        return {};
    }
    return model()->index(row, 0);
}

void SongListView::scrollTo(const QModelIndex &index, ScrollHint hint) {
    if (model_ == nullptr || !index.isValid()) {
        return;
    }
    const QModelIndex shown = index.model() == model_ ? shownIndex(index.row()) : index;
    if (!shown.isValid() || shown.model() != model()) {
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const int top = rowTop(shown.row());
    const int visible = viewport()->height() - pinned_;
    int value = bar->value();
    switch (hint) {
    case PositionAtTop:
        value = top - pinned_;
        break;
    case PositionAtBottom:
        value = top + rowHeight() - viewport()->height();
        break;
    case PositionAtCenter:
        value = top - pinned_ - (visible - rowHeight()) / 2;
        break;
    case EnsureVisible:
        if (top - pinned_ < value) {
            value = top - pinned_;
        } else if (top + rowHeight() > value + viewport()->height()) {
            value = top + rowHeight() - viewport()->height();
        }
        break;
    }
    bar->setValue(std::clamp(value, 0, bar->maximum()));
}

int SongListView::verticalOffset() const {
    return verticalScrollBar()->value();
}

int SongListView::horizontalOffset() const {
    return 0;
}

QRegion SongListView::visualRegionForSelection(const QItemSelection &selection) const {
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            region += rowRect(row);
        }
    }
    return region;
}

void SongListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags) {
    // The rows select nothing (the delegate turns selection off); a rubber
    // band would still ask, so the rows it touches answer.
    if (selectionModel() == nullptr) {
        return;
    }
    const QModelIndex first = indexAt(rect.topLeft());
    const QModelIndex last = indexAt(rect.bottomLeft());
    if (first.isValid() && last.isValid()) {
        selectionModel()->select(QItemSelection(first, last), flags);
    }
}

void SongListView::updateGeometries() {
    // The base list lays its rows out itself and sets the bar from that;
    // these rows are placed by arithmetic, so only the item view's part runs
    // (editors, and Qt's own fetch of more rows while the end is in view).
    QAbstractItemView::updateGeometries();
    if (model_ == nullptr) {
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setRange(0, std::max(0, contentHeight() - page));
    bar->setPageStep(page);
    bar->setSingleStep(std::max(1, rowHeight() / 2));
    horizontalScrollBar()->setRange(0, 0);
    placeFooter();
    if (model_->canFetchMore({})) {
        // Rows that do not reach the end of the view (or its margin) ask for
        // more once this layout is over.
        QMetaObject::invokeMethod(
            this, [this] { fetchIfNearEnd(); }, Qt::QueuedConnection);
    }
}

void SongListView::placeFooter() {
    if (!footer_) {
        return;
    }
    const int width = viewport()->width();
    const int height = footer_->hasHeightForWidth() ? footer_->heightForWidth(width)
                                                    : footer_->sizeHint().height();
    footer_->setGeometry(0, room_ + rowsHeight() - verticalOffset(), width, height);
}

void SongListView::scrollContentsBy(int dx, int dy) {
    Q_UNUSED(dx);
    // The viewport's children (the footer) move with it.
    viewport()->scroll(0, dy);
}

void SongListView::focusInEvent(QFocusEvent *event) {
    QListView::focusInEvent(event);
    // The window names the list as what took the keyboard once this event
    // is handled; a screen reader then follows the row that has it, as it
    // does when the arrow keys move it.
    QMetaObject::invokeMethod(
        this, [this] { announceCurrentRowFocus(); }, Qt::QueuedConnection);
}

void SongListView::announceCurrentRowFocus() {
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid() || !QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(current.row());
    QAccessible::updateAccessibility(&focus);
}

void SongListView::resizeEvent(QResizeEvent *event) {
    QListView::resizeEvent(event);
    updateGeometries();
}

void SongListView::fetchIfNearEnd() {
    if (model_ == nullptr || !model_->canFetchMore({})) {
        return;
    }
    const QScrollBar *bar = verticalScrollBar();
    const int rowsEnd = room_ + shownCount() * rowHeight();
    const int viewEnd = bar->value() + viewport()->height();
    if (rowsEnd - viewEnd <= fetchMargin_ * rowHeight()) {
        model_->fetchMore({});
    }
}

void SongListView::paintEvent(QPaintEvent *event) {
    if (model_ == nullptr) {
        return;
    }
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int rows = shownCount();
    if (rows == 0) {
        if (model_->rowCount() == 0) {
            paintSkeleton(painter, area);
        }
        return;
    }
    const int height = rowHeight();
    const int offset = verticalOffset() - room_;
    const int first = std::max(0, (area.top() + offset) / height);
    const int last = std::min(rows - 1, (area.bottom() + offset) / height);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const bool focused = ui::FocusRings::shownOn(this);
    const QAbstractItemModel *shown = model();
    delegate_->beginFrame();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = shown->index(row, 0);
        option.rect = rowRect(row);
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (focused && index == current) {
            option.state |= QStyle::State_HasFocus;
        }
        delegate_->paint(&painter, option, index);
    }
    delegate_->endFrame();
    // A row shown is a row the user may play: its song is resolved now, as
    // a card resolves its song when it is built.
    if (filter_ == nullptr || !filter_->filters()) {
        model_->resolveRows(first, last);
    } else {
        for (int row = first; row <= last; ++row) {
            const int source = filter_->mapToSource(shown->index(row, 0)).row();
            model_->resolveRows(source, source);
        }
    }
}

void SongListView::paintSkeleton(QPainter &painter, const QRect &area) const {
    if (skeletonRows_ == 0) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui_.theme.colors().surfaceContainerHigh);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int height = rowHeight();
    const int edge = height - 2 * kSkeleton.gap;
    for (int row = 0; row < skeletonRows_; ++row) {
        const QRect box = rowRect(row);
        if (!area.intersects(box)) {
            continue;
        }
        const auto mirrored = [&box, rtl](QRectF part) {
            return rtl ? QRectF(box.left() + box.right() + 1 - part.right(), part.top(),
                                part.width(), part.height())
                       : part;
        };
        const double y = box.top() + kSkeleton.gap / 2.0;
        const double radius = kSkeleton.artworkRadius;
        painter.drawRoundedRect(mirrored(QRectF(box.left() + kSkeleton.gap, y, edge, edge)), radius,
                                radius);
        const double x = box.left() + kSkeleton.gap * 2 + edge;
        const double title = kSkeleton.titleHeight;
        const double subtitle = kSkeleton.subtitleHeight;
        painter.drawRoundedRect(
            mirrored(QRectF(x, y + edge * 0.2, box.width() * kSkeleton.titleWidth, title)),
            title / 2, title / 2);
        painter.drawRoundedRect(
            mirrored(QRectF(x, y + edge * 0.55, box.width() * kSkeleton.subtitleWidth, subtitle)),
            subtitle / 2, subtitle / 2);
    }
}

} // namespace lirva::app::components::song
