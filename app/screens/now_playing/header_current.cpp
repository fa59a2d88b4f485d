/*
 * Draws the now-playing header: a swipeable artwork card between rating buttons, the title and
 * artist, a position line, the shared-session pill and status row, and the transport controls.
 * HeaderCurrent builds its widgets once in its constructor, stacked in one column, and
 * HeaderCurrent::render then hands the view model and session down to them. Input goes the other
 * way: taps, swipes and buttons call the optional functions in HeaderActions, mostly tested for
 * presence at the moment of use. Size follows a separate path, where setLandscape, a resize or a
 * change in the status row's visibility leads to relayout, which sets the artwork's edge.
 */
#include "app/screens/now_playing/header_current.h"

#include "app/apple/song/song_attributes.h"
#include "app/components/base_icon_button.h"
#include "app/components/cards/marquee.h"
#include "app/components/glyph.h"
#include "app/components/header_progress.h"
#include "app/components/images/music_image.h"
#include "app/components/lirva_icon.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/components/play_buttons/forward_button.h"
#include "app/components/play_buttons/play_button.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/song_slider_bloc.h"
#include "app/screens/now_playing/now_playing_rules.h"
#include "app/screens/now_playing/now_playing_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextOption>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace lirva::app::screens::now_playing {

namespace {

using Style = NowPlayingStyle;
using components::Glyph;
using playback::ShareConnectionStatus;
using services::common::PlayerStateType;
using services::common::SharedPlaybackUiStatus;
using ui::theme::faded;
using ui::theme::UiKitColors;

void headerTint(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

// Cuts the seconds down to a whole number before formatting, so a clock moves on only once a
// second is complete: 59.9 is shown as 59 seconds, not as a full minute.
QString headerClock(double seconds) {
    return playback::songSliderClock(static_cast<qint64>(std::floor(seconds)));
}

} // namespace

// --- ArtworkCard ------------------------------------------------------------

// What lies over the picture: the clouds, the explicit badge, the cover.
class ArtworkCard::Decor final : public QWidget {
public:
    // The decor lies over the whole picture, so it lets mouse events through. Without this the
    // card below would get no presses, and neither taps nor swipes would work.
    Decor(ui::UiContext ui, QWidget *parent) : QWidget(parent), ui_(ui) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Keeps what paintEvent needs and asks for a repaint. A null song is allowed: then neither
    // clouds nor badge are drawn, and the cover still shows if `covered` is set.
    void set(apple::SongPtr song, bool covered) {
        song_ = std::move(song);
        covered_ = covered;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto &theme = ui_.theme.theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        if (song_ && song_->attributes) {
            const auto &attributes = *song_->attributes;
            const auto &artwork = attributes.artwork;
            // The artwork's own colours, else the scrim's colour and the
            // on-artwork tone. The cloud sets its own opacity.
            const QColor cloudBase =
                artwork && artwork->bgColor ? *artwork->bgColor : theme.artworkScrim;
            const QColor cloudText =
                artwork && artwork->textColor2 ? *artwork->textColor2 : theme.onArtwork;
            // Replaces the alpha of the base colour instead of multiplying it, so a cloud is
            // equally opaque whether its colour came from the artwork or from the theme.
            const auto cloudTone = [&cloudBase](double alpha) {
                QColor tone = cloudBase;
                tone.setAlphaF(static_cast<float>(alpha));
                return tone;
            };
            // Draws one text pill, centred across the picture and set in from its top or bottom
            // edge. The font goes to the painter first because the metrics below are read from it.
            const auto cloud = [&](const QString &text, bool top) {
                painter.setFont(Style::smallFont(theme));
                const QFontMetrics metrics(painter.font());
                // The widest text allowed, so that a pill at full width still keeps kCloudInset
                // free on both sides. With a 200 wide box, an inset of 8 and a padding of 10, for
                // illustration, the text gets 164 and the pill at most 184.
                const int maxText =
                    int(box.width()) - 2 * (Style::kCloudInset + Style::kCloudPadding);
                const QString shown = metrics.elidedText(text, Qt::ElideRight, maxText);
                const int w = metrics.horizontalAdvance(shown) + 2 * Style::kCloudPadding;
                const QRectF pill((box.width() - w) / 2,
                                  top ? Style::kCloudInset
                                      : box.height() - Style::kCloudInset - Style::kCloudHeight,
                                  w, Style::kCloudHeight);
                QLinearGradient gradient(pill.topLeft(), pill.bottomRight());
                gradient.setColorAt(0, cloudTone(0.8));
                gradient.setColorAt(1, cloudTone(0.3));
                painter.setPen(Qt::NoPen);
                painter.setBrush(gradient);
                // Half the height is the largest radius that makes sense for a pill. The limit
                // keeps the ends round when the style's radius is larger than that.
                const double radius = std::min<double>(Style::kCloudRadius, pill.height() / 2);
                painter.drawRoundedRect(pill, radius, radius);
                painter.setPen(cloudText);
                painter.drawText(pill, Qt::AlignCenter, shown);
            };
            if (attributes.albumName && !attributes.albumName->isEmpty()) {
                cloud(*attributes.albumName, true);
            }
            // The date as the interface language writes it.
            if (const std::optional<QString> released = attributes.releaseLocal();
                released && !released->isEmpty()) {
                cloud(*released, false);
            }
            if (song_->isExplicit()) {
                const QRectF badge(Style::kCloudInset, Style::kCloudInset, Style::kQueueGlyph,
                                   Style::kQueueGlyph);
                components::paintGlyph(painter, badge, Glyph::explicitMark, theme.onArtwork);
            }
        }
        // Painted last, so the cover dims the clouds and the badge along with the picture. It uses
        // the same corner radius as the image, otherwise its corners would stick out past the
        // rounded artwork.
        if (covered_) {
            QPainterPath path;
            path.addRoundedRect(box, Style::kArtworkRadius, Style::kArtworkRadius);
            painter.fillPath(path, Style::coverFill(theme));
        }
    }

private:
    ui::UiContext ui_;
    apple::SongPtr song_;
    bool covered_ = false;
};

// The order in which the children are made is their stacking order: picture, decor, spinner, then
// the station search panel on top. The first three let the mouse through to the card, while the
// search panel takes its own presses while it is shown.
ArtworkCard::ArtworkCard(ui::UiContext ui, HeaderActions &actions, QWidget *parent)
    : QWidget(parent), ui_(ui), actions_(actions), tap_(ui.scheduler) {
    setObjectName(QStringLiteral("current_play_artwork"));
    setCursor(Qt::PointingHandCursor);
    image_ = new components::images::MusicImage(ui_.theme, this);
    image_->setCornerRadius(Style::kArtworkRadius);
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    decor_ = new Decor(ui_, this);
    spinner_ = new components::onboarding::BusyIndicator(ui_, this);
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner_->hide();
    search_ = new StationSongSearchPanel(
        ui_,
        [this](bool play) {
            if (actions_.stationSearchPress) {
                actions_.stationSearchPress(play);
            }
        },
        this);
    search_->hide();
}

void ArtworkCard::setImageLoader(components::images::ImageLoader *loader) {
    image_->setLoader(loader);
}

// Makes the card a square of `edge` pixels. An unchanged edge returns at once, so the header can
// call this on each resize without laying out the children again. The edge must not be negative,
// since it also bounds the swipe in mouseMoveEvent; HeaderCurrent::relayout sees to that.
void ArtworkCard::setEdge(int edge) {
    if (edge == edge_) {
        return;
    }
    edge_ = edge;
    setFixedSize(edge, edge);
    image_->setImageWidth(edge);
    placeChildren();
}

// Shows the current song's artwork and decides what covers it. A null view model, a missing play
// model or a song without attributes is fine and clears the artwork. The old song must be compared
// before song_ is overwritten, or a half-finished swipe would carry over to the next song.
void ArtworkCard::render(const playback::CurrentPlayViewModel *viewModel, bool pendingCommand,
                         bool canPauseSearch) {
    const apple::SongPtr song = viewModel && viewModel->currentPlayModel
                                    ? viewModel->currentPlayModel->currentSong()
                                    : nullptr;
    if (song != song_) {
        // Each song starts unswiped.
        swipe_ = 0;
        dragging_ = false;
        placeChildren();
    }
    song_ = song;
    std::optional<apple::Artwork> artwork;
    if (song && song->attributes) {
        artwork = song->attributes->artwork;
    }
    image_->setArtwork(artwork);
    image_->setUrlTemplate(artwork ? artwork->url : std::nullopt);
    const bool searching = viewModel && viewModel->isSearchingStationSong();
    const bool loading = viewModel && (viewModel->loadingSongCatalogId.has_value() ||
                                       viewModel->resolvingNativeSongId.has_value());
    pending_ = pendingCommand;
    // Three states dim the picture: a command still pending, a station song search, and a song
    // being loaded or resolved. The spinner stands for the first and the last; during a search the
    // panel takes its place, so the two are not shown together.
    covered_ = pendingCommand || searching || loading;
    decor_->set(song, covered_);
    spinner_->setVisible(covered_ && !searching);
    // The object name tells which wait the spinner stands for. A pending command wins when a song
    // is loading at the same time.
    spinner_->setObjectName(pendingCommand ? QStringLiteral("shared_command_pending")
                                           : QStringLiteral("current_play_loading"));
    const l10n::CustomLocalization texts;
    spinner_->setAccessibleName(texts.loading());
    search_->setVisible(searching);
    if (searching) {
        search_->render(*viewModel, canPauseSearch);
    }
}

// Shifts the picture and all that lies on it by swipe_ as one piece, while the card itself stays
// put. With an edge of 200 and a swipe of 40 the children span 40 to 240, the card clips the part
// past 200, and the strip from 0 to 40 is left bare for paintEvent. The final update() repaints
// that strip.
void ArtworkCard::placeChildren() {
    const QRect box(swipe_, 0, edge_, edge_);
    image_->setGeometry(box);
    decor_->setGeometry(box);
    const QSize spin = spinner_->sizeHint();
    spinner_->setGeometry(QRect(box.center() - QPoint(spin.width() / 2, spin.height() / 2), spin));
    search_->setGeometry(box);
    update();
}

void ArtworkCard::resizeEvent(QResizeEvent *) {
    placeChildren();
}

void ArtworkCard::paintEvent(QPaintEvent *) {
    const auto &theme = ui_.theme.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (swipe_ == 0) {
        return;
    }
    // What a swipe reveals: a heart and "SONGS" on the left for a like, a
    // thumb down and the same word on the right for a dislike.
    const l10n::CustomLocalization texts;
    // The sign of swipe_ picks the side. At 40 the band is the strip from 0 to 40 in the brand
    // colour; at -40 on a 200 wide card it starts at 160, is 40 wide and has the error colour. The
    // band is thus just the part the shifted children have left uncovered.
    const bool right = swipe_ > 0;
    const QColor tone = right ? UiKitColors::of(theme.brightness).brand : theme.colors.error;
    const QRect band =
        right ? QRect(0, 0, swipe_, height()) : QRect(width() + swipe_, 0, -swipe_, height());
    painter.setFont(Style::smallFont(theme));
    painter.setPen(tone);
    // The glyph ends at the middle line of the band and the word starts there, so the pair stays
    // centred around it while the band grows with the swipe.
    const QRect glyphBox(band.center().x() - Style::kQueueGlyph / 2,
                         band.center().y() - Style::kQueueGlyph, Style::kQueueGlyph,
                         Style::kQueueGlyph);
    components::paintGlyph(painter, glyphBox, right ? Glyph::favorite : Glyph::thumbDown, tone);
    painter.drawText(QRect(band.left(), band.center().y(), band.width(), Style::kCloudHeight),
                     Qt::AlignCenter, texts.songs().toUpper());
}

// Only notes where the left button went down. Whether this becomes a tap or a swipe is settled
// later, by the distance moved before the release.
void ArtworkCard::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = true;
    dragging_ = false;
    pressAt_ = event->position().toPoint();
}

void ArtworkCard::mouseMoveEvent(QMouseEvent *event) {
    if (!pressed_) {
        return;
    }
    const int dx = event->position().toPoint().x() - pressAt_.x();
    // Small movements below the platform's drag distance still count as a tap. Once the distance
    // is reached, dragging_ stays set until the release even if the pointer moves back. Stopping
    // the timer drops an album opening still waiting from an earlier tap.
    if (!dragging_ && std::abs(dx) >= QApplication::startDragDistance()) {
        dragging_ = true;
        tap_.stop();
    }
    if (dragging_) {
        // The picture follows the pointer but moves by one edge length at most: on a 200 wide card
        // a movement of 260 is held at 200, and one of -260 at -200.
        swipe_ = std::clamp(dx, -edge_, edge_);
        placeChildren();
    }
}

void ArtworkCard::mouseReleaseEvent(QMouseEvent *event) {
    if (!pressed_ || event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = false;
    if (dragging_) {
        // The distance is saved before swipe_ is cleared, because the decision below needs it. The
        // card is put back before the action runs, so whatever the action sets off finds the card
        // at rest.
        const int travelled = swipe_;
        dragging_ = false;
        // The card never leaves: the action runs and it springs back.
        swipe_ = 0;
        placeChildren();
        // A swipe counts from a quarter of the edge: on a 200 wide card 50 pixels are enough and
        // 49 just spring back. To the right is a like, to the left a dislike.
        if (std::abs(travelled) >= edge_ / 4) {
            const auto &action = travelled > 0 ? actions_.like : actions_.dislike;
            if (action) {
                action();
            }
        }
        return;
    }
    if (doubleTapped_) {
        doubleTapped_ = false;
        return;
    }
    // Opening the album waits for the double-click interval, because the first release cannot tell
    // whether a second click will follow. mouseDoubleClickEvent stops this timer; without the
    // delay a double tap would open the album as well as rate the song.
    tap_.startSingleShot(QApplication::doubleClickInterval(), this, [this]() {
        if (actions_.openAlbum) {
            actions_.openAlbum();
        }
    });
}

void ArtworkCard::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Cancels the album opening that the first click of the pair has started, so that only the
    // like is carried out.
    tap_.stop();
    doubleTapped_ = true;
    if (actions_.like) {
        actions_.like();
    }
}

// --- SessionStatusRow -------------------------------------------------------

SessionStatusRow::SessionStatusRow(ui::UiContext ui, QWidget *parent) : QWidget(parent), ui_(ui) {
    setObjectName(QStringLiteral("shared_playback_session_status"));
    auto *row = new QHBoxLayout(this);
    // The left margin keeps room for the connection dot. The dot is not a widget but is painted in
    // paintEvent beside the connection label, so the layout knows nothing of it.
    row->setContentsMargins(Style::kStatusDot + Style::kHeaderGap, 0, 0, 0);
    row->setSpacing(Style::kHeaderGap / 2);
    row->setAlignment(Qt::AlignCenter);
    const auto &theme = ui_.theme.theme();
    connection_ = new QLabel(this);
    cloud_ = new components::LirvaIcon(Glyph::cloud, Style::kStatusGlyph, {}, this);
    sync_ = new QLabel(this);
    error_ = new components::LirvaIcon(Glyph::error, Style::kStatusGlyph, theme.colors.error, this);
    error_->setObjectName(QStringLiteral("shared_playback_error_details"));
    // Plain text stops QLabel from guessing the format, so characters that look like markup are
    // shown as they are.
    for (QLabel *label : {connection_, sync_}) {
        label->setFont(Style::smallFont(theme));
        label->setTextFormat(Qt::PlainText);
    }
    row->addWidget(connection_);
    row->addSpacing(Style::kHeaderGap);
    row->addWidget(cloud_);
    row->addWidget(sync_);
    row->addWidget(error_);
}

// Turns the session into two texts with a tone each: the connection, whose tone colours the dot,
// and the sync state, whose tone is shared by the cloud and its label. A pending command takes
// precedence over session.sync, so even an active session shows as waiting until the command is
// done.
void SessionStatusRow::render(const HeaderSession &session) {
    const auto &theme = ui_.theme.theme();
    const l10n::CustomLocalization texts;
    switch (session.connection) {
    case ShareConnectionStatus::disconnected:
        connection_->setText(texts.shareStatusDisconnected());
        dotColor_ = theme.hint;
        break;
    case ShareConnectionStatus::connecting:
        connection_->setText(texts.shareStatusConnecting());
        dotColor_ = theme.colors.primary;
        break;
    case ShareConnectionStatus::connected:
        connection_->setText(texts.shareStatusConnected());
        dotColor_ = theme.colors.tertiary;
        break;
    case ShareConnectionStatus::reconnecting:
        connection_->setText(texts.shareStatusReconnecting());
        dotColor_ = theme.colors.primary;
        break;
    case ShareConnectionStatus::error:
        connection_->setText(texts.shareStatusError());
        dotColor_ = theme.colors.error;
        break;
    }
    // The engine's view state: a session at rest waits for an update, an
    // active one is up to date, a host that went away is unavailable; a
    // command of this device's still waits, in the primary tone.
    if (session.pendingCommand) {
        sync_->setText(texts.shareStatusPublishIdle());
        syncColor_ = theme.colors.primary;
    } else {
        switch (session.sync) {
        case SharedPlaybackUiStatus::idle:
            sync_->setText(texts.shareStatusPublishIdle());
            syncColor_ = theme.hint;
            break;
        case SharedPlaybackUiStatus::active:
            sync_->setText(texts.shareStatusPublishOk());
            syncColor_ = theme.colors.tertiary;
            break;
        case SharedPlaybackUiStatus::hostUnavailable:
            sync_->setText(texts.shareUnavailable());
            syncColor_ = theme.colors.error;
            break;
        }
    }
    headerTint(connection_, theme.colors.onSurface);
    headerTint(sync_, syncColor_);
    cloud_->setColor(syncColor_);
    const QString details = errorDetails();
    // Collects the error texts, the connection's first and the sync's after it with a label in
    // front. Two errors give two lines in the tooltip, one gives a single line without a stray
    // line break, and none hides the icon.
    QStringList parts;
    if (!session.connectionError.isEmpty()) {
        parts << session.connectionError;
    }
    if (!session.syncError.isEmpty()) {
        parts << texts.shareSync() + QStringLiteral(": ") + session.syncError;
    }
    const QString joined = parts.join(u'\n');
    error_->setVisible(!joined.isEmpty());
    error_->setToolTip(joined);
    Q_UNUSED(details);
    // The dot is drawn by this widget and not by a child, so a new dotColor_ needs its own
    // repaint; changing the labels alone does not ensure one.
    update();
}

QString SessionStatusRow::connectionLabel() const {
    return connection_->text();
}

QString SessionStatusRow::syncLabel() const {
    return sync_->text();
}

// The tooltip is the one place where the joined error text is kept. It is empty when the last
// render found no error.
QString SessionStatusRow::errorDetails() const {
    return error_->toolTip();
}

void SessionStatusRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor_);
    const QRect label = connection_->geometry();
    // The dot stands on the leading side of the connection label, with half a header gap between
    // them. Taking the position from the label's geometry lets the dot follow when a longer text
    // or a new width moves the label.
    const int x = layoutDirection() == Qt::RightToLeft
                      ? label.right() + Style::kHeaderGap / 2
                      : label.left() - Style::kHeaderGap / 2 - Style::kStatusDot;
    painter.drawEllipse(
        QRect(x, label.center().y() - Style::kStatusDot / 2, Style::kStatusDot, Style::kStatusDot));
}

// --- SessionIndicator -------------------------------------------------------

SessionIndicator::SessionIndicator(ui::UiContext ui, QWidget *parent) : QWidget(parent), ui_(ui) {
    setObjectName(QStringLiteral("current_play_session_indicator"));
    setFixedHeight(Style::kPillHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Style::kCloudPadding, 0, Style::kCloudPadding, 0);
    row->setSpacing(Style::kHeaderGap / 2);
    glyph_ = new components::LirvaIcon(Glyph::headphones, Style::kStatusGlyph, {}, this);
    label_ = new QLabel(this);
    label_->setFont(Style::smallFont(ui_.theme.theme()));
    row->addWidget(glyph_);
    row->addWidget(label_);
}

// Picks glyph, text and ink by the seat in the session; a seat that is neither owner nor
// controller is shown as listening. owner_ is kept because paintEvent chooses the pill's fill from
// it, and fill and ink must come from the same pair of theme colours to stay readable.
void SessionIndicator::render(const HeaderSession &session) {
    const l10n::CustomLocalization texts;
    const auto &colors = ui_.theme.theme().colors;
    owner_ = session.role == playback::SessionSeat::owner;
    if (owner_) {
        glyph_->setGlyph(Glyph::cellTower);
        label_->setText(texts.shareHost());
    } else if (session.role == playback::SessionSeat::controller) {
        glyph_->setGlyph(Glyph::touchApp);
        label_->setText(texts.shareControl());
    } else {
        glyph_->setGlyph(Glyph::headphones);
        label_->setText(texts.shareListening());
    }
    const QColor ink = owner_ ? colors.onPrimaryContainer : colors.onSecondaryContainer;
    glyph_->setColor(ink);
    headerTint(label_, ink);
    update();
}

QString SessionIndicator::label() const {
    return label_->text();
}

void SessionIndicator::paintEvent(QPaintEvent *) {
    const auto &colors = ui_.theme.theme().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(owner_ ? colors.primaryContainer : colors.secondaryContainer);
    painter.drawRoundedRect(rect(), Style::kPillRadius, Style::kPillRadius);
}

// Where the header's position line stands: a minimal stand-in of the full
// slider with seeking. While the player plays it moves on once a second
// from the last sampled position, as the slider would.
class HeaderCurrent::PositionClock final : public QObject {
public:
    // Made a child of the line it drives, so the clock and its timer go away with the line and no
    // tick can reach a deleted one.
    PositionClock(ui::UiContext ui, components::HeaderProgress *line)
        : QObject(line), ui_(ui), line_(line), tick_(ui.scheduler) {}
    // Takes a fresh sample from the view model. Everything is reset first, so a null view model or
    // a song without a duration shows an empty line instead of the last song's values. The line is
    // redrawn at once, without waiting for the next tick.
    void render(const playback::CurrentPlayViewModel *viewModel) {
        sample_ = {};
        double duration = 0;
        if (viewModel != nullptr) {
            sample_.position = viewModel->playbackPosition.value_or(0);
            sample_.timestamp = viewModel->timestamp;
            sample_.clock = viewModel->remoteElapsedClock;
            sample_.playing = viewModel->playerStateType == PlayerStateType::play;
            const auto song =
                viewModel->currentPlayModel ? viewModel->currentPlayModel->currentSong() : nullptr;
            if (song && song->attributes && song->attributes->durationInMillis) {
                duration = *song->attributes->durationInMillis / 1000.0;
            }
        }
        duration_ = duration;
        refresh();
        if (sample_.playing) {
            // A running timer is left alone. Starting it anew on each render would keep pushing
            // the next tick back, and with frequent renders the line could stand still.
            if (!tick_.isActive()) {
                tick_.startPeriodic(1000, this, [this]() { refresh(); });
            }
        } else {
            tick_.stop();
        }
    }

private:
    struct Sample {
        double position = 0;
        std::optional<qint64> timestamp;
        std::shared_ptr<const playback::ElapsedClock> clock;
        bool playing = false;
    };

    // Works out the position from the sample each time instead of adding a second per tick, so
    // late or missed ticks leave no lasting error. A sample at 30 s taken 5000 ms ago gives 35 s;
    // with a duration of 200 s the progress is 0.175 and 165 s are left.
    void refresh() {
        double position = sample_.position;
        if (sample_.playing) {
            qint64 elapsed = 0;
            // The sample's own elapsed clock is preferred. The difference between the scheduler's
            // time and the timestamp is used only without such a clock, and with neither the
            // position stays as sampled.
            if (sample_.clock) {
                elapsed = sample_.clock->elapsedMs();
            } else if (sample_.timestamp) {
                elapsed = ui_.scheduler.nowMs() - *sample_.timestamp;
            }
            // A timestamp ahead of the scheduler's time gives a negative difference. It is
            // ignored, so the line does not run backwards behind the sampled position.
            if (elapsed > 0) {
                position += static_cast<double>(elapsed) / 1000.0;
            }
        }
        // Holds the line at the end of the song if no new sample has arrived by then. With an
        // unknown duration the position is not limited, and the progress below is 0 rather than a
        // division by zero.
        if (duration_ > 0) {
            position = std::min(position, duration_);
        }
        line_->setProgress(duration_ > 0 ? position / duration_ : 0.0, headerClock(position),
                           QStringLiteral("-") + headerClock(std::max(0.0, duration_ - position)));
    }

    ui::UiContext ui_;
    components::HeaderProgress *line_;
    utils::Timer tick_;
    Sample sample_;
    double duration_ = 0;
};

// --- HeaderCurrent ----------------------------------------------------------

HeaderCurrent::HeaderCurrent(ui::UiContext ui,
                             components::play_buttons::PlayButtonSource *playSource,
                             HeaderActions actions, bool wideControls, QWidget *parent)
    : QWidget(parent), ui_(ui), actions_(std::move(actions)), wideControls_(wideControls) {
    setObjectName(QStringLiteral("current_play_header"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    // The column gets a widget of its own, apart from the header, so that setLandscape can move it
    // as a whole into a scroll area and back. Widgets made with the header as parent become
    // children of content_ once column_ takes them, and so move along.
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("current_play_header_content"));
    outer_->addWidget(content_);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, Style::kHeaderGap, 0, Style::kHeaderGap);
    column_->setSpacing(Style::kHeaderGap);
    // Lying on its side with room to spare, the header sits in the middle.
    column_->addStretch(1);
    setupArtworkRow();
    setupTitle();
    // A slider supplied by the caller takes the place of the simple line. positionClock_ then
    // stays null, and render leaves the position to the slider.
    if (actions_.makeSlider) {
        position_ = actions_.makeSlider(this);
    } else {
        auto *line = new components::HeaderProgress(ui_, this);
        line->setObjectName(QStringLiteral("current_play_position"));
        line->setFixedHeight(Style::kHeaderGap * 3);
        line->setContentsMargins(Style::kTitleSideMargin, 0, Style::kTitleSideMargin, 0);
        positionClock_ = new PositionClock(ui_, line);
        position_ = line;
    }
    column_->addWidget(position_);
    indicator_ = new SessionIndicator(ui_, this);
    column_->addWidget(indicator_, 0, Qt::AlignHCenter);
    status_ = new SessionStatusRow(ui_, this);
    column_->addWidget(status_);
    setupControls(playSource);
    column_->addStretch(1);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { applyTheme(); });
    // The theme comes before the first render, and both need the widgets made above. The render
    // with a null view model creates the title, which setupTitle leaves out, and hides the parts
    // that need a song or a session.
    applyTheme();
    render(nullptr, {}, {});
}

HeaderCurrent::~HeaderCurrent() = default;

// Builds the row of dislike column, artwork and like column, with equal stretches outside to
// centre it. The two boxes have a fixed width, so the artwork does not shift when render hides the
// artist buttons for a song without an artist.
void HeaderCurrent::setupArtworkRow() {
    const l10n::CustomLocalization texts;
    artworkRow_ = new QWidget(this);
    auto *row = ui::marginlessRow(artworkRow_);
    auto *leading = new QVBoxLayout();
    auto *trailing = new QVBoxLayout();
    artistBlock_ = components::plainIconButton(
        ui_, Glyph::unfollowArtist, texts.dislikeArtistHeader(),
        QStringLiteral("current_artist_block"),
        [this]() {
            if (actions_.rateArtist) {
                actions_.rateArtist(-1);
            }
        },
        Style::kArtistGlyph, artworkRow_);
    // The song's own rating buttons breathe beside the artwork.
    songDislike_ =
        new RatingPulseButton(ui_, RatingPulseButton::Kind::dislike, actions_.songs, artworkRow_);
    songDislike_->setObjectName(QStringLiteral("current_song_dislike"));
    songDislike_->setFeedback(actions_.feedback);
    artistFavorite_ = components::plainIconButton(
        ui_, Glyph::followArtist, texts.likedArtistHeader(),
        QStringLiteral("current_artist_favorite"),
        [this]() {
            if (actions_.rateArtist) {
                actions_.rateArtist(1);
            }
        },
        Style::kArtistGlyph, artworkRow_);
    songLike_ =
        new RatingPulseButton(ui_, RatingPulseButton::Kind::like, actions_.songs, artworkRow_);
    songLike_->setObjectName(QStringLiteral("current_song_like"));
    songLike_->setFeedback(actions_.feedback);
    songLike_->setRateArtist([this](int rating) {
        if (actions_.rateArtist) {
            actions_.rateArtist(rating);
        }
    });
    leading->addStretch(1);
    leading->addWidget(artistBlock_, 0, Qt::AlignHCenter);
    leading->addWidget(songDislike_, 0, Qt::AlignHCenter);
    leading->addStretch(1);
    trailing->addStretch(1);
    trailing->addWidget(artistFavorite_, 0, Qt::AlignHCenter);
    trailing->addWidget(songLike_, 0, Qt::AlignHCenter);
    trailing->addStretch(1);
    auto *leadingBox = new QWidget(artworkRow_);
    leadingBox->setFixedWidth(Style::kSideColumn);
    leadingBox->setLayout(leading);
    leading->setContentsMargins(0, 0, 0, 0);
    auto *trailingBox = new QWidget(artworkRow_);
    trailingBox->setFixedWidth(Style::kSideColumn);
    trailingBox->setLayout(trailing);
    trailing->setContentsMargins(0, 0, 0, 0);
    artwork_ = new ArtworkCard(ui_, actions_, artworkRow_);
    row->addStretch(1);
    row->addWidget(leadingBox);
    row->addWidget(artwork_);
    row->addWidget(trailingBox);
    row->addStretch(1);
    column_->addWidget(artworkRow_);
}

void HeaderCurrent::setupTitle() {
    titleBlock_ = new QWidget(this);
    titleBlock_->setObjectName(QStringLiteral("current_play_title_block"));
    titleBlock_->setCursor(Qt::PointingHandCursor);
    // The title block is a plain QWidget, so its clicks are caught through eventFilter instead of
    // a subclass.
    titleBlock_->installEventFilter(this);
    titleColumn_ = new QVBoxLayout(titleBlock_);
    titleColumn_->setContentsMargins(Style::kTitleSideMargin, 0, Style::kTitleSideMargin, 0);
    titleColumn_->setSpacing(Style::kHeaderGap / 3);
    artist_ = new QLabel(titleBlock_);
    artist_->setObjectName(QStringLiteral("current_play_artist"));
    artist_->setAlignment(Qt::AlignCenter);
    artist_->setTextFormat(Qt::PlainText);
    // The artist's name has no say in the width. With the usual policy a long name would raise the
    // minimum width of the column and with it that of the whole header.
    artist_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleColumn_->addWidget(artist_);
    column_->addWidget(titleBlock_);
}

void HeaderCurrent::setupControls(components::play_buttons::PlayButtonSource *playSource) {
    const l10n::CustomLocalization texts;
    const auto previous = [this]() {
        if (actions_.previous) {
            actions_.previous();
        }
    };
    const auto next = [this]() {
        if (actions_.next) {
            actions_.next();
        }
    };
    // Shuffle and repeat are made before the branch because both layouts use them. Each layout
    // then moves them to its own row: the wide one beside the transport buttons, the narrow one to
    // a second row below.
    shuffle_ = components::plainIconButton(
        ui_, Glyph::shuffle, texts.shuffle(), QStringLiteral("shuffle"),
        [this]() {
            if (actions_.shuffle) {
                actions_.shuffle();
            }
        },
        Style::kArtistGlyph, this);
    repeat_ = components::plainIconButton(
        ui_, Glyph::repeat, texts.repeat(), QStringLiteral("repeat"),
        [this]() {
            if (actions_.repeat) {
                actions_.repeat();
            }
        },
        Style::kArtistGlyph, this);
    const auto &colors = ui_.theme.theme().colors;
    if (wideControls_) {
        transport_ = new QWidget(this);
        transport_->setObjectName(QStringLiteral("current_play_wide_controls"));
        transport_->setFixedWidth(Style::kWideControlsWidth);
        // Previous, play and next show the direction of time, not of reading.
        transport_->setLayoutDirection(Qt::LeftToRight);
        auto *row = ui::marginlessRow(transport_);
        auto *prev =
            components::plainIconButton(ui_, Glyph::skipPrevious, texts.previousTrack(),
                                        QStringLiteral("current_play_wide_previous_button"),
                                        previous, Style::kWidePrevNext, transport_);
        auto *play = new components::play_buttons::PlayButton(
            ui_, playSource,
            {.iconSize = Style::kWidePlayIcon,
             .size = Style::kWidePlaySize,
             .faceColor = colors.primary,
             .key = QStringLiteral("current_play_wide_play_button")},
            transport_);
        auto *forward = new components::play_buttons::ForwardButton(
            ui_, next, std::nullopt, Style::kWidePrevNext, texts.nextTrack(), transport_);
        forward->button()->setObjectName(QStringLiteral("current_play_wide_next_button"));
        shuffle_->setParent(transport_);
        repeat_->setParent(transport_);
        // Equal stretch gives the five controls slots of the same width within the fixed total, so
        // play stays in the middle although the buttons differ in size.
        for (QWidget *slot :
             std::initializer_list<QWidget *>{shuffle_, prev, play, forward, repeat_}) {
            row->addWidget(slot, 1, Qt::AlignCenter);
        }
        column_->addWidget(transport_, 0, Qt::AlignHCenter);
        if (actions_.makeVolume) {
            column_->addWidget(actions_.makeVolume(this));
        }
        // The wide layout ends here without modes_ and infinite_. Both stay null, which is why
        // relayout and render test them before use.
        return;
    }
    transport_ = new QWidget(this);
    transport_->setObjectName(QStringLiteral("current_play_transport_controls"));
    // Previous, play and next show the direction of time, not of reading.
    transport_->setLayoutDirection(Qt::LeftToRight);
    auto *row = ui::marginlessRow(transport_, Style::kTransportGapPortrait);
    row->setAlignment(Qt::AlignCenter);
    auto *prev = components::plainIconButton(ui_, Glyph::skipPrevious, texts.previousTrack(),
                                             QStringLiteral("current_play_previous_button"),
                                             previous, Style::kPrevNextPortrait, transport_);
    auto *play = new components::play_buttons::PlayButton(
        ui_, playSource,
        {.iconSize = Style::kPlayIconSmall,
         .size = Style::kPlaySizeSmall,
         .faceColor = colors.primary,
         .key = QStringLiteral("current_play_play_button")},
        transport_);
    auto *forward = new components::play_buttons::ForwardButton(
        ui_, next, std::nullopt, Style::kPrevNextPortrait, texts.nextTrack(), transport_);
    forward->button()->setObjectName(QStringLiteral("current_play_next_button"));
    row->addWidget(prev);
    row->addWidget(play);
    row->addWidget(forward);
    column_->addWidget(transport_, 0, Qt::AlignHCenter);
    modes_ = new QWidget(this);
    modes_->setObjectName(QStringLiteral("current_play_playback_modes"));
    auto *modes = ui::marginlessRow(modes_, Style::kModesGapPortrait);
    shuffle_->setParent(modes_);
    repeat_->setParent(modes_);
    infinite_ = new InfinitePlaybackButton(
        ui_, false,
        [this]() {
            if (actions_.toggleInfinite) {
                actions_.toggleInfinite();
            }
        },
        modes_);
    modes->addWidget(shuffle_);
    modes->addWidget(repeat_);
    modes->addWidget(infinite_);
    column_->addWidget(modes_, 0, Qt::AlignHCenter);
    if (actions_.makeVolume) {
        column_->addWidget(actions_.makeVolume(this));
    }
}

void HeaderCurrent::setImageLoader(components::images::ImageLoader *loader) {
    artwork_->setImageLoader(loader);
}

// Switches the orientation and, separately, the height limit. The limit alone decides whether the
// column sits in a scroll area; without one the header grows freely again. Repeating the same
// values does nothing, so a caller may pass them on each layout pass.
void HeaderCurrent::setLandscape(bool landscape, std::optional<int> boundedHeight) {
    if (landscape == landscape_ && boundedHeight == boundedHeight_) {
        return;
    }
    landscape_ = landscape;
    boundedHeight_ = boundedHeight;
    if (boundedHeight) {
        // Lying on its side the header is as high as it is given; its column
        // is centred in it and scrolls when it needs more.
        setFixedHeight(std::max(0, *boundedHeight));
        if (scroll_ == nullptr) {
            scroll_ = new QScrollArea(this);
            scroll_->setObjectName(QStringLiteral("current_play_header_scroll"));
            ui::scrollVerticallyOnly(*scroll_);
            scroll_->viewport()->setAutoFillBackground(false);
            scroll_->setAutoFillBackground(false);
            ui::OverlayScrollBar::install(ui_.theme, scroll_);
            // The column leaves the outer layout before the scroll area takes it over, so that
            // only one of them manages its geometry. The background is switched off after
            // setWidget, because QScrollArea::setWidget turns it on.
            outer_->removeWidget(content_);
            scroll_->setWidget(content_);
            content_->setAutoFillBackground(false);
            outer_->addWidget(scroll_);
        }
    } else {
        // Takes back both limits, since setFixedHeight had set the minimum and the maximum.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        if (scroll_ != nullptr) {
            // The content must be taken out before the scroll area is deleted, or it would be
            // deleted with it along with every control in it. Changing the parent hides a widget,
            // hence the explicit show().
            scroll_->takeWidget();
            content_->setParent(this);
            outer_->addWidget(content_);
            content_->show();
            delete scroll_;
            scroll_ = nullptr;
        }
    }
    relayout();
}

// Falls back to the window's width while the header has none of its own, and to 0 without either.
// A width of 0 is harmless in relayout, where the artwork's edge then ends up as 0.
int HeaderCurrent::offeredWidth() const {
    // The kit's scroll bar floats over the column: the header's width is the column's.
    return width() > 0 ? width() : (window() != nullptr ? window()->width() : 0);
}

// Sets the artwork's edge from the width, the height limit and whether the status row takes up
// room. For illustration, a width of 300 with side columns of 50 leaves 200 at most, even if the
// rule asks for 240. The lower bound of 0 covers a width smaller than the two columns.
void HeaderCurrent::relayout() {
    const int w = offeredWidth();
    const int edge = currentPlayArtworkEdge(w, landscape_ ? boundedHeight_ : std::nullopt,
                                            landscape_, session_.showStatus());
    // The rating columns stand beside the artwork; it never pushes them out.
    edge_ = std::max(0, std::min(edge, w - 2 * Style::kSideColumn));
    artwork_->setEdge(edge_);
    artworkRow_->setFixedHeight(edge_);
    const int prevNext = landscape_ ? Style::kPrevNextLandscape : Style::kPrevNextPortrait;
    Q_UNUSED(prevNext);
    // Only the narrow layout has gaps that depend on the orientation; the wide one has no modes
    // row and keeps its spacing.
    if (modes_ != nullptr) {
        modes_->layout()->setSpacing(landscape_ ? Style::kModesGapLandscape
                                                : Style::kModesGapPortrait);
        transport_->layout()->setSpacing(landscape_ ? Style::kTransportGapLandscape
                                                    : Style::kTransportGapPortrait);
    }
}

void HeaderCurrent::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

bool HeaderCurrent::eventFilter(QObject *watched, QEvent *event) {
    // The title block: a tap opens the artist, a double tap rates the artist.
    if (watched == titleBlock_ && event->type() == QEvent::MouseButtonRelease) {
        // The cast is valid only because the event type was checked first. Returning true ends the
        // event here; another button, or no openArtist, leaves it to the usual handling.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && actions_.openArtist) {
            actions_.openArtist();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString HeaderCurrent::songTitle() const {
    return shownTitle_;
}

// Brings the whole header in line with one state. A null view model is allowed and stands for
// nothing playing: the title reads as loading, the artist buttons hide and the modes fall back to
// off.
void HeaderCurrent::render(const playback::CurrentPlayViewModel *viewModel,
                           const HeaderSession &session, const QueueContext &context) {
    // Compared before session_ is replaced, since the old value is gone afterwards. The status row
    // takes height from the artwork, so its coming or going calls for a new layout at the end.
    const bool statusChanged = session.showStatus() != session_.showStatus();
    session_ = session;
    const auto &theme = ui_.theme.theme();
    const l10n::CustomLocalization texts;
    const playback::CurrentPlayViewModel *vm = viewModel;
    const apple::SongPtr song =
        vm && vm->currentPlayModel ? vm->currentPlayModel->currentSong() : nullptr;
    const bool searching = vm && vm->isSearchingStationSong();
    artwork_->render(vm, session.pendingCommand, context.canPauseSearch);

    // Title: the song's name, or "Loading..." until one is known.
    QString name = texts.loading();
    if (song && song->attributes && song->attributes->name && !song->attributes->name->isEmpty()) {
        name = *song->attributes->name;
    }
    // A new title widget is made only when the name changes or none exists yet. Renders for other
    // reasons, such as a new rating, keep the one on screen. The first one is inserted at index 0
    // to stand above the artist.
    if (name != shownTitle_ || title_ == nullptr) {
        shownTitle_ = name;
        auto *next = new components::cards::MarqueeTestable(name, Style::songFont(theme),
                                                            theme.colors.onSurface, titleBlock_);
        next->setObjectName(QStringLiteral("current_play_song_title"));
        if (title_ != nullptr) {
            // The layout hands back the old widget's item: ours to delete.
            delete titleColumn_->replaceWidget(title_, next);
            delete title_;
        } else {
            titleColumn_->insertWidget(0, next, 0, Qt::AlignHCenter);
        }
        title_ = next;
    }
    artist_->setText(currentPlayArtistLine(
        vm, song && song->attributes ? song->attributes->artistName.value_or(QString()) : QString(),
        texts.previewPlaying()));
    // During a station song search the title and the position make way, as there is no settled
    // song for them to describe.
    titleBlock_->setVisible(!searching);
    if (positionClock_ != nullptr) {
        positionClock_->render(vm);
    }
    position_->setVisible(!searching);

    // Ratings beside the artwork.
    const bool hasArtist = song && song->artistId() && !song->artistId()->isEmpty();
    artistBlock_->setVisible(hasArtist);
    artistFavorite_->setVisible(hasArtist);
    // The rating is asked for only when there is an artist; otherwise it counts as 0. A rating of
    // 1 lights the favourite button, -1 the block button, and any other value leaves both faded.
    const int artistRating = hasArtist && actions_.artistRating ? actions_.artistRating() : 0;
    const auto &kit = UiKitColors::of(theme.brightness);
    artistFavorite_->setGlyphColor(artistRating == 1 ? kit.brand
                                                     : faded(theme.colors.onSurface, 0.5));
    artistBlock_->setGlyphColor(artistRating == -1 ? theme.colors.onSurface
                                                   : faded(theme.colors.onSurface, 0.5));
    // Without a current song the rating buttons get a null view model, even if a view model
    // exists, so they have no song to refer to.
    const TransportTarget ratingTarget{actions_.bloc, song ? vm : nullptr};
    songLike_->render(ratingTarget);
    songDislike_->render(ratingTarget);

    // The shared session.
    indicator_->setVisible(session.publicLink && !landscape_);
    if (session.publicLink) {
        indicator_->render(session);
    }
    status_->setVisible(session.showStatus());
    if (session.showStatus()) {
        status_->render(session);
    }

    // Modes.
    const bool shuffleOn = vm && vm->shuffleState == services::common::ShuffleState::shuffle;
    shuffle_->setGlyphColor(shuffleOn ? theme.colors.primary : theme.colors.onSurfaceVariant);
    // A repeat state that is not known is treated as off, the same as having no view model.
    const auto repeatState = vm ? vm->repeatState.value_or(services::common::RepeatState::none)
                                : services::common::RepeatState::none;
    repeat_->setGlyphColor(repeatState == services::common::RepeatState::none
                               ? theme.colors.onSurfaceVariant
                               : theme.colors.primary);
    // Read as toggles, as the mini player's are: a screen reader says whether
    // each mode is on, not only the colour does.
    shuffle_->setAccessibleChecked(vm ? std::optional<bool>(shuffleOn) : std::nullopt);
    repeat_->setAccessibleChecked(
        vm ? std::optional<bool>(repeatState != services::common::RepeatState::none)
           : std::nullopt);
    if (infinite_ != nullptr) {
        infinite_->render(viewModel, context);
    }
    // Runs last, when session_ already holds the new session that relayout reads to size the
    // artwork.
    if (statusChanged) {
        relayout();
    }
}

// Sets the artist's font and tone directly, while the other colours here are read from the theme
// on each render. The title gets its font and colour when it is constructed, so the remembered
// name is cleared: the next render then sees a different name and builds the title anew.
void HeaderCurrent::applyTheme() {
    const auto &theme = ui_.theme.theme();
    artist_->setFont(Style::secondaryFont(theme));
    headerTint(artist_, theme.colors.onSurfaceVariant);
    if (title_ != nullptr) {
        shownTitle_.clear();
    }
}

} // namespace lirva::app::screens::now_playing
