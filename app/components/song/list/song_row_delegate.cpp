/*
 * Paints the rows of a song list and turns the view's input into hover, focus, swipe panes and
 * menus, with no widget per row. It sets up the view it is given and filters the events of both
 * the view and its viewport. One row at a time can have its pane open: `openIndex_` names it and
 * `revealed_` says how far, positive for the start pane and negative for the end pane. Painting
 * and hit testing build their geometry from the same layout and slide. Paint itself starts the
 * shared animation clock when a row moves, and `onTick` lets it go when none does.
 */
#include "app/components/song/list/song_row_delegate.h"

#include "app/components/base_icon_button.h"
#include "app/components/slide_pane.h"
#include "app/components/song/card/song_card_host.h"
#include "app/components/song/list/song_list_accessible.h"
#include "app/components/song/list/song_list_model.h"
#include "app/ui/animation_clock.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/theme/ui_kit_styles_c.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QStyleHints>
#include <QtWidgets/QListView>

#include <cmath>

namespace lirva::app::components::song {

namespace kit = ui::theme::kit;

namespace {

// The panes of a song row: love and follow at the start, unfollow and
// dislike at the end, as the card's swipe row has them.
constexpr SlideActionKind kSongRowStartPane[] = {SlideActionKind::like, SlideActionKind::follow};
// Order matters in both panes: `actionPlaces` pairs the first kind with the first rectangle and so
// on, and `actionAt` and `hoverAction_` are indexes into that result.
constexpr SlideActionKind kSongRowEndPane[] = {SlideActionKind::unfollow, SlideActionKind::dislike};

} // namespace

// The delegate is a child of the view, yet its callbacks check `view_` first, since animations and
// signals can still reach it while the view is being destroyed.
SongRowDelegate::SongRowDelegate(ui::UiContext ui, catalogue::SongAccess &songProvider,
                                 SongCardHost &host, SongRowOptions options, QListView *view,
                                 SongArtworkLoad load)
    : QStyledItemDelegate(view)
    , ui_(ui)
    , songProvider_(songProvider)
    , host_(host)
    , options_(std::move(options))
    , view_(view)
    , viewObject_(view)
    , painter_(ui.theme)
    , artwork_(new SongRowArtwork(std::move(load), this))
    , clock_(ui::AnimationClock::forScheduler(ui.scheduler))
    , hover_(ui.scheduler, this, [this] { refreshRow(hoverIndex_); })
    , fade_(ui.scheduler, this, [this] { refreshRow(fadeIndex_); })
    , focus_(ui.scheduler, this,
             [this] {
                 if (view_) {
                     refreshRow(view_->currentIndex());
                 }
             })
    , singleTap_(ui.scheduler)
    , slide_(ui.scheduler, this, [this] { setRevealed(slide_.value()); }) {
    view->setItemDelegate(this);
    installSongListAccessibility(view);
    // Holds because `sizeHint` gives the same height for every index; a row of its own height
    // would break the view's placing.
    view->setUniformItemSizes(true);
    // Rows are not selected; the current index alone says which row has the keyboard, and `paint`
    // draws the focus look there.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setFrameShape(QFrame::NoFrame);
    // The kit's thin bar floats over the trailing edge, as in every list.
    ui::OverlayScrollBar::install(ui.theme, view);
    // Keyboard focus only, as the card's surface takes it.
    view->setFocusPolicy(Qt::TabFocus);
    // Without tracking, moves with no button held would not arrive and no row would light up under
    // the pointer.
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->viewport()->setAutoFillBackground(false);
    viewport_ = view->viewport();
    // Two filters are needed: mouse events arrive at the viewport, keys and focus changes at the
    // view.
    viewport_->installEventFilter(this);
    view->installEventFilter(this);
    // The signal does not say which picture came, so the whole viewport is painted again.
    connect(artwork_, &SongRowArtwork::changed, this, [this] {
        if (view_) {
            view_->viewport()->update();
        }
    });
    connect(clock_.get(), &ui::AnimationClock::tick, this, [this] { onTick(); });
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        // The height must be read before `refresh` changes it. One signal for the first row is
        // enough, as the view answers it by laying out all its items.
        const int before = painter_.rowHeight();
        painter_.refresh();
        if (view_ && view_->model() != nullptr && painter_.rowHeight() != before) {
            Q_EMIT sizeHintChanged(view_->model()->index(0, 0));
        }
        if (view_) {
            view_->viewport()->update();
        }
    });
}

// Gives back the hold that `paint` took on the shared clock; `ticking_` is true exactly while
// there is one.
SongRowDelegate::~SongRowDelegate() {
    if (ticking_) {
        clock_->release();
    }
}

void SongRowDelegate::setHistory(bool history) {
    if (options_.isHistory == history) {
        return;
    }
    options_.isHistory = history;
    if (view_) {
        view_->viewport()->update();
    }
}

QSize SongRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    return {option.rect.width(), painter_.rowHeight()};
}

// Null for an invalid index or a row whose song is not there yet; `paint` then draws a loading
// row.
apple::SongPtr SongRowDelegate::songOf(const QModelIndex &index) const {
    return index.data(SongListModel::SongRole).value<apple::SongPtr>();
}

SongRowContent SongRowDelegate::contentOf(const QModelIndex &index) const {
    const apple::SongPtr song = songOf(index);
    return song ? contentOf(index, *song) : SongRowContent{};
}

SongRowContent SongRowDelegate::contentOf(const QModelIndex &index, const apple::Song &song) const {
    return songRowContent(
        song, index.data(SongListModel::DuplicateCountRole).toInt(),
        static_cast<SongFilterMark>(index.data(SongListModel::FilterMarkRole).toInt()),
        static_cast<SongPlayMark>(index.data(SongListModel::PlayMarkRole).toInt()), &painter_);
}

// Gives the row as it is on screen, slide included, in viewport coordinates, so that hits agree
// with what `paint` drew.
SongRowGeometry SongRowDelegate::geometryOf(const QModelIndex &index) const {
    if (!view_ || !index.isValid()) {
        return {};
    }
    SongRowGeometry geometry =
        painter_.layout(view_->visualRect(index), contentOf(index), view_->layoutDirection());
    if (index == openIndex_ && revealed_ != 0) {
        // `revealed_` counts from the reading edge, pixels from the left: 72.6 slides the row by
        // 73 left to right and by -73 right to left.
        const double direction = view_->layoutDirection() == Qt::RightToLeft ? -1.0 : 1.0;
        geometry.slide(static_cast<int>(std::lround(revealed_ * direction)));
    }
    return geometry;
}

// Empty unless a pane shows. The rectangles are computed for a body at the origin and then moved
// to the open row, so they are in viewport coordinates.
std::vector<SongRowActionPlace> SongRowDelegate::actionPlaces() const {
    std::vector<SongRowActionPlace> places;
    if (!view_ || !openIndex_.isValid() || revealed_ == 0) {
        return places;
    }
    const QRect row = view_->visualRect(openIndex_);
    // The panes are as high as the row's body, not the whole row with its divider.
    const QSize body(row.width(), painter_.bodyHeight());
    const bool start = revealed_ > 0;
    const auto &kinds = start ? kSongRowStartPane : kSongRowEndPane;
    const std::vector<QRect> rects = slidePaneActionRects(
        body, revealed_, static_cast<int>(std::size(kinds)), start, view_->layoutDirection());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        places.push_back({kinds[i], rects[i].translated(row.topLeft())});
    }
    return places;
}

void SongRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const {
    painter->save();
    painter->setClipRect(option.rect);
    // Within a frame every row uses the one time taken by `beginFrame`, so their animations stay
    // in step; outside a frame the clock is read for each row.
    const qint64 now = frameNowMs_ ? *frameNowMs_ : clock_->nowMs();
    const apple::SongPtr song = songOf(index);
    bool moving = false;
    if (!song) {
        painter_.paintSkeletonRow(*painter, option.rect, option.direction, now);
        painter_.paintDivider(*painter, painter_.layout(option.rect, {}, option.direction));
        moving = true;
    } else {
        const SongRowContent content = contentOf(index, *song);
        SongRowGeometry geometry = painter_.layout(option.rect, content, option.direction);
        // Painted before the geometry slides, so the divider stays put while the row moves.
        painter_.paintDivider(*painter, geometry);
        // The actions go down first and the slid row is painted after them.
        if (index == openIndex_ && revealed_ != 0) {
            const std::vector<SongRowActionPlace> places = actionPlaces();
            for (std::size_t i = 0; i < places.size(); ++i) {
                const bool hovered = index == hoverIndex_ && hoverAction_ == static_cast<int>(i);
                paintSlideAction(*painter, places[i].rect,
                                 slideActionDef(places[i].kind, ui_.theme), ui_.theme, hovered);
            }
            const double direction = option.direction == Qt::RightToLeft ? -1.0 : 1.0;
            geometry.slide(static_cast<int>(std::lround(revealed_ * direction)));
        }
        SongRowLook look;
        // Two animations let the row the pointer left fade out while the row it entered fades in.
        // The hovered row is tested first, so it wins if both indexes name it.
        if (index == hoverIndex_) {
            look.hover = hover_.value();
            look.favoriteHovered = hoverPart_ == Part::favorite;
        } else if (index == fadeIndex_) {
            look.hover = fade_.value();
        }
        if (view_ && index == view_->currentIndex()) {
            look.focus = focus_.value();
        }
        // The pressed look lasts while the press is undecided; once the gesture is something else,
        // such as a swipe, it goes.
        look.pressed = index == pressIndex_ && pressedPart_ == Part::row &&
                       gesture_ == Gesture::pending && !pressSwallowed_;
        look.showPlayMark = !options_.isHistory;
        look.nowMs = now;
        moving = painter_.paint(*painter, geometry, content, look, *artwork_);
    }
    painter->restore();
    // Asks for the next tick. The hold is taken once, however many rows move, since `onTick`
    // releases it once.
    if (moving) {
        paintedMoving_ = true;
        if (!ticking_) {
            ticking_ = true;
            clock_->acquire();
        }
    }
}

void SongRowDelegate::beginFrame() {
    frameNowMs_ = clock_->nowMs();
}

void SongRowDelegate::endFrame() {
    frameNowMs_.reset();
}

// Each tick clears the flag and repaints; a moving row still in view sets it again. If nothing did
// by the next tick, or the view is hidden, the clock is released, and a later paint of a moving
// row takes it anew.
void SongRowDelegate::onTick() {
    if (!ticking_) {
        // The clock is shared, so ticks can come that others asked for.
        return;
    }
    if (!paintedMoving_ || !view_ || !view_->isVisible()) {
        ticking_ = false;
        clock_->release();
        return;
    }
    paintedMoving_ = false;
    view_->viewport()->update();
}

void SongRowDelegate::refreshRow(const QModelIndex &index) const {
    if (view_ && index.isValid()) {
        view_->viewport()->update(view_->visualRect(index));
    }
}

// How far an open pane reaches, from the viewport's width; 0 once the view is gone.
double SongRowDelegate::extent() const {
    return view_ ? slidePaneExtent(view_->viewport()->width()) : 0;
}

// The narrow targets are tested before the body, which would otherwise claim their points. The
// artist counts only when there is a hook to open it; without one the point falls through to the
// row.
SongRowDelegate::Part SongRowDelegate::partAt(const QModelIndex &index, const QPoint &pos) const {
    if (!index.isValid()) {
        return Part::none;
    }
    const SongRowGeometry geometry = geometryOf(index);
    // Only a like or a dislike is a button; the loading heart is the row's.
    const apple::SongPtr song = songOf(index);
    const std::optional<qint64> rating = song ? song->rating() : std::nullopt;
    if ((rating == 1 || rating == -1) && geometry.favorite.contains(pos)) {
        return Part::favorite;
    }
    if (options_.hooks.openArtist && geometry.artistLink.contains(pos)) {
        return Part::artist;
    }
    return geometry.body.contains(pos) ? Part::row : Part::none;
}

// The index of the action under `pos`, in the order of `actionPlaces`, or -1 for none.
int SongRowDelegate::actionAt(const QPoint &pos) const {
    const std::vector<SongRowActionPlace> places = actionPlaces();
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].rect.contains(pos)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An invalid index closes whatever is open.
void SongRowDelegate::open(const QModelIndex &index, bool start) {
    if (!index.isValid()) {
        close();
        return;
    }
    // There is one `revealed_` for the whole list, so the other row is shut at once, without
    // animation. This must come before `openIndex_` changes, so that the repaint goes to the old
    // row.
    if (openIndex_.isValid() && openIndex_ != index) {
        slide_.jumpTo(0);
        setRevealed(0);
    }
    openIndex_ = index;
    snapTo(start ? extent() : -extent());
    // Before the view has a width, the pane opens once it gets one.
    settledOpen_ = true;
    // Both are set again after `snapTo`: with an extent of 0 it sees target 0, marks the pane as
    // closed and leaves the side as it was, and the resize handler needs both.
    settledStart_ = start;
}

// `openIndex_` is kept while the row slides back, as it still has to be painted open;
// `setRevealed` drops it at the end.
void SongRowDelegate::close() {
    snapTo(0);
}

void SongRowDelegate::setRevealed(double value) {
    if (value == revealed_) {
        return;
    }
    revealed_ = value;
    // Repaint before the index is dropped below, or the row would keep its last slid picture.
    refreshRow(openIndex_);
    // Zero alone does not mean closed: a swipe or a running slide can pass through it, and a pane
    // opened before the view had a width waits there with `settledOpen_` set.
    if (revealed_ == 0 && !slide_.isRunning() && gesture_ != Gesture::swiping && !settledOpen_) {
        openIndex_ = QPersistentModelIndex();
    }
}

// The target's sign picks the side: -160 settles the end pane open, 160 the start pane, 0 closes
// and leaves `settledStart_` alone.
void SongRowDelegate::snapTo(double target) {
    settledOpen_ = target != 0;
    if (target != 0) {
        settledStart_ = target > 0;
    }
    // Starts the animation from what is on screen rather than from the value it last held.
    slide_.jumpTo(revealed_);
    slide_.animateTo(target, kit::swipe.snapMs, QEasingCurve::OutCubic);
}

// Returning true keeps the event from the view. Hover, focus, show, leave and resize return false,
// since the view has its own work to do with them.
bool SongRowDelegate::eventFilter(QObject *watched, QEvent *event) {
    if (view_.isNull()) {
        return false;
    }
    if (watched == viewObject_) {
        switch (event->type()) {
        case QEvent::KeyPress:
            return onKey(*static_cast<QKeyEvent *>(event));
        case QEvent::ContextMenu: {
            // The Menu key, as the window system reports it to the focused view.
            const auto *menu = static_cast<QContextMenuEvent *>(event);
            // The event was sent to the view, so its position is taken from the global one and
            // mapped to the viewport, where the rows are.
            return onContextMenu(view_->viewport()->mapFromGlobal(menu->globalPos()),
                                 menu->globalPos(), menu->reason() == QContextMenuEvent::Keyboard);
        }
        case QEvent::FocusIn:
            // A click brings no focus ring; focus gained in any other way does.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason) {
                setFocusShown(true);
            }
            return false;
        case QEvent::FocusOut:
            // Also sent while the view is being destroyed: touch nothing of it;
            // the ring fades on the next frames.
            focusShown_ = false;
            focus_.animateTo(0, kit::surface.durationMs, QEasingCurve::OutQuad);
            return false;
        default:
            return false;
        }
    }
    if (watched != viewport_.data()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it has to begin a gesture as a
    // press does.
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        return onPress(mouse->position().toPoint(), event->type() == QEvent::MouseButtonDblClick);
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // With the left button held the move belongs to the gesture; otherwise it is plain
        // hovering.
        if (mouse->buttons() & Qt::LeftButton) {
            return onMove(mouse->position().toPoint());
        }
        onHover(mouse->position().toPoint());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        return onRelease(mouse->position().toPoint());
    }
    case QEvent::ContextMenu: {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        return onContextMenu(menu->pos(), menu->globalPos(),
                             menu->reason() == QContextMenuEvent::Keyboard);
    }
    case QEvent::Leave:
        setHover({}, Part::none, -1);
        return false;
    case QEvent::Show:
        // Artwork that failed earlier gets a new try each time the list is shown.
        artwork_->forgetFailures();
        return false;
    case QEvent::Resize:
        // During a swipe the pointer decides how far the pane is open, so the new width is not
        // applied then.
        if (openIndex_.isValid() && settledOpen_ && gesture_ != Gesture::swiping) {
            // An open pane keeps its share of the new width.
            const double target = settledStart_ ? extent() : -extent();
            // A slide under way is sent to the new target; a pane at rest moves there at once, so
            // it does not trail behind the resize. With an extent of 200 the target is 200 for the
            // start pane and -200 for the end pane.
            if (slide_.isRunning()) {
                slide_.animateTo(target, kit::swipe.snapMs, QEasingCurve::OutCubic);
            } else {
                slide_.jumpTo(target);
                setRevealed(target);
            }
        }
        return false;
    default:
        return false;
    }
}

} // namespace lirva::app::components::song
