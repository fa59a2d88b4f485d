#pragma once

#include "app/components/slide_actions.h"
#include "app/components/song/card/song_row_actions.h"
#include "app/components/song/list/song_row_artwork.h"
#include "app/components/song/list/song_row_painter.h"
#include "app/ui/motion.h"
#include "app/ui/ui_context.h"
#include "utils/scheduler.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>

#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QListView;
class QMenu;

namespace lirva::app::ui {
class AnimationClock;
}
namespace lirva::app::catalogue {
class SongAccess;
}

namespace lirva::app::components::song {

class SongCardHost;

// What the rows of one list do beyond showing their song.
struct SongRowOptions {
    // The list's hooks for a tapped row (the screen starts playback).
    SongRowPlayHooks hooks;
    // Rows of already played songs show no playing mark.
    bool isHistory = false;
};

// One swipe action of the open row and where it is, in the view.
struct SongRowActionPlace {
    SlideActionKind kind;
    QRect rect;
};

// The painted song row of a list of the one song model: the song card's row
// drawn without widgets, with the card's hover, keyboard focus ring and
// press, and its swipe actions revealed by dragging a row sideways (one row
// open at a time; a drag that goes up or down first is no swipe and no
// click). A click plays after the double-click interval, a double click
// plays and opens now playing, both through the road the card takes; the
// rating mark removes the rating on a click and rates the artist on a double
// click; Enter or Space plays the current row. The row's commands (love,
// follow, dislike, its artist) are also its menu: the Menu key or Shift+F10
// opens it on the current row, a right click on the row under the pointer,
// so the keyboard alone reaches what the swipe and the artist's name do.
// Ratings go to the song
// provider, never to the song: the model shows them once the song store
// publishes them.
class SongRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Takes over `view`'s painting and pointer handling of rows. Without
    // `load`, artwork comes through the app's shared image loader.
    SongRowDelegate(ui::UiContext ui, catalogue::SongAccess &songProvider, SongCardHost &host,
                    SongRowOptions options, QListView *view, SongArtworkLoad load = {});
    ~SongRowDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The rows painted between these two calls are one frame: they are
    // painted at one time (the skeletons' shimmer phase), however long the
    // paint takes, so every loading row after the first copies the first.
    void beginFrame();
    void endFrame();
    // Rows of already played songs (a station's history) show no playing mark.
    void setHistory(bool history);
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const override;

    // The row slid open and how far (positive: the start pane).
    [[nodiscard]] QModelIndex openRow() const { return openIndex_; }
    [[nodiscard]] double revealed() const { return revealed_; }
    // Slides `index` open on its start side (`start`) or end side, closing
    // any other, as the card's row opens.
    void open(const QModelIndex &index, bool start);
    void close();
    // The open row's actions as they are painted now.
    [[nodiscard]] std::vector<SongRowActionPlace> actionPlaces() const;
    // Where the pieces of `index`'s row are painted now.
    [[nodiscard]] SongRowGeometry geometryOf(const QModelIndex &index) const;
    [[nodiscard]] bool isFocusRingShown() const { return focusShown_; }

    // What a row offers a keyboard or a screen reader, its default first:
    // play (as Return does), play and open now playing (as a double click),
    // then the actions of its swipe panes.
    enum class RowCommand {
        play,
        playAndOpen,
        like,
        follow,
        unfollow,
        dislike,
        openArtist
    };
    // None for a placeholder row; no play for a song that cannot play; the
    // artist where the list opens artists.
    [[nodiscard]] std::vector<RowCommand> commandsOf(const QModelIndex &index) const;
    // The command's text as the row's controls show it.
    [[nodiscard]] QString commandLabel(RowCommand command) const;
    // Runs `command` on `index`'s row, as its key, click or swipe action
    // would; a command the row does not offer does nothing.
    void runCommand(const QModelIndex &index, RowCommand command);
    // Opens the menu of `index`'s commands at `globalPos` (under the row
    // when none); `byKeyboard` puts the keyboard on its first item, which a
    // reader then says. None for a row that offers nothing.
    QMenu *openMenu(const QModelIndex &index, std::optional<QPoint> globalPos, bool byKeyboard);
    // The row menu shown now, if any.
    [[nodiscard]] QMenu *shownMenu() const;

    [[nodiscard]] const SongRowPainter &rowPainter() const { return painter_; }
    [[nodiscard]] SongRowArtwork &artwork() const { return *artwork_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Gesture {
        idle,
        pending,
        vertical,
        swiping
    };
    enum class Part {
        none,
        row,
        favorite,
        artist
    };

    [[nodiscard]] SongRowContent contentOf(const QModelIndex &index) const;
    [[nodiscard]] SongRowContent contentOf(const QModelIndex &index, const apple::Song &song) const;
    [[nodiscard]] apple::SongPtr songOf(const QModelIndex &index) const;
    [[nodiscard]] Part partAt(const QModelIndex &index, const QPoint &pos) const;
    [[nodiscard]] int actionAt(const QPoint &pos) const;
    [[nodiscard]] double extent() const;
    void refreshRow(const QModelIndex &index) const;

    bool onPress(const QPoint &pos, bool fromDoubleClick);
    bool onMove(const QPoint &pos);
    bool onRelease(const QPoint &pos);
    bool onKey(const QKeyEvent &key);
    // A context menu asked of the view (a key) or of the row under the pointer.
    bool onContextMenu(const QPoint &viewportPos, const QPoint &globalPos, bool byKeyboard);
    void onHover(const QPoint &pos);
    void setHover(const QModelIndex &index, Part part, int action);
    void setFocusShown(bool shown);
    void setRevealed(double value);
    void snapTo(double target);
    void runAction(SlideActionKind kind, const apple::SongPtr &song);
    void play(const QModelIndex &index, bool doubleTap, bool move);
    void onTick();

    ui::UiContext ui_;
    catalogue::SongAccess &songProvider_;
    SongCardHost &host_;
    SongRowOptions options_;
    QPointer<QListView> view_;
    // The view as the event filter compares it: while the view is being
    // destroyed it still sends its focus and hide events, but is no longer a
    // list view, and reading view_ as one then is undefined.
    const QObject *viewObject_;
    // Compared with the watched object instead of asking the view: while the
    // view is being destroyed it is no longer a scroll area, yet its viewport
    // still sends events through the filter.
    QPointer<QWidget> viewport_;
    SongRowPainter painter_;
    SongRowArtwork *artwork_;
    std::shared_ptr<ui::AnimationClock> clock_;
    // The time of the frame being painted, between beginFrame and endFrame.
    std::optional<qint64> frameNowMs_;

    // Hover: the row under the pointer fades in, the one it left fades out.
    QPersistentModelIndex hoverIndex_;
    QPersistentModelIndex fadeIndex_;
    Part hoverPart_ = Part::none;
    int hoverAction_ = -1;
    ui::Motion hover_;
    ui::Motion fade_;
    bool focusShown_ = false;
    ui::Motion focus_;

    // The press and the gesture it starts.
    Gesture gesture_ = Gesture::idle;
    QPoint pressPos_;
    QPersistentModelIndex pressIndex_;
    Part pressedPart_ = Part::none;
    int pressedAction_ = -1;
    bool pressSwallowed_ = false;
    bool doubleTapPress_ = false;
    // After a slide the next click must not pair with it into a double click.
    bool breakDoubleClick_ = false;
    utils::Timer singleTap_;
    QPersistentModelIndex tapIndex_;

    // The one open row.
    QPersistentModelIndex openIndex_;
    double revealed_ = 0;
    double pressRevealed_ = 0;
    // Where the row comes to rest (kept across resizes).
    bool settledOpen_ = false;
    bool settledStart_ = true;
    ui::Motion slide_;

    // The open row menu: one at a time.
    QPointer<QMenu> menu_;

    // Skeletons and loading hearts move while they are painted.
    mutable bool paintedMoving_ = false;
    mutable bool ticking_ = false;
};

} // namespace lirva::app::components::song
