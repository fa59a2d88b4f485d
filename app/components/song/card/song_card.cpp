/*
 * Shows one song of a list as a row and turns clicks and swipes on it into playback and ratings.
 * The card's own bloc is the source of what is shown: each state it emits leads to render(), which
 * shows either a skeleton or a frame with a freshly built SongBody. Taps and swipes read the song
 * from the bloc when they happen and pass it to shared row functions or the host. Changes of
 * rating are not drawn by the handlers but come back through the bloc.
 */
#include "app/components/song/card/song_card.h"

#include "app/catalogue/song_access.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/cards/card_wrapper.h"
#include "app/components/skeletons/card_skeleton.h"
#include "app/components/slidable_wrapper.h"
#include "app/components/song/card/song_card_host.h"
#include "app/components/song/card/song_card_pieces.h"
#include "app/components/song/card/song_row_actions.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_styles_c.h"
#include "utils/spawn.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::song {

SongCard::SongCard(ui::UiContext ui, SongCardDeps deps, apple::SongPtr song,
                   SongCardOptions options, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , deps_(std::move(deps))
    , options_(std::move(options))
    , singleTap_(ui.scheduler) {
    if (song && song->id) {
        setObjectName(*song->id + QStringLiteral("_song_card"));
    }
    // Gives the card the layout that render() and buildFrame() reach through layout(), so it has
    // to come before the first render().
    ui::marginlessColumn(this);
    bloc_ = deps_.makeBloc(std::move(song));
    bloc_->listen(this, [this](const catalogue::SongState &) { render(); });
    // Each theme draws the row anew from its own colours.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        // The skeleton was made for the old theme. With the pointer cleared, render() makes a new
        // one if there is still no song to show.
        if (skeleton_ != nullptr) {
            skeleton_->deleteLater();
            skeleton_ = nullptr;
        }
        render();
    });
    // Draws the state the bloc holds already, without waiting for it to emit one.
    render();
}

SongCard::~SongCard() {
    // Closed without waiting: nothing it still had running reaches the card.
    utils::spawn(bloc_->closeAsync());
}

QColor SongCard::getColor(std::optional<qint64> rating, const ui::theme::CustomTheme &theme) {
    return songRatingColor(rating, theme);
}

// The card height passes through unchanged: a screen 1000 high gives an offset of 400.
Scroll2Song SongCard::scroll2Song(double screenHeight, double cardHeight) {
    return {.screenOffset = screenHeight / 2.5, .cardHeight = cardHeight};
}

bool SongCard::showsSkeleton() const {
    // Visibility is asked relative to the card, so the answer holds even while the card itself is
    // not on screen.
    return skeleton_ != nullptr && skeleton_->isVisibleTo(this);
}

// Null while the bloc has no data or its data has no song; render() then shows the skeleton.
apple::SongPtr SongCard::shownSong() const {
    const auto &data = bloc_->state().data();
    return data ? data->song : nullptr;
}

// The skeleton and the frame are made when first needed and then shown or hidden in turn. Only the
// body is replaced on each call, so the swipe row, the tap area and a click still waiting in
// singleTap_ survive a redraw.
void SongCard::render() {
    const apple::SongPtr song = shownSong();
    if (!song) {
        if (skeleton_ == nullptr) {
            skeleton_ =
                skeletons::makeCardSkeleton(ui_.theme, skeletons::WidgetMode::primary, this);
            skeleton_->setObjectName(QStringLiteral("song_card_skeleton"));
            layout()->addWidget(skeleton_);
        }
        skeleton_->show();
        if (frame_ != nullptr) {
            frame_->hide();
        }
        return;
    }
    if (skeleton_ != nullptr) {
        skeleton_->hide();
    }
    if (frame_ == nullptr) {
        buildFrame();
    }
    frame_->show();
    const QString id = song->id.value_or(song->isrcKey().value_or(QString()));
    slidable_->setObjectName(QStringLiteral("slidable_") + id);
    if (body_ != nullptr) {
        // deleteLater() keeps the old body until control returns to the event loop, so it is
        // hidden now or both bodies would share the holder for a moment. The delay also keeps it
        // alive should the redraw come from a click on one of its own marks.
        body_->hide();
        body_->deleteLater();
    }
    SongBody::Params params{.viewModel = bloc_->state().data(),
                            .song = song,
                            .fromCurrent = options_.fromCurrent,
                            .isHistory = options_.isHistory,
                            .duplicateCount = options_.duplicateCount};
    body_ = new SongBody(ui_, deps_.songProvider, deps_.host, std::move(params), bodyHolder_);
    body_->setObjectName(QStringLiteral("song_") + id);
    bodyHolder_->layout()->addWidget(body_);
}

// Nests the parts from the inside out: body holder, tap area, swipe row, divider frame. render()
// calls it once, for the first song, so the handlers must not capture that song; they ask
// shownSong() each time.
void SongCard::buildFrame() {
    bodyHolder_ = new QWidget;
    auto *holderColumn = new QVBoxLayout(bodyHolder_);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    tapArea_ = new AppleInteractiveSurface(ui_);
    tapArea_->setObjectName(QStringLiteral("song_card_tap_area"));
    tapArea_->setChild(bodyHolder_);
    // The row spans the whole list width.
    tapArea_->layout()->setAlignment(bodyHolder_, Qt::Alignment());
    tapArea_->setCornerRadius(ui::theme::kit::songMark.radius);
    tapArea_->setOnTap([this] {
        // Wait for a possible second click: a double click is no single tap.
        singleTap_.startSingleShot(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this,
                                   [this] { play(false, true); });
    });
    // Stops the waiting click first, so a double click does not also play as a single one. The two
    // differ in their flags: a double click passes doubleTap without move, a lone click the
    // reverse.
    tapArea_->setOnDoubleTap([this] {
        singleTap_.stop();
        play(true, false);
    });
    SlidableHandlers handlers{
        .like = [this] { loveTap(); },
        .dislike = [this] { dislikeTap(); },
        .follow =
            [this] {
                if (const apple::SongPtr song = shownSong()) {
                    deps_.host.setArtistRating(song, 1);
                }
            },
        .unfollow =
            [this] {
                if (const apple::SongPtr song = shownSong()) {
                    deps_.host.setArtistRating(song, -1);
                }
            },
    };
    slidable_ = new SlidableWrapper(ui_, tapArea_, std::move(handlers));
    frame_ = new cards::CardWrapperWithDivider(ui_.theme, slidable_, this);
    layout()->addWidget(frame_);
}

void SongCard::play(bool doubleTap, bool move) {
    playSongRow(deps_.host, ui_.scheduler, this, shownSong(),
                {options_.play, options_.moveFunction}, doubleTap, move);
}

void SongCard::loveTap() {
    const apple::SongPtr song = shownSong();
    // The provider publishes the rated song at once; the row redraws from
    // its bloc, which follows the song store.
    loveSongRow(deps_.songProvider, deps_.host, song);
}

// Like loveTap(), this redraws nothing itself; the row changes when the bloc emits.
void SongCard::dislikeTap() {
    const apple::SongPtr song = shownSong();
    dislikeSongRow(deps_.songProvider, deps_.host, song);
}

} // namespace lirva::app::components::song
