/*
 * Implements the previous, shuffle, repeat, like and dislike buttons. Their parent hands each one
 * a bloc and a view model through render; the button keeps both and reads them again when it is
 * pressed, adding events to the bloc. Neither pointer is owned, so the parent must call render
 * with new ones before the old ones go away. The rating buttons also send likes and withdrawn
 * ratings through SongAccess, without waiting for the answer, and run a pulse that starts on show
 * and ends on hide.
 */
#include "app/screens/now_playing/transport_buttons.h"

#include "app/catalogue/song_access.h"
#include "app/components/base_icon_button.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/ui/focus_rings.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "utils/rating_type.h"

#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtWidgets/QHBoxLayout>

namespace lirva::app::screens::now_playing {

namespace {

using components::Glyph;
using ui::theme::faded;

constexpr int kRatingEdge = 36;
constexpr int kModeGlyph = 24;

// Null without a view model or a play model, so callers have to test the result.
apple::SongPtr transportSong(const TransportTarget &target) {
    if (target.viewModel == nullptr || !target.viewModel->currentPlayModel) {
        return nullptr;
    }
    return target.viewModel->currentPlayModel->currentSong();
}

// 0 covers both no song and a song without a rating; 1, -1 and 100 are the values the rating
// buttons tell apart.
int transportRating(const apple::SongPtr &song) {
    if (!song) {
        return 0;
    }
    return static_cast<int>(song->rating().value_or(0));
}

QHBoxLayout *transportBox(QWidget *owner) {
    auto *box = ui::marginlessRow(owner);
    return box;
}

// Songs are rated without waiting; a failure reaches the app's guard.
void transportSpawn(QCoro::Task<void> task) {
    // The wrapper takes the task by value, so its coroutine frame keeps the task alive after this
    // function returns. The lambda captures nothing, since captures would be gone by the time the
    // coroutine resumes.
    auto run = [](QCoro::Task<void> inner) -> QCoro::Task<void> { co_await std::move(inner); };
    auto started = run(std::move(task));
    Q_UNUSED(started);
}

} // namespace

// ---- previous ----

PreviousButton::PreviousButton(ui::UiContext ui, std::optional<QLocale> locale, int glyphSize,
                               std::optional<QString> tooltip, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("previous_button"));
    // In Arabic and Hebrew the glyph is skip-forward turned round, so it
    // still points back the way time runs, as the next button beside it
    // (skip-back turned round) points forward.
    pointsRight_ =
        locale && (locale->language() == QLocale::Arabic || locale->language() == QLocale::Hebrew);
    const QString text = tooltip.value_or(l10n::CustomLocalization().previousTrack());
    button_ = new components::BaseIconButton(
        ui, pointsRight_ ? Glyph::skipNext : Glyph::skipPrevious, text,
        {.action =
             [this]() {
                 if (target_.viewModel != nullptr && target_.bloc != nullptr) {
                     target_.bloc->add(std::make_shared<playback::PreviousCurrentPlayEvent>());
                 }
             },
         .color = ui.theme.colors().onSurface,
         .key = QStringLiteral("previous_button_icon"),
         .showShadow = false,
         .size = glyphSize},
        this);
    button_->glyphView()->setMirrored(pointsRight_);
    transportBox(this)->addWidget(button_);
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this,
            [this, ui]() { button_->setGlyphColor(ui.theme.colors().onSurface); });
}

void PreviousButton::render(TransportTarget target) {
    target_ = target;
}

// ---- shuffle and repeat ----

PlayModeButton::PlayModeButton(ui::UiContext ui, Mode mode, QWidget *parent)
    : QWidget(parent), ui_(ui), mode_(mode) {
    setObjectName(mode == Mode::shuffle ? QStringLiteral("shuffle_button")
                                        : QStringLiteral("repeat_button"));
    // The layout has to exist first, because rebuild adds the button to layout().
    transportBox(this);
    rebuild(false);
    // The last target is rendered again, so its view model must still be alive when the theme
    // changes.
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { render(target_); });
}

// Replaces the inner button to change its glyph. Deleting the old one also takes it out of the
// layout, and pointers got from button() before this are dead afterwards. The new button lacks the
// colour, checked and enabled state that render gave the old one, so render applies them again
// after the call.
void PlayModeButton::rebuild(bool repeatOne) {
    delete button_;
    const l10n::CustomLocalization texts;
    const Glyph glyph = mode_ == Mode::shuffle ? Glyph::shuffle
                        : repeatOne            ? Glyph::repeatOne
                                               : Glyph::repeat;
    button_ = new components::BaseIconButton(
        ui_, glyph, mode_ == Mode::shuffle ? texts.shuffle() : texts.repeat(),
        {.action =
             [this]() {
                 if (!isActive()) {
                     return;
                 }
                 if (mode_ == Mode::shuffle) {
                     target_.bloc->add(std::make_shared<playback::ShuffleCurrentPlayEvent>());
                 } else {
                     target_.bloc->add(std::make_shared<playback::RepeatCurrentPlayEvent>());
                 }
             },
         .key = mode_ == Mode::shuffle ? QStringLiteral("shuffle") : QStringLiteral("repeat"),
         .showShadow = false,
         .size = kModeGlyph},
        this);
    layout()->addWidget(button_);
    repeatOne_ = repeatOne;
}

bool PlayModeButton::isActive() const {
    return target_.viewModel != nullptr && target_.bloc != nullptr &&
           !target_.viewModel->isStationPlayback();
}

void PlayModeButton::render(TransportTarget target) {
    target_ = target;
    const auto &theme = ui_.theme.theme();
    const auto *vm = target.viewModel;
    bool repeatOne = false;
    on_ = false;
    if (vm != nullptr) {
        // A missing state counts as none, and any value but none lights the button; only a repeat
        // of one also changes the glyph.
        if (mode_ == Mode::shuffle) {
            on_ = vm->shuffleState.value_or(services::common::ShuffleState::none) !=
                  services::common::ShuffleState::none;
        } else {
            const auto repeat = vm->repeatState.value_or(services::common::RepeatState::none);
            on_ = repeat != services::common::RepeatState::none;
            repeatOne = repeat == services::common::RepeatState::one;
        }
    }
    // Rebuilt before the styling below, which would otherwise land on the button about to be
    // deleted.
    if (repeatOne != repeatOne_) {
        rebuild(repeatOne);
    }
    // Without a view model the button takes the hint colour but stays enabled; isActive is what
    // makes it inert.
    colour_ = vm == nullptr ? theme.hint
              : on_         ? theme.colors.primary
                            : faded(theme.colors.onSurface, 0.5);
    button_->setGlyphColor(colour_);
    // Read as a toggle: a screen reader says whether the mode is on.
    button_->setAccessibleChecked(vm == nullptr ? std::nullopt : std::optional<bool>(on_));
    // A station decides its own order: the modes are shown but rest.
    button_->setEnabled(vm == nullptr || !vm->isStationPlayback());
}

// ---- like and dislike ----

RatingPulseButton::RatingPulseButton(ui::UiContext ui, Kind kind, catalogue::SongAccess *songs,
                                     QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , kind_(kind)
    , songs_(songs)
    , pulse_(
          ui.scheduler, this, [this]() { pulseStep(); }, kPulseLow) {
    setObjectName(kind == Kind::like ? QStringLiteral("like_button_current")
                                     : QStringLiteral("dislike_button"));
    setCursor(Qt::PointingHandCursor);
    const l10n::CustomLocalization texts;
    setToolTip(kind == Kind::like ? texts.authorLikeAction() : texts.dislikeTitle());
    setAccessibleName(toolTip());
    setFocusPolicy(Qt::TabFocus);
    ui::installKitAccessibility();
    setFixedSize(sizeHint());
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { update(); });
}

void RatingPulseButton::accessibleState(QAccessible::State &state) const {
    state.focusable = true;
    state.focused = hasFocus();
    state.disabled = loading_;
    state.checkable = true;
    state.checked = selected_;
}

void RatingPulseButton::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !loading_) {
        press();
        return;
    }
    // While loading, the press keys also go to the base class, which leaves the event for the
    // parent widget.
    QWidget::keyPressEvent(event);
}

void RatingPulseButton::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    update();
}

void RatingPulseButton::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update();
}

// 36 times 1.05 is 37.8, rounded up to 38, and 2 more gives 40 on each edge.
QSize RatingPulseButton::sizeHint() const {
    // Room for the largest pulse.
    const int edge = qCeil(kRatingEdge * kPulseHigh) + 2;
    return {edge, edge};
}

void RatingPulseButton::pulseStep() {
    update();
    if (!pulse_.isRunning() && isVisible()) {
        // Back and forth for as long as the button is shown.
        pulse_.animateTo(pulse_.value() >= kPulseHigh ? kPulseLow : kPulseHigh, kPulseMs,
                         QEasingCurve::InOutCubic);
    }
}

void RatingPulseButton::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!pulse_.isRunning()) {
        pulse_.animateTo(kPulseHigh, kPulseMs, QEasingCurve::InOutCubic);
    }
}

void RatingPulseButton::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Back to 0.95, so the next show starts a full upward leg.
    pulse_.jumpTo(kPulseLow);
}

void RatingPulseButton::render(TransportTarget target) {
    target_ = target;
    const auto song = transportSong(target);
    const int rating = transportRating(song);
    // A rating of 100 marks the loading state; it equals neither 1 nor -1, so the button is
    // unselected too. A missing song gives 0, a plain unselected button.
    loading_ = target.viewModel != nullptr && rating == 100;
    const bool selected = kind_ == Kind::like ? rating == 1 : rating == -1;
    if (selected != selected_) {
        selected_ = selected;
        // The event names the flag that changed, not its new value: checked is true here even when
        // the rating is withdrawn. A reader asks accessibleState for the value, so selected_ is
        // set first.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    setVisible(target.viewModel != nullptr);
    update();
}

void RatingPulseButton::paintEvent(QPaintEvent *) {
    const auto &theme = ui_.theme.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn before the painter is scaled, so the ring stays still while the glyph pulses.
    if (ui::FocusRings::shownOn(this)) {
        // The keyboard's ring, as on every other kit control.
        painter.setPen(QPen(theme.focusRing, ui::theme::kit::surface.focusRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const QPointF centre = QRectF(rect()).center();
    // With the origin at the centre, scaling grows the box evenly; it runs from -18 to 18 on both
    // axes.
    painter.translate(centre);
    painter.scale(pulse_.value(), pulse_.value());
    const QRectF box(-kRatingEdge / 2.0, -kRatingEdge / 2.0, kRatingEdge, kRatingEdge);
    if (loading_) {
        // The rating is not known yet: a faint heart in the highlight tone.
        components::paintGlyph(painter, box, Glyph::favorite, faded(theme.colors.onSurface, 0.12));
        return;
    }
    QColor colour = faded(theme.colors.onSurface, 0.5);
    if (selected_) {
        colour = kind_ == Kind::like ? theme.colors.primary : theme.colors.onSurface;
    }
    components::paintGlyph(painter, box,
                           kind_ == Kind::like ? Glyph::favorite
                           : selected_         ? Glyph::thumbDownFill
                                               : Glyph::thumbDown,
                           colour);
}

void RatingPulseButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && !loading_) {
        press();
    }
}

// Qt sends the second press of a double click here instead of to mousePressEvent, so press has
// normally run for the first already. On a liked song that press withdraws the like and doubleTap
// sets it again.
void RatingPulseButton::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        doubleTap();
    }
}

// Toggles the rating. On the like button, a song at 1 goes to unrated with a hint of 0 and a
// deleted rating; one at 0 or -1 goes to like with a hint of 1, a stored like and a review count.
// The dislike button mirrors this with -1, except that a new dislike makes no SongAccess call
// here: its event carries the song instead.
void RatingPulseButton::press() {
    const auto song = transportSong(target_);
    if (!song || target_.bloc == nullptr) {
        return;
    }
    const int rating = transportRating(song);
    // SongAccess is called only with both an id and an isrcKey; without them the event and the
    // hooks still run.
    const bool hasKey = song->id && song->isrcKey();
    const QString artistId = song->artistId().value_or(QString());
    if (kind_ == Kind::like) {
        const bool wasLiked = rating == 1;
        target_.bloc->add(std::make_shared<playback::SetCurrentSongRatingCurrentPlayEvent>(
            wasLiked ? utils::RatingType::unrated : utils::RatingType::like));
        if (feedback_.ratingHint) {
            feedback_.ratingHint(artistId, wasLiked ? 0 : 1);
        }
        if (hasKey && songs_ != nullptr) {
            transportSpawn(wasLiked ? songs_->deleteRatingAsync(*song->id, song->isrcKey())
                                    : songs_->setLikeAsync(*song->id, song->isrcKey()));
        }
        // Only a new like is counted, not the withdrawal of one.
        if (!wasLiked && feedback_.review) {
            feedback_.review(true);
        }
        return;
    }
    const bool wasDisliked = rating == -1;
    if (wasDisliked) {
        target_.bloc->add(std::make_shared<playback::SetCurrentSongRatingCurrentPlayEvent>(
            utils::RatingType::unrated));
    } else {
        target_.bloc->add(std::make_shared<playback::DislikeSongCurrentPlayEvent>(song, false));
    }
    if (feedback_.ratingHint) {
        feedback_.ratingHint(artistId, wasDisliked ? 0 : -1);
    }
    if (wasDisliked) {
        if (hasKey && songs_ != nullptr) {
            transportSpawn(songs_->deleteRatingAsync(*song->id, song->isrcKey()));
        }
        return;
    }
    if (feedback_.review) {
        feedback_.review(false);
    }
}

// Sets the rating outright instead of toggling, so the outcome does not depend on what the first
// press did.
void RatingPulseButton::doubleTap() {
    const auto song = transportSong(target_);
    if (!song || target_.bloc == nullptr) {
        return;
    }
    if (kind_ == Kind::dislike) {
        // The artist is disliked too.
        target_.bloc->add(std::make_shared<playback::DislikeSongCurrentPlayEvent>(song, true));
        return;
    }
    target_.bloc->add(
        std::make_shared<playback::SetCurrentSongRatingCurrentPlayEvent>(utils::RatingType::like));
    // The artist is rated only when the song's own like could be sent.
    if (song->id && song->isrcKey() && songs_ != nullptr) {
        transportSpawn(songs_->setLikeAsync(*song->id, song->isrcKey()));
        if (rateArtist_) {
            rateArtist_(1);
        }
    }
}

} // namespace lirva::app::screens::now_playing
