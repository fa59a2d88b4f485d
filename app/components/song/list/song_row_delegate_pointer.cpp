// The pointer and keys of painted song rows: hover, taps, double taps, the
// rating mark, swipes and their actions.
#include "app/components/song/list/song_row_delegate.h"

#include "app/components/base_icon_button.h"
#include "app/components/slide_pane.h"
#include "app/components/song/card/song_card_host.h"
#include "app/components/song/card/song_card_pieces.h"
#include "app/components/song/list/song_list_model.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/theme/ui_kit_styles_c.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtWidgets/QListView>

#include <algorithm>

namespace lirva::app::components::song {

namespace kit = ui::theme::kit;

// An action of the open row wins over whatever part of the row lies under it, so while the pointer
// is on an action the hovered part is none.
void SongRowDelegate::onHover(const QPoint &pos) {
    const QModelIndex index = view_->indexAt(pos);
    const int action = index.isValid() && index == openIndex_ ? actionAt(pos) : -1;
    setHover(index, action >= 0 ? Part::none : partAt(index, pos), action);
}

// Works as a small state machine over row, part and action. A change within one row only repaints
// it; a change of row starts two motions, one fading the old row out and one fading the new row
// in.
void SongRowDelegate::setHover(const QModelIndex &index, Part part, int action) {
    const bool sameRow = index == hoverIndex_;
    if (sameRow && part == hoverPart_ && action == hoverAction_) {
        return;
    }
    hoverPart_ = part;
    hoverAction_ = action;
    view_->viewport()->setCursor(index.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (sameRow) {
        refreshRow(index);
        return;
    }
    // The row left fades out from wherever its hover stood.
    if (hoverIndex_.isValid()) {
        fadeIndex_ = hoverIndex_;
        // Reads hover_ before it is reset below for the new row. A row left when its hover stood
        // at 0.4 fades from 0.4 to 0 rather than flashing to full first.
        fade_.jumpTo(hover_.value());
        fade_.animateTo(0, kit::surface.durationMs, QEasingCurve::OutQuad);
        refreshRow(fadeIndex_);
    }
    hoverIndex_ = index;
    hover_.jumpTo(0);
    if (index.isValid()) {
        hover_.animateTo(1, kit::surface.durationMs, QEasingCurve::OutQuad);
    }
}

// Calls that don't change the state return at once, so the key and press handlers can call this on
// every event without restarting the motion.
void SongRowDelegate::setFocusShown(bool shown) {
    if (shown == focusShown_) {
        return;
    }
    focusShown_ = shown;
    // The ring needs a row to sit on: with no current row in a list that has rows, the first
    // becomes current. Callers that read currentIndex() afterwards rely on this.
    if (shown && view_->model() != nullptr && !view_->currentIndex().isValid() &&
        view_->model()->rowCount() > 0) {
        view_->setCurrentIndex(view_->model()->index(0, 0));
    }
    focus_.animateTo(shown ? 1 : 0, kit::surface.durationMs, QEasingCurve::OutQuad);
    refreshRow(view_->currentIndex());
}

// Returns true when the key is used up here and false when it has only brought up the focus ring.
bool SongRowDelegate::onKey(const QKeyEvent &event) {
    const int key = event.key();
    // The keypad and group-switch bits say where a key came from, not what is held with it. Left
    // in, they would make the exact comparisons for Menu and Shift+F10 fail.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if ((key == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        // Must come before openMenu: showing the ring may pick the first row as current, which
        // gives the menu a row to open on.
        setFocusShown(true);
        openMenu(view_->currentIndex(), std::nullopt, true);
        return true;
    }
    // Modifiers are not looked at here, so Shift+Return plays just as Return does. The key is used
    // up even when there is no current row.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        setFocusShown(true);
        const QModelIndex current = view_->currentIndex();
        if (current.isValid()) {
            // A key has no second click to wait for.
            play(current, false, true);
        }
        return true;
    }
    // Moving with the keyboard shows where the focus is.
    setFocusShown(true);
    return false;
}

// Records where the gesture starts and leaves the decision to onMove and onRelease. Only the
// second press of a double click acts right here, and it leaves pressedPart_ at none.
bool SongRowDelegate::onPress(const QPoint &pos, bool fromDoubleClick) {
    const QModelIndex index = view_->indexAt(pos);
    setFocusShown(false);
    gesture_ = Gesture::pending;
    pressPos_ = pos;
    pressIndex_ = index;
    pressedPart_ = Part::none;
    pressedAction_ = -1;
    doubleTapPress_ = false;
    // Read before the flag is cleared on the next line. The flag lasts for one press: a double
    // click whose first click ended a slide or landed on an open row is handled as a plain press.
    const bool pairsWithSlide = fromDoubleClick && breakDoubleClick_;
    breakDoubleClick_ = false;
    if (openIndex_.isValid() && revealed_ != 0) {
        // The sliding row is stopped where it stands, and that offset becomes the base of a
        // further drag. Pressing it at 30 and dragging 10 towards the same side asks for 40.
        if (index == openIndex_) {
            // A press on an open row only moves it, closes it or presses an
            // action.
            slide_.jumpTo(revealed_);
            pressRevealed_ = revealed_;
            pressedAction_ = actionAt(pos);
            pressSwallowed_ = true;
            return true;
        }
        // A press outside the open row closes it and still counts as an ordinary press on whatever
        // it hit.
        close();
    }
    pressSwallowed_ = false;
    pressRevealed_ = 0;
    if (!index.isValid()) {
        return true;
    }
    const Part part = partAt(index, pos);
    if (fromDoubleClick && !pairsWithSlide) {
        doubleTapPress_ = true;
        if (part == Part::favorite) {
            const apple::SongPtr song = songOf(index);
            if (song) {
                // A song without a rating passes 0.
                rateSongRowArtist(host_, song, static_cast<int>(song->rating().value_or(0)));
            }
        } else if (part == Part::row) {
            // The release of the first click started this timer. Unless it is stopped, the song
            // would be played a second time as a single tap.
            singleTap_.stop();
            play(index, true, false);
        }
        return true;
    }
    pressedPart_ = part;
    refreshRow(index);
    return true;
}

// Returns false once the gesture is vertical, leaving the move to the list, and true otherwise.
// The direction is decided once per press and is not reconsidered until the next one.
bool SongRowDelegate::onMove(const QPoint &pos) {
    // Measured from the press, not from the previous move, so the offset below is worked out
    // afresh each time and no rounding adds up.
    const QPoint delta = pos - pressPos_;
    if (gesture_ == Gesture::pending) {
        const SlideDrag drag = slideDragDirection(delta);
        if (drag == SlideDrag::undecided) {
            return true;
        }
        if (drag == SlideDrag::vertical) {
            // Up or down first: the list's gesture, for good; no click.
            gesture_ = Gesture::vertical;
            pressedPart_ = Part::none;
            pressedAction_ = -1;
            refreshRow(pressIndex_);
            return false;
        }
        // A press beside the rows has nothing to slide, so a sideways drag from there is treated
        // like a vertical one.
        if (!pressIndex_.isValid()) {
            gesture_ = Gesture::vertical;
            return false;
        }
        gesture_ = Gesture::swiping;
        pressedPart_ = Part::none;
        pressedAction_ = -1;
        // revealed_ belongs to whichever row openIndex_ names. It goes back to 0 before the index
        // changes, so the new row does not start at the old row's offset.
        if (openIndex_ != pressIndex_) {
            slide_.jumpTo(0);
            setRevealed(0);
            openIndex_ = pressIndex_;
        }
        refreshRow(pressIndex_);
    }
    if (gesture_ != Gesture::swiping) {
        return gesture_ != Gesture::vertical;
    }
    // Positive always means the start pane, so right-to-left layouts flip the sign: a drag of -40
    // pixels from a closed row asks for +40 there, before clamping.
    const double direction = view_->layoutDirection() == Qt::RightToLeft ? -1.0 : 1.0;
    setRevealed(slideClampRevealed(pressRevealed_ + delta.x() * direction, extent(), true, true));
    return true;
}

// Takes a copy of the press state and clears it first, so the repaint already shows the row
// unpressed. The cases then run from most to least specific: swipe, press on an open row, second
// half of a double click, plain click.
bool SongRowDelegate::onRelease(const QPoint &pos) {
    const Gesture gesture = gesture_;
    gesture_ = Gesture::idle;
    const QModelIndex index = pressIndex_;
    const Part part = pressedPart_;
    const int pressedAction = pressedAction_;
    pressedPart_ = Part::none;
    pressedAction_ = -1;
    refreshRow(index);
    if (gesture == Gesture::swiping) {
        breakDoubleClick_ = true;
        snapTo(slideReleaseTarget(revealed_, pressRevealed_, extent(), true, true));
        return true;
    }
    if (pressSwallowed_) {
        pressSwallowed_ = false;
        breakDoubleClick_ = true;
        // A vertical drag that began on the open row leaves it open and runs nothing.
        if (gesture != Gesture::pending) {
            return true;
        }
        const std::vector<SongRowActionPlace> places = actionPlaces();
        // Press and release must be on the same action. Letting go elsewhere runs none, yet the
        // row still closes.
        if (pressedAction >= 0 && actionAt(pos) == pressedAction) {
            // The action runs, then the row closes.
            runAction(places[std::size_t(pressedAction)].kind, songOf(index));
        }
        close();
        return true;
    }
    // The second press of the double click has already done the work, so its release must not
    // count as another click.
    if (doubleTapPress_) {
        doubleTapPress_ = false;
        return true;
    }
    // A click counts only if the pointer neither dragged nor left the part it pressed.
    if (gesture != Gesture::pending || !index.isValid() || partAt(index, pos) != part) {
        return true;
    }
    view_->setCurrentIndex(index);
    if (part == Part::favorite) {
        const apple::SongPtr song = songOf(index);
        if (song && song->isrcKey()) {
            removeSongRowRating(songProvider_, host_, song, *song->isrcKey());
        }
    } else if (part == Part::artist) {
        // Opening the artist is all this click does: a play still waiting
        // for a second click does not follow it.
        singleTap_.stop();
        tapIndex_ = QPersistentModelIndex();
        if (const apple::SongPtr song = songOf(index)) {
            options_.hooks.openArtist(song);
        }
    } else if (part == Part::row) {
        // Wait for a possible second click: a double click is no single tap.
        tapIndex_ = index;
        // tapIndex_ is persistent, so it follows its song if rows move during the wait and turns
        // invalid if the row is removed, in which case nothing plays. It holds one row: a later
        // tap replaces an earlier one.
        singleTap_.startSingleShot(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this,
                                   [this] {
                                       if (tapIndex_.isValid()) {
                                           play(tapIndex_, false, true);
                                       }
                                   });
    }
    return true;
}

// Shared by the swipe panes and the row menu. The tap feedback comes first and is given even when
// there is no song to act on.
void SongRowDelegate::runAction(SlideActionKind kind, const apple::SongPtr &song) {
    if (IconButtonHooks::shared().tapFeedback) {
        IconButtonHooks::shared().tapFeedback();
    }
    if (!song) {
        return;
    }
    switch (kind) {
    case SlideActionKind::like:
        loveSongRow(songProvider_, host_, song);
        break;
    case SlideActionKind::dislike:
        dislikeSongRow(songProvider_, host_, song);
        break;
    case SlideActionKind::follow:
        // Following and unfollowing are ratings of the artist, 1 and -1, whereas like and dislike
        // act on the song.
        host_.setArtistRating(song, 1);
        break;
    case SlideActionKind::unfollow:
        host_.setArtistRating(song, -1);
        break;
    }
}

// The order matters to openMenu, which adds a separator wherever the group changes and makes the
// first item active for the keyboard. A playable song with an openArtist hook gives seven commands
// and two separators; an unplayable one without the hook gives four and none.
std::vector<SongRowDelegate::RowCommand>
SongRowDelegate::commandsOf(const QModelIndex &index) const {
    const apple::SongPtr song = songOf(index);
    if (!song) {
        return {};
    }
    std::vector<RowCommand> commands;
    if (song->isPlayable()) {
        commands = {RowCommand::play, RowCommand::playAndOpen};
    }
    // The panes in the order they are painted: the start pane, then the end.
    for (const RowCommand command :
         {RowCommand::like, RowCommand::follow, RowCommand::unfollow, RowCommand::dislike}) {
        commands.push_back(command);
    }
    // What the artist's name under the title opens on a click.
    if (options_.hooks.openArtist) {
        commands.push_back(RowCommand::openArtist);
    }
    return commands;
}

QString SongRowDelegate::commandLabel(RowCommand command) const {
    const l10n::CustomLocalization texts;
    switch (command) {
    case RowCommand::play:
        return texts.play();
    case RowCommand::playAndOpen:
        return texts.openNowPlaying();
    case RowCommand::like:
        // The label comes from the swipe action's own definition, so menu and pane show the same
        // words.
        return slideActionDef(SlideActionKind::like, ui_.theme).label;
    case RowCommand::follow:
        return slideActionDef(SlideActionKind::follow, ui_.theme).label;
    case RowCommand::unfollow:
        return slideActionDef(SlideActionKind::unfollow, ui_.theme).label;
    case RowCommand::dislike:
        return slideActionDef(SlideActionKind::dislike, ui_.theme).label;
    case RowCommand::openArtist:
        return texts.openArtist();
    }
    return {};
}

void SongRowDelegate::runCommand(const QModelIndex &index, RowCommand command) {
    // Asked again at the moment of running, since the song may have changed while a menu was open.
    // It also guarantees that the openArtist hook is set before it is called below.
    const std::vector<RowCommand> offered = commandsOf(index);
    if (!view_ || std::find(offered.begin(), offered.end(), command) == offered.end()) {
        return;
    }
    switch (command) {
    case RowCommand::play:
    case RowCommand::playAndOpen:
        // Only playing makes the row current; the rating commands and the artist's page leave the
        // current row alone.
        view_->setCurrentIndex(index);
        play(index, command == RowCommand::playAndOpen, true);
        break;
    case RowCommand::like:
        runAction(SlideActionKind::like, songOf(index));
        break;
    case RowCommand::follow:
        runAction(SlideActionKind::follow, songOf(index));
        break;
    case RowCommand::unfollow:
        runAction(SlideActionKind::unfollow, songOf(index));
        break;
    case RowCommand::dislike:
        runAction(SlideActionKind::dislike, songOf(index));
        break;
    case RowCommand::openArtist:
        if (const apple::SongPtr song = songOf(index)) {
            options_.hooks.openArtist(song);
        }
        break;
    }
}

// Keys, single taps, double clicks and menu commands all play through here and differ only in the
// two flags.
void SongRowDelegate::play(const QModelIndex &index, bool doubleTap, bool move) {
    playSongRow(host_, ui_.scheduler, this, songOf(index), options_.hooks, doubleTap, move);
}

} // namespace lirva::app::components::song
