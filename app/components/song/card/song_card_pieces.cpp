/*
 * Builds the parts of a song row: artwork with its overlays, the filter mark, the rating mark, and
 * the body that lines them up with the texts. SongBody takes the song's rating once and hands it
 * to the artwork border and the favourite icon, so a new rating needs a new body. The playing mark
 * and the filter icon instead listen to the host's signals and refresh themselves within the same
 * body. Clicks on the rating mark go to the shared row functions, which get the song provider and
 * the host.
 */
#include "app/components/song/card/song_card_pieces.h"

#include "app/catalogue/song_access.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/cards/card_wrapper.h"
#include "app/components/cards/resource_lines.h"
#include "app/components/cards/song_lines.h"
#include "app/components/images/music_image.h"
#include "app/components/lirva_icon.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/components/song/card/song_card_host.h"
#include "app/components/song/card/song_filter_mark.h"
#include "app/components/song/card/song_row_actions.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_roles_b.h"
#include "app/ui/theme/ui_kit_styles_c.h"
#include "app/ui/ui_assets.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

namespace lirva::app::components::song {

namespace kit = ui::theme::kit;
using services::common::PlayerStateType;
using ui::theme::UiKitRolesB;

namespace {

// The row height for the theme and text scale, cut to whole pixels: 56.8 gives 56.
int songPiecesEdge(const ui::theme::CustomTheme &theme) {
    return static_cast<int>(UiKitRolesB::songCardHeight(theme.theme(), UiKitRolesB::textScale()));
}

// The rating border drawn over the artwork and its marks.
class SongPiecesRatingBorder final : public QWidget {
public:
    SongPiecesRatingBorder(QColor color, QWidget *parent) : QWidget(parent), color_(color) {
        setObjectName(QStringLiteral("song_artwork_rating_border"));
        // The border covers the whole artwork, so without this it would take the mouse events
        // meant for the row below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    [[nodiscard]] const QColor &color() const { return color_; }

protected:
    void paintEvent(QPaintEvent *) override {
        // songRatingColor() answers transparent for an unrated song, and then there is nothing to
        // draw.
        if (color_.alpha() == 0) {
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen paints half its width on each side of the path. Moving the path in by half and
        // shrinking the radius by the same keeps the stroke inside the widget and its outer corner
        // on the artwork's radius: a width of 2 moves both by 1.
        const double w = kit::songMark.ratingBorder;
        p.setPen(QPen(color_, w));
        p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2),
                          kit::songMark.radius - w / 2, kit::songMark.radius - w / 2);
    }

private:
    QColor color_;
};

// The trailing slot of a song row with `mark` centred in it.
QWidget *songPiecesSlot(QWidget *mark, QWidget *parent) {
    auto *slot = new QWidget(parent);
    slot->setFixedSize(kit::songMark.slotWidth, kit::songMark.slotHeight);
    auto *row = ui::marginlessRow(slot);
    // Marks may be made without a parent; from here the slot owns them, and the slot belongs to
    // `parent`.
    mark->setParent(slot);
    row->addWidget(mark, 0, Qt::AlignCenter);
    return slot;
}

// The small beating heart, in its slot: the slot keeps the loading gap
// after it.
QWidget *songPiecesLoadingHeart(const ui::theme::CustomTheme &theme, QWidget *parent) {
    auto *heart = new skeletons::LoadingHeart(kit::songMark.mark, theme.theme().hint);
    heart->setObjectName(QStringLiteral("song_loading_heart"));
    heart->setFixedSize(kit::songMark.mark, kit::songMark.mark);
    return songPiecesSlot(heart, parent);
}

} // namespace

// Values other than 1 and -1, including the loading value 100 and no rating at all, give no
// border.
QColor songRatingColor(std::optional<qint64> rating, const ui::theme::CustomTheme &theme) {
    if (rating == -1) {
        return theme.colors().secondary;
    }
    if (rating == 1) {
        return ui::theme::UiKitColors::of(theme.brightness()).brand;
    }
    return Qt::transparent;
}

// Keeps no copy of the play state: the host's signal only asks for a repaint, and paintEvent()
// reads the state afresh through shownAsset().
StateOfSongWidget::StateOfSongWidget(const ui::theme::CustomTheme &theme, SongCardHost &host,
                                     apple::SongPtr song, int edge, QWidget *parent)
    : QWidget(parent), theme_(theme), host_(host), song_(std::move(song)), edge_(edge) {
    setObjectName(QStringLiteral("song_playing_mark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&host_, &SongCardHost::currentPlayChanged, this, [this] { update(); });
}

// Equal ids settle it at once. Different or absent ids do not rule a match out, since the same
// recording can appear under another id with the same ISRC key.
bool StateOfSongWidget::isCurrent(const apple::Song &song, const apple::Song &current) {
    if (song.id && current.id && *song.id == *current.id) {
        return true;
    }
    const std::optional<QString> key = song.isrcKey();
    // Two empty optionals compare equal, so without has_value() two songs that both lack a key
    // would count as the same one.
    return key.has_value() && key == current.isrcKey();
}

std::optional<QString> StateOfSongWidget::shownAsset() const {
    if (!song_ || !host_.hasCurrentPlay()) {
        return std::nullopt;
    }
    const apple::SongPtr current = host_.currentSong();
    if (!current || !isCurrent(*song_, *current)) {
        return std::nullopt;
    }
    // A stopped or idle player shows no mark, even on the current song's row.
    switch (host_.playerState()) {
    case PlayerStateType::play:
        return QString::fromLatin1(ui::UiAssets::kSplashMark);
    case PlayerStateType::pause:
        return QString::fromLatin1(ui::UiAssets::kLoadingImage);
    case PlayerStateType::none:
    case PlayerStateType::stop:
        break;
    }
    return std::nullopt;
}

void StateOfSongWidget::paintEvent(QPaintEvent *) {
    const std::optional<QString> asset = shownAsset();
    if (!asset) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, edge_, edge_);
    // The clip gives the veil and the picture the same rounded corners as the artwork below them.
    QPainterPath clip;
    clip.addRoundedRect(box, kit::songMark.radius, kit::songMark.radius);
    p.setClipPath(clip);
    QColor veil = ui::theme::UiKitColors::of(theme_.brightness()).black;
    veil.setAlpha(kit::songMark.playingVeilAlpha);
    p.fillRect(box, veil);
    // Decoded at the device pixels of the edge, once per picture.
    const qreal ratio = devicePixelRatioF();
    // An edge of 56 at a ratio of 1.5 gives 84 pixels. On a screen with a ratio of 2 it becomes
    // 112, the kept image no longer fits, and the picture is decoded again.
    const int pixels = static_cast<int>(ratio * edge_);
    if (imageAsset_ != *asset || image_.width() != pixels) {
        ui::UiAssets::ensureLoaded();
        image_ = ui::UiAssets::decodeAt(*asset, QSize(pixels, pixels));
        image_.setDevicePixelRatio(ratio);
        imageAsset_ = *asset;
    }
    if (!image_.isNull()) {
        p.drawImage(box, image_);
    }
}

// The layers are placed by hand and not by a layout, and siblings made later lie on top: image,
// playing mark, explicit mark, rating border. The playing mark needs both a view model and a host,
// so a null host is allowed and simply leaves it out.
ImageSong::ImageSong(ui::UiContext ui, SongCardHost *host, Params params, QWidget *parent)
    : QWidget(parent), theme_(ui.theme), params_(std::move(params)) {
    setObjectName(QStringLiteral("song_image"));
    const int edge = songPiecesEdge(ui.theme);
    setFixedSize(edge, edge);
    auto *image = new images::MusicImage(ui.theme, this);
    image->setCornerRadius(kit::songMark.radius);
    image->setArtwork(params_.artwork);
    image->setUrlTemplate(params_.artworkUrl);
    image->setImageWidth(edge);
    image->setGeometry(0, 0, edge, edge);
    if (params_.viewModel && host != nullptr) {
        auto *mark = new StateOfSongWidget(ui.theme, *host, params_.song, edge, this);
        mark->setGeometry(0, 0, edge, edge);
    }
    if (params_.song && params_.song->isExplicit()) {
        explicitMark_ = cards::ExplicitContent::make(ui.theme, true, true, this);
        // make() can give no widget, so the mark is named and placed only when there is one.
        if (explicitMark_ != nullptr) {
            explicitMark_->setObjectName(QStringLiteral("song_explicit_content"));
            placeExplicitMark();
        }
    }
    auto *border = new SongPiecesRatingBorder(ratingColor(), this);
    border->setGeometry(0, 0, edge, edge);
    border->raise();
}

// Accepts a null song: the rating, artwork and tag taken from it then stay empty.
ImageSong *ImageSong::fromSong(ui::UiContext ui, SongCardHost *host, const apple::SongPtr &song,
                               std::optional<catalogue::SongViewModel> viewModel, bool fromCurrent,
                               std::optional<QString> idHeroCustom, QWidget *parent) {
    Params params;
    params.viewModel = std::move(viewModel);
    params.song = song;
    if (song && song->attributes) {
        params.rating = song->attributes->rating;
        params.artwork = song->attributes->artwork;
        if (song->attributes->artwork) {
            params.artworkUrl = song->attributes->artwork->url;
        }
    }
    // A tag given by the caller wins over the ISRC key. The prefix keeps a queue row apart from a
    // list row of the same song: the key ABC becomes current_ABC in the queue.
    if (idHeroCustom) {
        params.idHeroCustom = idHeroCustom;
    } else if (song && song->isrcKey()) {
        params.idHeroCustom =
            fromCurrent ? QStringLiteral("current_") + *song->isrcKey() : *song->isrcKey();
    }
    return new ImageSong(ui, host, std::move(params), parent);
}

void ImageSong::placeExplicitMark() {
    if (explicitMark_ == nullptr) {
        return;
    }
    const QSize size = explicitMark_->sizeHint();
    const int inset = kit::songMark.explicitInset;
    // In a right-to-left row the leading corner is the right one: with a width of 56, an inset of
    // 4 and a mark 12 wide, x is 56 - 4 - 12 = 40, against 4 in a left-to-right row.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - inset - size.width() : inset;
    explicitMark_->setGeometry(x, inset, size.width(), size.height());
}

void ImageSong::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // No layout manages the mark, so a change of direction has to move it here.
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeExplicitMark();
    }
}

QColor ImageSong::ratingColor() const {
    return songRatingColor(params_.rating, theme_);
}

// The rating is read once, here, and decides between nothing, the loading heart and a button. The
// early returns leave an empty icon of zero size, so a row without a rating keeps no room for it.
FavoriteIcon::FavoriteIcon(ui::UiContext ui, catalogue::SongAccess &songProvider,
                           SongCardHost &host, apple::SongPtr song, std::optional<qint64> rating,
                           std::optional<QString> isrc, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("song_favorite_icon"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    if (!song || !song->canUseSongId()) {
        setFixedSize(0, 0);
        return;
    }
    // The value 100 stands for a rating still loading. It has to be tested before the check below,
    // which would drop it along with the other values that are neither 1 nor -1.
    if (rating == 100) {
        row->addWidget(songPiecesLoadingHeart(ui.theme, this));
        return;
    }
    if (rating != 1 && rating != -1) {
        setFixedSize(0, 0);
        return;
    }
    const bool liked = rating == 1;
    const QColor color = liked ? ui::theme::UiKitColors::of(ui.theme.brightness()).brand
                               : ui.theme.colors().onSurface;
    auto *button = new AppleInteractiveSurface(ui, this);
    button->setObjectName(liked ? QStringLiteral("song_favorite_like")
                                : QStringLiteral("song_favorite_dislike"));
    button->setChild(new LirvaIcon(liked ? Glyph::favorite : Glyph::thumbDownFill,
                                   kit::songMark.mark, color, button));
    button->setFixedSize(kit::songMark.slotWidth, kit::songMark.slotHeight);
    button->setCornerRadius(kit::songMark.slotHeight / 2.0);
    button->setSemanticLabel(liked ? QStringLiteral("Love") : QStringLiteral("Dislike"));
    // The handlers run long after this constructor returns, so they hold pointers to the provider
    // and the host, which outlive the card, and their own copy of the song pointer.
    SongCardHost *hostPtr = &host;
    catalogue::SongAccess *provider = &songProvider;
    // Removing a rating needs both the ISRC key and the song id. Without either, a click has no
    // handler, while the double click below still works.
    if (isrc && song->id) {
        button->setOnTap([provider, hostPtr, song, isrc] {
            removeSongRowRating(*provider, *hostPtr, song, *isrc);
        });
    }
    // Only 1 and -1 reach this point, so the artist gets exactly the rating shown and the fallback
    // of 0 does not come into play.
    button->setOnDoubleTap([hostPtr, song, rating] {
        rateSongRowArtist(*hostPtr, song, static_cast<int>(rating.value_or(0)));
    });
    row->addWidget(button);
}

FilterIcon::FilterIcon(ui::UiContext ui, SongCardHost &host, apple::SongPtr song, QWidget *parent)
    : QWidget(parent), ui_(ui), host_(host), song_(std::move(song)) {
    setObjectName(QStringLiteral("song_filter_icon"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    connect(&host_, &SongCardHost::filtersChanged, this, [this] { rebuild(); });
    rebuild();
}

// Runs from the constructor and again at each filtersChanged. The old mark is hidden before its
// deferred deletion so that it does not show beside the new one.
void FilterIcon::rebuild() {
    if (content_ != nullptr) {
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    const QColor disabled = ui_.theme.theme().disabled;
    if (!song_) {
        return;
    }
    switch (songFilterMark(*song_, host_)) {
    case SongFilterMark::none:
        // Collapses the icon so that a song the filters let through leaves no gap at the end of
        // the row; content_ stays null.
        setFixedSize(0, 0);
        return;
    case SongFilterMark::skipped: {
        auto *mark = new LirvaIcon(Glyph::skipNext, kit::songMark.mark, disabled);
        mark->setObjectName(QStringLiteral("song_filter_skip"));
        // The filter's skip mark points along the reading direction.
        mark->setFollowsReadingDirection(true);
        content_ = songPiecesSlot(mark, this);
        break;
    }
    case SongFilterMark::unavailable: {
        auto *mark = new LirvaIcon(Glyph::minusCircle, kit::songMark.mark, disabled);
        mark->setObjectName(QStringLiteral("song_filter_unavailable"));
        content_ = songPiecesSlot(mark, this);
        break;
    }
    case SongFilterMark::resolving:
        content_ = songPiecesLoadingHeart(ui_.theme, this);
        break;
    }
    // Lifts the zero size that an earlier pass may have fixed. Without this, a mark that appears
    // after a filter change would stay squeezed to nothing.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->addWidget(content_);
}

// Needs a song that is not null, as it is dereferenced below; SongCard::render() checks this
// before building a body.
SongBody::SongBody(ui::UiContext ui, catalogue::SongAccess &songProvider, SongCardHost &host,
                   Params params, QWidget *parent)
    : QWidget(parent) {
    const apple::SongPtr &song = params.song;
    // A history row passes no view model, so its artwork gets no playing mark even when its song
    // is the current one.
    auto *image = ImageSong::fromSong(
        ui, &host, song, params.isHistory ? std::nullopt : params.viewModel, params.fromCurrent);
    if (params.isHistory) {
        // History rows take part in no shared-element flight.
        image->setProperty("heroDisabled", true);
    }
    // The same height that sets the artwork's edge, but with its fraction kept for the texts.
    const qreal height = UiKitRolesB::songCardHeight(ui.theme.theme(), UiKitRolesB::textScale());
    auto *description = new cards::SongDescription(ui.theme, *song, height, params.duplicateCount);
    std::optional<qint64> rating;
    if (song->attributes) {
        rating = song->attributes->rating;
    }
    auto *filter = new FilterIcon(ui, host, song);
    auto *favorite = new FavoriteIcon(ui, songProvider, host, song, rating, song->isrcKey());
    auto *row = new cards::CardWrapper(image, description, {filter, favorite}, this);
    auto *column = new QHBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(row);
}

} // namespace lirva::app::components::song
