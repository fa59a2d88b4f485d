/*
 * Builds and runs the player bar that opens the now-playing page. The constructor creates a narrow
 * and a wide widget tree once; bind() then chooses the bloc to follow, and render() copies its
 * state into the tree that lookFor() selects, or puts up a storefront notice instead. New bloc
 * states, registry changes, theme changes and resizes that alter the look all lead to render(),
 * with look_ holding the last choice. Taps do not touch the view: they send events to the active
 * bloc or call hooks in deps_, and the bar is redrawn when a new state arrives.
 */
#include "app/screens/now_playing/play_control.h"
#include "app/screens/now_playing/now_playing_divider.h"

#include "app/catalogue/song_access.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/base_icon_button.h"
#include "app/components/icon_buttons.h"
#include "app/components/images/music_image.h"
#include "app/components/leading_edge.h"
#include "app/components/lirva_icon.h"
#include "app/components/play_buttons/forward_button.h"
#include "app/components/play_buttons/play_button.h"
#include "app/components/play_buttons/play_button_source.h"
#include "app/components/slidable_wrapper.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_playback_deps.h"
#include "app/playback/play_store.h"
#include "app/screens/now_playing/apple_music_storefront_error.h"
#include "app/screens/now_playing/now_playing_rules.h"
#include "app/screens/now_playing/play_control_style.h"
#include "app/screens/now_playing/share_playback_button.h"
#include "app/screens/now_playing/song_slider_view.h"
#include "app/screens/now_playing/transport_buttons.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_roles_b.h"
#include "app/ui/widget_palette.h"
#include "utils/logger_di.h"
#include "utils/rating_type.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::now_playing {

namespace {

using components::Glyph;
using playback::CurrentPlayBloc;
using ui::theme::faded;

void playControlTint(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

// One line of text that elides to whatever width the layout gives it.
class PlayControlLine final : public QLabel {
public:
    explicit PlayControlLine(QWidget *parent) : QLabel(parent) {}
    // The whole text is kept beside the label's own, because text() returns the shortened form
    // once the line has been elided. The tooltip shows the whole text too.
    void setFullText(const QString &text) {
        full_ = text;
        setToolTip(text);
        elide();
    }
    [[nodiscard]] const QString &fullText() const { return full_; }

protected:
    // Each resize shortens full_ afresh and not the text on show, so a label that grows gets its
    // lost letters back.
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width()))); }
    QString full_;
};

QLabel *playControlLine(QWidget *parent, const QString &key, const QFont &font) {
    auto *label = new PlayControlLine(parent);
    label->setObjectName(key);
    // By default a QLabel guesses from the content whether it is rich text; a title that contains
    // markup characters has to appear as written.
    label->setTextFormat(Qt::PlainText);
    // A Latin title starts beside the artwork in a right-to-left window too.
    components::keepAtLeadingEdge(label);
    label->setFont(font);
    // Ignored takes the text's width out of the layout's reckoning. Otherwise a long title would
    // push the buttons aside, and a title once shortened would ask for no more than its shortened
    // width.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

void playControlElide(QLabel *label, const QString &text) {
    // The cast is unchecked, so only labels made by playControlLine may be passed here and to
    // playControlFullText.
    static_cast<PlayControlLine *>(label)->setFullText(text);
}

QString playControlFullText(QLabel *label) {
    return static_cast<PlayControlLine *>(label)->fullText();
}

components::BaseIconButton *playControlIcon(ui::UiContext ui, Glyph glyph, const QString &label,
                                            const QString &key, std::function<void()> action,
                                            int size, QWidget *parent) {
    // The glyph colour is read once, at construction. Icons made here therefore have to be
    // recoloured by render() after a theme change.
    return components::plainIconButton(ui, glyph, label, key, std::move(action), size, parent,
                                       ui.theme.theme().colors.onSurface);
}

apple::SongPtr playControlSong(const CurrentPlayBloc *bloc) {
    // A missing bloc, missing data and a missing model all come out as a null song, so the callers
    // need a single check.
    if (bloc == nullptr) {
        return nullptr;
    }
    const auto &data = bloc->state().data();
    return data && data->currentPlayModel ? data->currentPlayModel->currentSong() : nullptr;
}

// Songs are rated without waiting; a failure reaches the app's guard.
void playControlSpawn(QCoro::Task<void> task) {
    // The wrapper takes the task by value, which keeps it in the coroutine's own frame while it
    // runs. A QCoro task starts at once and goes on after its handle is dropped, so letting
    // `started` go out of scope does not cancel the work. The lambda captures nothing because a
    // capture would not outlive this call.
    auto run = [](QCoro::Task<void> inner) -> QCoro::Task<void> { co_await std::move(inner); };
    auto started = run(std::move(task));
    Q_UNUSED(started);
}

QCoro::Task<void> playControlUnfollow(QPointer<PlayControl> self,
                                      playback::CurrentPlayArtistRatings *artists,
                                      std::shared_ptr<CurrentPlayBloc> bloc, apple::SongPtr song) {
    // The bar may be destroyed during this wait, hence the QPointer that is tested afterwards. The
    // bloc and the song are held by the coroutine's own copies; `artists` is a plain pointer and
    // has to live until the request is done.
    co_await artists->setArtistRating(song, -1);
    if (!self) {
        co_return;
    }
    // Sent only once the rating call has finished, so the refresh does not run ahead of it. If the
    // call throws, this line is not reached and no refresh is asked for.
    bloc->add(std::make_shared<playback::RefreshArtistCurrentPlayEvent>(song->artistId()));
}

} // namespace

PlayControl::PlayControl(ui::UiContext ui, PlayControlDeps deps, QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(std::move(deps)), tap_(ui.scheduler) {
    setObjectName(QStringLiteral("play_control"));
    // paintEvent() fills the background itself, so the one from a style sheet is left off.
    setAttribute(Qt::WA_StyledBackground, false);
    // Both trees have to stand before bind() runs at the end, since it sets the source of play
    // buttons in each of them and then renders.
    setupNarrow();
    setupWide();
    // The registry is optional. With it, a change of the active device moves the bar to another
    // bloc through bind(); without it the bar stays with deps_.bloc.
    if (deps_.registry) {
        connect(deps_.registry.get(), &playback::CurrentPlayDeviceRegistry::changed, this,
                [this]() { bind(); });
    }
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { render(); });
    bind();
}

PlayControl::~PlayControl() = default;

std::shared_ptr<CurrentPlayBloc> PlayControl::activeBloc() const {
    // The registry's active bloc goes first and deps_.bloc is the fallback. Tap handlers call this
    // instead of reading bloc_, so an event goes to the device that is active at the moment of the
    // tap. The result is null when neither exists.
    if (deps_.registry) {
        if (auto active = deps_.registry->activeBloc()) {
            return active;
        }
    }
    return deps_.bloc;
}

void PlayControl::bind() {
    auto bloc = activeBloc();
    // The registry can announce a change that leaves the active bloc the same; then the listener
    // and the play source are kept and only the view is refreshed.
    if (bloc == bloc_) {
        render();
        return;
    }
    // The listener below is registered under this object. Replacing it destroys the context of the
    // previous bloc, so that what is bound to its lifetime ends before the new bloc is followed.
    blocContext_ = std::make_unique<QObject>();
    bloc_ = std::move(bloc);
    playSource_.reset();
    if (bloc_) {
        if (deps_.makePlaySource) {
            playSource_ = deps_.makePlaySource(*bloc_);
        }
        bloc_->listen(blocContext_.get(), [this](const playback::CurrentPlayState &) { render(); });
    }
    // The buttons get a plain pointer to what playSource_ owns, so all three must be given the new
    // one whenever it is replaced. Without a bloc or a factory they get null.
    for (auto *play : {narrowPlay_, widePlay_, compactPlay_}) {
        play->setSource(playSource_.get());
    }
    render();
}

// ---- narrow ----

void PlayControl::setupNarrow() {
    const auto &theme = ui_.theme.theme();
    const l10n::CustomLocalization texts;
    narrow_ = new QWidget(this);
    narrow_->setObjectName(QStringLiteral("play_control_narrow"));
    auto *column = ui::marginlessColumn(narrow_);
    column->addWidget(new NowPlayingDivider(ui_, false, PlayControlStyle::kDivider, narrow_));
    narrowRow_ = new QWidget;
    narrowRow_->setObjectName(QStringLiteral("play_control_song_row"));
    narrowRow_->setCursor(Qt::PointingHandCursor);
    // Mouse clicks on the row are read in eventFilter(), which tells a single click from a double
    // one.
    narrowRow_->installEventFilter(this);
    auto *row = new QHBoxLayout(narrowRow_);
    row->setContentsMargins(PlayControlStyle::kRowPadding, 0, PlayControlStyle::kGap, 0);
    row->setSpacing(PlayControlStyle::kRowPadding);
    // The song card's height at the current text scale gives the artwork's edge and, further down,
    // the height of the whole row. It is read once, when the bar is built.
    const int card =
        qRound(ui::theme::UiKitRolesB::songCardHeight(theme, ui::theme::UiKitRolesB::textScale()));
    narrowArt_ = new components::images::MusicImage(ui_.theme, narrowRow_);
    narrowArt_->setObjectName(QStringLiteral("play_control_artwork"));
    narrowArt_->setFixedSize(card, card);
    narrowArt_->setImageWidth(card);
    narrowArt_->setCornerRadius(PlayControlStyle::kArtworkRadius);
    narrowArt_->setLoader(deps_.imageLoader);
    row->addWidget(narrowArt_);
    // The title and artist are where a click opens now playing: the
    // keyboard stops there too, and Return or Space opens it as the click
    // does. The row keeps the mouse (a double click scrolls to the song).
    auto *song = new components::AppleInteractiveSurface(ui_, narrowRow_);
    narrowSong_ = song;
    song->setObjectName(QStringLiteral("play_control_song"));
    // Without this the surface would take the presses itself and the row's filter would not see
    // the double click.
    song->setAttribute(Qt::WA_TransparentForMouseEvents);
    song->setTooltipText(texts.openNowPlaying());
    song->setCornerRadius(PlayControlStyle::kArtworkRadius);
    song->setOnTap([this]() { openCurrent(false); });
    auto *lines = new QWidget;
    auto *text = ui::marginlessColumn(lines);
    text->addStretch(1);
    narrowTitle_ = playControlLine(lines, QStringLiteral("play_control_title"),
                                   PlayControlStyle::titleFont(theme));
    narrowArtist_ = playControlLine(lines, QStringLiteral("play_control_artist"),
                                    PlayControlStyle::lineFont(theme));
    text->addWidget(narrowTitle_);
    text->addWidget(narrowArtist_);
    text->addStretch(1);
    song->setChild(lines);
    // Clears the alignment of the surface's only item. A layout item without alignment fills its
    // cell, whereas an aligned one shrinks to its size hint, which would leave the eliding lines
    // too little width. It has to follow setChild(), which puts the item there.
    song->layout()->itemAt(0)->setAlignment({});
    row->addWidget(song, 1);
    // Created without a source; bind() supplies it, and again each time the bloc changes.
    narrowPlay_ = new components::play_buttons::PlayButton(
        ui_, nullptr,
        {.iconSize = PlayControlStyle::kNarrowPlayIcon,
         .size = PlayControlStyle::kNarrowPlaySize,
         .faceColor = theme.colors.primary,
         .key = QStringLiteral("play_control_play_button")},
        narrowRow_);
    // The narrow and loading rows: the small form, no pulse in the bar.
    row->addWidget(placeSharePlaybackButton(
        ui_, deps_.makeSharePlayback,
        {.dense = true, .key = QStringLiteral("persistent_share_playback")}, narrowRow_));
    row->addWidget(narrowPlay_);
    auto *next = new components::play_buttons::ForwardButton(
        ui_,
        [this]() {
            // The bloc is looked up at the press and not captured when the button is built,
            // because the active device may have changed since.
            if (auto bloc = activeBloc()) {
                bloc->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
            }
        },
        deps_.locale, PlayControlStyle::kNarrowNextGlyph, texts.nextTrack(), narrowRow_);
    next->button()->setObjectName(QStringLiteral("play_control_next_button"));
    row->addWidget(next);
    // Swiping reaches the same loveTap() and dislikeTap() as the wide row's buttons, so both bars
    // toggle ratings by the same rules. Following the artist is offered only here.
    components::SlidableHandlers handlers;
    handlers.like = [this]() { loveTap(); };
    handlers.dislike = [this]() { dislikeTap(); };
    handlers.follow = [this]() { followArtist(1); };
    handlers.unfollow = [this]() { followArtist(-1); };
    slidable_ = new components::SlidableWrapper(ui_, narrowRow_, handlers, narrow_);
    // Artwork plus one gap above and one below. sizeHint() reads this height back to size the
    // narrow bar, so it must be set to a fixed value.
    slidable_->setFixedHeight(card + 2 * PlayControlStyle::kGap);
    column->addWidget(slidable_);
    column->addWidget(new NowPlayingDivider(ui_, false, PlayControlStyle::kDivider, narrow_));
}

// ---- wide ----

void PlayControl::setupWide() {
    const auto &theme = ui_.theme.theme();
    const l10n::CustomLocalization texts;
    // The full and the compact row share this tree. Controls that differ in size or form exist
    // twice, and render() shows one of each pair, so moving between the rows builds nothing new.
    wide_ = new QWidget(this);
    wide_->setObjectName(QStringLiteral("play_control_wide"));
    auto *column = ui::marginlessColumn(wide_);
    // The slider runs along the top edge; the full row shows its times.
    wideSlider_ = new SongSliderView(
        ui_, deps_.slider, {.compact = true, .showTimes = false, .showRemaining = false}, wide_);
    wideSliderTimes_ = new SongSliderView(
        ui_, deps_.slider, {.compact = true, .showTimes = true, .showRemaining = false}, wide_);
    column->addWidget(wideSlider_);
    column->addWidget(wideSliderTimes_);
    auto *rowBox = new QWidget(wide_);
    auto *row = new QHBoxLayout(rowBox);
    // Kept because render() sets stretch factors by position: 0 is the song region, 2 the
    // transport, 4 the queue region, with the dividers at 1 and 3. An item inserted between them
    // shifts these numbers.
    wideRow_ = row;
    row->setContentsMargins(PlayControlStyle::kRowPadding, 0, PlayControlStyle::kRowPadding,
                            PlayControlStyle::kGap / 2);
    row->setSpacing(PlayControlStyle::kGap);
    column->addWidget(rowBox, 1);

    // The song block and its ratings.
    auto *songRegion = new QWidget(rowBox);
    auto *songRow = ui::marginlessRow(songRegion, PlayControlStyle::kGap);
    // One button: the keyboard stops on it and Return or Space opens now
    // playing as a click does.
    auto *songSurface = new components::AppleInteractiveSurface(ui_, songRegion);
    songBlock_ = songSurface;
    songBlock_->setObjectName(QStringLiteral("play_control_song_block"));
    songSurface->setTooltipText(texts.openNowPlaying());
    songSurface->setCornerRadius(PlayControlStyle::kArtworkRadius);
    songSurface->setOnTap([this]() { openCurrent(true); });
    auto *songContent = new QWidget;
    // Covers the children as well, so a click on the artwork or on a text line lands on the
    // surface around them.
    songContent->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *block = ui::marginlessRow(songContent, PlayControlStyle::kRowPadding);
    wideArt_ = new components::images::MusicImage(ui_.theme, songContent);
    wideArt_->setObjectName(QStringLiteral("play_control_wide_artwork"));
    wideArt_->setCornerRadius(PlayControlStyle::kArtworkRadius);
    wideArt_->setLoader(deps_.imageLoader);
    block->addWidget(wideArt_);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addStretch(1);
    wideTitle_ = playControlLine(songContent, QStringLiteral("play_control_wide_title"),
                                 PlayControlStyle::titleFont(theme));
    wideArtist_ = playControlLine(songContent, QStringLiteral("play_control_wide_artist"),
                                  PlayControlStyle::lineFont(theme));
    wideAlbum_ = playControlLine(songContent, QStringLiteral("play_control_wide_album"),
                                 PlayControlStyle::lineFont(theme));
    lines->addWidget(wideTitle_);
    lines->addWidget(wideArtist_);
    lines->addWidget(wideAlbum_);
    lines->addStretch(1);
    block->addLayout(lines, 1);
    songSurface->setChild(songContent);
    // As in the narrow row, the content has to fill the surface for its lines to get their width.
    songSurface->layout()->itemAt(0)->setAlignment({});
    songRow->addWidget(songBlock_, 1);
    ratingBox_ = new QWidget(songRegion);
    auto *ratings = ui::marginlessRow(ratingBox_);
    // These two labels are the product's own words in every language.
    love_ = playControlIcon(
        ui_, Glyph::favorite, QStringLiteral("Love"), QStringLiteral("play_control_love"),
        [this]() { loveTap(); }, PlayControlStyle::kRatingGlyph, ratingBox_);
    dislike_ = playControlIcon(
        ui_, Glyph::thumbDown, QStringLiteral("Dislike"), QStringLiteral("play_control_dislike"),
        [this]() { dislikeTap(); }, PlayControlStyle::kRatingGlyph, ratingBox_);
    for (auto *button : {love_, dislike_}) {
        button->setFixedSize(PlayControlStyle::kRatingButton, PlayControlStyle::kRatingButton);
        ratings->addWidget(button);
    }
    songRow->addWidget(ratingBox_);
    row->addWidget(songRegion, PlayControlStyle::kSongFlex);
    firstDivider_ = new NowPlayingDivider(ui_, true, PlayControlStyle::kDivider, rowBox);
    row->addWidget(firstDivider_);

    // The transport.
    auto *transport = new QWidget(rowBox);
    transport->setObjectName(QStringLiteral("play_control_transport"));
    // Previous, play and next show the direction of time, not of reading,
    // as on the now-playing page.
    transport->setLayoutDirection(Qt::LeftToRight);
    auto *controls = ui::marginlessRow(transport, PlayControlStyle::kGap / 2);
    repeat_ = new PlayModeButton(ui_, PlayModeButton::Mode::repeat, transport);
    previous_ = new PreviousButton(ui_, deps_.locale, PlayControlStyle::kFullPrevNextGlyph,
                                   std::nullopt, transport);
    compactPrevious_ = new PreviousButton(
        ui_, deps_.locale, PlayControlStyle::kCompactPrevNextGlyph, std::nullopt, transport);
    compactPrevious_->setObjectName(QStringLiteral("play_control_compact_previous"));
    widePlay_ = new components::play_buttons::PlayButton(
        ui_, nullptr,
        {.iconSize = PlayControlStyle::kFullPlayGlyph,
         .size = PlayControlStyle::kFullPlayDisc,
         .faceColor = theme.colors.primary,
         .key = QStringLiteral("play_control_wide_play_button")},
        transport);
    compactPlay_ = new components::play_buttons::PlayButton(
        ui_, nullptr,
        {.iconSize = PlayControlStyle::kCompactPlayGlyph,
         .size = PlayControlStyle::kCompactPlayDisc,
         .faceColor = theme.colors.primary,
         .key = QStringLiteral("play_control_compact_play_button")},
        transport);
    // Shared by the full and the compact next button; like the narrow one it asks for the active
    // bloc at each press.
    const auto forward = [this]() {
        if (auto bloc = activeBloc()) {
            bloc->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
        }
    };
    auto *next = new components::play_buttons::ForwardButton(ui_, forward, deps_.locale,
                                                             PlayControlStyle::kFullPrevNextGlyph,
                                                             texts.nextTrack(), transport);
    next->button()->setObjectName(QStringLiteral("play_control_wide_next_button"));
    wideNext_ = next;
    auto *compactNext = new components::play_buttons::ForwardButton(
        ui_, forward, deps_.locale, PlayControlStyle::kCompactPrevNextGlyph, texts.nextTrack(),
        transport);
    compactNext->button()->setObjectName(QStringLiteral("play_control_compact_next_button"));
    compactNext_ = compactNext;
    shuffle_ = new PlayModeButton(ui_, PlayModeButton::Mode::shuffle, transport);
    // The equal stretches at both ends centre the group. Hidden widgets take no room, so the full
    // row reads repeat, previous, play, next, shuffle and the compact row previous, play, next.
    controls->addStretch(1);
    for (QWidget *w :
         std::initializer_list<QWidget *>{repeat_, previous_, compactPrevious_, widePlay_,
                                          compactPlay_, next, compactNext, shuffle_}) {
        controls->addWidget(w, 0, Qt::AlignVCenter);
    }
    controls->addStretch(1);
    row->addWidget(transport, PlayControlStyle::kTransportFlex);
    secondDivider_ = new NowPlayingDivider(ui_, true, PlayControlStyle::kDivider, rowBox);
    row->addWidget(secondDivider_);

    // The queue and the full screen.
    auto *queueRegion = new QWidget(rowBox);
    auto *queue = ui::marginlessRow(queueRegion, PlayControlStyle::kGap);
    queue->addStretch(1);
    // A button like the icon that stands for it in the compact row: the
    // keyboard reaches it and a screen reader presses it.
    auto *upNext = new components::AppleInteractiveSurface(ui_, queueRegion);
    queueText_ = upNext;
    upNext->setObjectName(QStringLiteral("play_control_up_next"));
    upNext->setSemanticLabel(QStringLiteral("Up next"));
    upNext->setOnTap([this]() { openCurrent(true); });
    auto *queueContent = new QWidget;
    auto *queueRow = new QHBoxLayout(queueContent);
    queueRow->setContentsMargins(PlayControlStyle::kGap, 0, PlayControlStyle::kGap, 0);
    queueRow->setSpacing(PlayControlStyle::kGap / 2);
    queueGlyph_ = new components::LirvaIcon(Glyph::queueMusic, PlayControlStyle::kQueueGlyph,
                                            theme.colors.onSurface, queueContent);
    queueGlyph_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *queueLabel = playControlLine(queueContent, QStringLiteral("play_control_up_next_label"),
                                       PlayControlStyle::queueFont(theme));
    static_cast<PlayControlLine *>(queueLabel)->setFullText(QStringLiteral("Up next"));
    // playControlLine lets a label shrink to nothing. This fixed text should not be cut, so it
    // gets its full width as the minimum and a policy that respects its size hint again.
    queueLabel->setMinimumWidth(
        queueLabel->fontMetrics().horizontalAdvance(QStringLiteral("Up next")));
    queueLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    queueLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    queueRow->addWidget(queueGlyph_);
    queueRow->addWidget(queueLabel);
    upNext->setChild(queueContent);
    queue->addWidget(queueText_);
    // The full row names the session beside the icon; the compact row
    // shows the icon alone.
    wideShareLabelled_ = placeSharePlaybackButton(
        ui_, deps_.makeSharePlayback,
        {.showSessionLabel = true, .key = QStringLiteral("persistent_share_playback")},
        queueRegion);
    // Both forms carry the same object name, which works because render() shows only one of them
    // at a time.
    wideSharePlain_ =
        placeSharePlaybackButton(ui_, deps_.makeSharePlayback,
                                 {.key = QStringLiteral("persistent_share_playback")}, queueRegion);
    queue->addWidget(wideShareLabelled_);
    queue->addWidget(wideSharePlain_);
    // In the test environment this is an ordinary icon button that closes the route through the
    // optional hook. Otherwise the platform's picker is created, and render() keeps it hidden.
    if (deps_.testEnvironment) {
        components::IconButtonOptions options;
        options.key = QStringLiteral("play_control_air_play");
        options.showShadow = false;
        options.size = PlayControlStyle::kQueueGlyph;
        options.color = theme.colors.onSurface;
        options.action = [this]() {
            if (deps_.closeRoute) {
                deps_.closeRoute();
            }
        };
        airPlay_ = new components::BaseIconButton(ui_, Glyph::cellTower, texts.shareActiveSession(),
                                                  options, queueRegion);
    } else {
        airPlay_ = new components::AirplayIconButton(queueRegion);
    }
    queue->addWidget(airPlay_);
    queueIcon_ = playControlIcon(
        ui_, Glyph::queueMusic, QStringLiteral("Up next"), QStringLiteral("play_control_queue"),
        [this]() { openCurrent(true); }, PlayControlStyle::kQueueGlyph, queueRegion);
    queue->addWidget(queueIcon_);
    fullScreen_ = playControlIcon(
        ui_, Glyph::openInFull, texts.openNowPlaying(), QStringLiteral("play_control_full_screen"),
        [this]() { openCurrent(true); }, PlayControlStyle::kQueueGlyph, queueRegion);
    queue->addWidget(fullScreen_);
    row->addWidget(queueRegion, PlayControlStyle::kQueueFlex);
}

// ---- state to view ----

PlayControl::Look PlayControl::lookFor(const playback::CurrentPlayState &state) const {
    // Asked before the data is looked at, so a storefront error brings up the notice even when
    // there is no view model or the model hides the bar. Any other error falls through to the
    // usual looks. The function changes nothing, which lets resizeEvent() call it merely to
    // compare.
    if (deps_.accountStorefront && state.error()) {
        if (playback::AppleMusicStorefrontRecovery::fromError(state.error(),
                                                              deps_.accountStorefront())) {
            return Look::notice;
        }
    }
    const auto &vm = state.data();
    if (!vm || !vm->showControl()) {
        return Look::hidden;
    }
    const bool wide = window()->width() >= kWideFrom;
    // Loading has a look of its own only in the narrow bar; the wide rows keep their look and
    // render() reads the loading flag separately.
    if (!wide) {
        return state.isLoading() ? Look::narrowLoading : Look::narrow;
    }
    return width() >= kFullRowFrom ? Look::wideFull : Look::wideCompact;
}

QString PlayControl::shownTitle() const {
    // Returns the title before shortening. In the hidden and notice looks it reads the wide line,
    // which still holds whatever the last wide render put there.
    if (look_ == Look::narrow || look_ == Look::narrowLoading) {
        return playControlFullText(narrowTitle_);
    }
    return playControlFullText(wideTitle_);
}

void PlayControl::render() {
    const auto &theme = ui_.theme.theme();
    const l10n::CustomLocalization texts;
    CurrentPlayBloc *bloc = bloc_.get();
    Look look = Look::hidden;
    if (bloc != nullptr) {
        look = lookFor(bloc->state());
    }
    if (look == Look::notice) {
        // lookFor() reports only the look, so the diagnosis is worked out again here.
        // Dereferencing it relies on this call getting the same error and the same storefront as
        // the one a moment earlier.
        const auto diagnosis = playback::AppleMusicStorefrontRecovery::fromError(
            bloc->state().error(), deps_.accountStorefront());
        // The notice is rebuilt at each render in this look, so it follows the latest error; on
        // the first one the pointer is null and the delete does nothing.
        delete notice_;
        notice_ = new AppleMusicStorefrontNotice(
            ui_, *diagnosis, [this]() { openCurrent(window()->width() >= kWideFrom); }, this);
        // The notice belongs to no layout, so it is placed by hand here and again on each resize.
        notice_->setGeometry(rect());
        notice_->show();
    } else if (notice_ != nullptr) {
        delete notice_;
        notice_ = nullptr;
    }
    // Compared before look_ is overwritten; the end of the method needs the answer.
    const bool changed = look != look_;
    look_ = look;
    const bool narrow = look == Look::narrow || look == Look::narrowLoading;
    const bool wide = look == Look::wideFull || look == Look::wideCompact;
    narrow_->setVisible(narrow);
    wide_->setVisible(wide);
    // Points into the bloc's state and is meant for this one call, since the next state may
    // replace what it refers to.
    const playback::CurrentPlayViewModel *vm =
        bloc != nullptr && bloc->state().data() ? &*bloc->state().data() : nullptr;
    const bool loading = bloc != nullptr && bloc->state().isLoading();
    // While the state is loading the song counts as absent. The title then falls back to the
    // loading text, and artist, album and artwork are emptied instead of showing the previous
    // song. A song without a name gets the loading text too.
    const apple::SongPtr song = loading ? nullptr : playControlSong(bloc);
    const std::optional<apple::SongAttributes> attributes =
        song ? std::optional<apple::SongAttributes>(song->attributes) : std::nullopt;
    const QString title = attributes && attributes->name && !attributes->name->isEmpty()
                              ? *attributes->name
                              : texts.loading();
    // The line can hold the preview label even when the artist is empty, which is why the
    // visibility checks below test the composed line and not the artist.
    const QString artist = currentPlayArtistLine(
        vm, attributes ? attributes->artistName.value_or(QString()) : QString(),
        texts.previewPlaying());
    const QString album = attributes ? attributes->albumName.value_or(QString()) : QString();
    std::optional<apple::Artwork> artwork = attributes ? attributes->artwork : std::nullopt;
    if (narrow) {
        playControlTint(narrowTitle_, theme.colors.onSurface);
        playControlTint(narrowArtist_, theme.hint);
        playControlElide(narrowTitle_, title);
        playControlElide(narrowArtist_, artist);
        // The look is tested as well as the text, because a preview label alone would otherwise
        // show under the loading title.
        narrowArtist_->setVisible(look == Look::narrow && !artist.isEmpty());
        narrowSong_->setAccessibleName(look == Look::narrow ? title + QLatin1Char(' ') + artist
                                                            : title);
        narrowArt_->setArtwork(artwork);
        narrowArt_->setUrlTemplate(artwork ? artwork->url : std::nullopt);
        // The artwork is marked as loading also while the view model names a song that is still
        // being loaded, even if the state as a whole is not.
        narrowArt_->setLoadingFlag(look == Look::narrowLoading ||
                                   (vm != nullptr && vm->loadingSongCatalogId.has_value()));
    }
    if (wide) {
        const bool full = look == Look::wideFull;
        const int edge = full ? PlayControlStyle::kFullArtwork : PlayControlStyle::kCompactArtwork;
        // Set on every render, since the same artwork widget serves both rows and a resize can
        // switch between them.
        wideArt_->setFixedSize(edge, edge);
        wideArt_->setImageWidth(edge);
        wideArt_->setArtwork(artwork);
        wideArt_->setUrlTemplate(artwork ? artwork->url : std::nullopt);
        wideArt_->setLoadingFlag(loading ||
                                 (vm != nullptr && vm->loadingSongCatalogId.has_value()));
        playControlTint(wideTitle_, theme.colors.onSurface);
        playControlTint(wideArtist_, theme.colors.primary);
        playControlTint(wideAlbum_, theme.hint);
        playControlElide(wideTitle_, title);
        playControlElide(wideArtist_, artist);
        playControlElide(wideAlbum_, album);
        wideArtist_->setVisible(!artist.isEmpty());
        wideAlbum_->setVisible(full && !album.isEmpty());
        songBlock_->setAccessibleName(title + QLatin1Char(' ') + artist);
        wideSlider_->setVisible(!full);
        wideSliderTimes_->setVisible(full);
        ratingBox_->setVisible(full);
        firstDivider_->setVisible(full);
        secondDivider_->setVisible(full);
        repeat_->setVisible(full);
        shuffle_->setVisible(full);
        widePlay_->setVisible(full);
        compactPlay_->setVisible(!full);
        previous_->setVisible(full);
        compactPrevious_->setVisible(!full);
        wideNext_->setVisible(full);
        compactNext_->setVisible(!full);
        // The theme may have changed since the row was built.
        queueGlyph_->setColor(theme.colors.onSurface);
        queueIcon_->setGlyphColor(theme.colors.onSurface);
        fullScreen_->setGlyphColor(theme.colors.onSurface);
        queueText_->setVisible(full);
        // Only the factory's button has a labelled form to switch to.
        const bool labelled = full && deps_.makeSharePlayback;
        wideShareLabelled_->setVisible(labelled);
        wideSharePlain_->setVisible(!labelled);
        // The platform's picker draws nothing on this desktop: it takes no
        // room (nor the row's spacing) either.
        airPlay_->setVisible(full && deps_.testEnvironment);
        queueIcon_->setVisible(!full);
        fullScreen_->setVisible(full);
        // The compact row gives the song all the room the controls leave.
        wideRow_->setStretch(0, full ? PlayControlStyle::kSongFlex : 1);
        wideRow_->setStretch(2, full ? PlayControlStyle::kTransportFlex : 0);
        wideRow_->setStretch(4, full ? PlayControlStyle::kQueueFlex : 0);
        // 1 means liked and -1 disliked; a missing song or rating counts as 0, which leaves both
        // glyphs in the resting tone.
        const int rating = song ? static_cast<int>(song->rating().value_or(0)) : 0;
        const QColor resting = faded(theme.colors.onSurface, PlayControlStyle::kRestingOpacity);
        love_->setGlyphColor(rating == 1 ? theme.colors.primary : resting);
        dislike_->setGlyphColor(rating == -1 ? theme.colors.primary : resting);
        // No song also covers the loading state, so a rating cannot be given while the next song
        // is on its way.
        love_->setEnabled(song != nullptr);
        dislike_->setEnabled(song != nullptr);
        // What the colour says, said to assistive technology too.
        love_->setAccessibleChecked(rating == 1);
        dislike_->setAccessibleChecked(rating == -1);
        const TransportTarget target{bloc, vm};
        repeat_->render(target);
        shuffle_->render(target);
        previous_->render(target);
        compactPrevious_->render(target);
    }
    // A new look usually means a new height, which updateGeometry() reports to the parent's
    // layout. If the bar's size stays the same, Qt sends no resize, so the children are placed by
    // calling the handler directly. look_ is already up to date, so the handler finds the same
    // look and does not render again.
    if (changed) {
        updateGeometry();
        resizeEvent(nullptr);
    }
}

QSize PlayControl::sizeHint() const {
    // The width is handed back as it is, so the bar asks for no other; only the height depends on
    // the look. Hidden gives zero, which closes the gap the bar would leave, and the narrow bar
    // adds its two dividers to the row. render() calls updateGeometry() when the look changes so
    // that this is read again.
    switch (look_) {
    case Look::hidden:
        return {0, 0};
    case Look::notice:
        return {width(), notice_ != nullptr ? notice_->sizeHint().height() : 0};
    case Look::narrow:
    case Look::narrowLoading:
        return {width(), slidable_->height() + 2 * PlayControlStyle::kDivider};
    case Look::wideFull:
        return {width(), wideSliderTimes_->sizeHint().height() + PlayControlStyle::kFullRowHeight};
    case Look::wideCompact:
        return {width(), wideSlider_->sizeHint().height() + PlayControlStyle::kCompactRowHeight};
    }
    return {0, 0};
}

QSize PlayControl::minimumSizeHint() const {
    // Zero width lets the window become narrower than the bar's content, while the height is held
    // to the hint so that a layout cannot squash the row.
    return {0, sizeHint().height()};
}

void PlayControl::resizeEvent(QResizeEvent *event) {
    // Null when render() calls this itself; the base class may be given only a real event.
    if (event != nullptr) {
        QWidget::resizeEvent(event);
    }
    // Both trees get the full area, the hidden one included, so either is already in place when it
    // is shown.
    narrow_->setGeometry(rect());
    wide_->setGeometry(rect());
    if (notice_ != nullptr) {
        notice_->setGeometry(rect());
    }
    // The window's width picks the bar; the bar's own width the row.
    if (bloc_ && lookFor(bloc_->state()) != look_) {
        render();
    }
}

void PlayControl::paintEvent(QPaintEvent *) {
    // A hidden look leaves the area unpainted; otherwise the fill lies under the child widgets and
    // takes its colour from the theme at each paint.
    if (look_ == Look::hidden) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), ui_.theme.theme().colors.surfaceContainerLow);
}

bool PlayControl::eventFilter(QObject *watched, QEvent *event) {
    // Qt delivers a double click as press, release, double click, release. The first release
    // starts tap_; the double-click event stops it, sets doubleTapped_ and publishes the song; the
    // last release finds the flag, clears it and is swallowed. Without the flag that release would
    // start the timer again and open now playing after all.
    if (watched == narrowRow_) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            tap_.stop();
            // The double click's own release is no tap of its own.
            doubleTapped_ = true;
            publishSong();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && doubleTapped_) {
            doubleTapped_ = false;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // A second tap may follow: the row opens once it does not.
            tap_.startSingleShot(QApplication::doubleClickInterval(), this,
                                 [this]() { openCurrent(false); });
            // Consuming the release means a mouse click opens the page only after the system's
            // double-click interval, while Return or Space on the song surface opens it at once.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- actions ----

void PlayControl::openCurrent(bool wide) {
    auto bloc = activeBloc();
    // Only the narrow path uses the bloc, and only for its log line; the page opens without one as
    // well. An empty hook makes either path do nothing.
    if (!wide) {
        if (bloc) {
            bloc->logger().i(QStringLiteral("_openCurrent"), QStringLiteral("PlayControl"));
        }
        if (deps_.openNarrow) {
            deps_.openNarrow();
        }
        return;
    }
    if (deps_.openWide) {
        deps_.openWide();
    }
}

void PlayControl::publishSong() {
    if (deps_.playStore == nullptr) {
        return;
    }
    const auto song = playControlSong(activeBloc().get());
    // A missing song or key is published as no value and not skipped, so the store hears of every
    // double click.
    deps_.playStore->navigate(song ? song->isrcKey() : std::nullopt);
}

void PlayControl::loveTap() {
    auto bloc = activeBloc();
    const auto song = playControlSong(bloc.get());
    // Rating needs both the id and the key. The check also covers the bloc: without one the song
    // is null, so `bloc` can be used freely below.
    if (!song || !song->id || !song->isrcKey()) {
        return;
    }
    // A second tap on a liked song takes the rating back. From 0 or -1 the tap goes straight to
    // liked, so a disliked song needs one tap and not two.
    if (song->rating().value_or(0) == 1) {
        bloc->add(std::make_shared<playback::SetCurrentSongRatingCurrentPlayEvent>(
            utils::RatingType::unrated));
        if (deps_.songs != nullptr) {
            playControlSpawn(deps_.songs->deleteRatingAsync(*song->id, song->isrcKey()));
        }
        return;
    }
    // The bloc is told first and the store's request runs beside it, so the bar need not wait for
    // an answer. Without a store only the bloc learns of the rating.
    bloc->add(
        std::make_shared<playback::SetCurrentSongRatingCurrentPlayEvent>(utils::RatingType::like));
    if (deps_.songs != nullptr) {
        playControlSpawn(deps_.songs->setLikeAsync(*song->id, song->isrcKey()));
    }
}

void PlayControl::dislikeTap() {
    auto bloc = activeBloc();
    const auto song = playControlSong(bloc.get());
    if (!song || !song->id || !song->isrcKey()) {
        return;
    }
    // Mirrors loveTap(): a second tap removes the dislike through the bloc and the store.
    if (song->rating().value_or(0) == -1) {
        bloc->add(std::make_shared<playback::SetCurrentSongRatingCurrentPlayEvent>(
            utils::RatingType::unrated));
        if (deps_.songs != nullptr) {
            playControlSpawn(deps_.songs->deleteRatingAsync(*song->id, song->isrcKey()));
        }
        return;
    }
    // A new dislike goes to the bloc alone, as an event that carries the song. Unlike a like, it
    // makes no call to deps_.songs here.
    bloc->add(std::make_shared<playback::DislikeSongCurrentPlayEvent>(song, false));
}

void PlayControl::followArtist(int rating) {
    auto bloc = activeBloc();
    const auto song = playControlSong(bloc.get());
    if (!song || !song->artistId() || deps_.artists == nullptr) {
        return;
    }
    // Following is sent off without any follow-up. Unfollowing takes the coroutine, which asks the
    // bloc to refresh the artist once the rating call is done, provided the bar still exists.
    if (rating > 0) {
        playControlSpawn(deps_.artists->setArtistRating(song, 1));
        return;
    }
    playControlSpawn(playControlUnfollow(QPointer<PlayControl>(this), deps_.artists, bloc, song));
}

} // namespace lirva::app::screens::now_playing
