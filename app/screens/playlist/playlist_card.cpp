/*
 * Builds the square tiles that stand for playlists, and the factory that hands them out to whoever
 * lays out cards. A tile is one tappable surface holding the artwork with a title below it. The
 * constructor picks one of two artworks: the amber square with text shrunk to fit for the id
 * "id.all", or the playlist's own image for the rest. An empty slot goes through the same
 * constructor and gets a skeleton bar instead of a title, and no tap. The factory passes the same
 * loader, tap handler and product name to each playlist card it makes.
 */
#include "app/screens/playlist/playlist_card.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/components/images/image_all_recommendation.h"
#include "app/components/images/music_image.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/playlist/playlist_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QPainter>

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace lirva::app::screens::playlist {
namespace {

// The title's skeleton bar while the slot has no playlist.
class PlaylistCardSkeletonTitle final : public QWidget {
public:
    // Keeps a reference to the theme, not a copy, so the theme must outlive this widget.
    PlaylistCardSkeletonTitle(const ui::theme::CustomTheme &theme, int width, int height,
                              QWidget *parent)
        : QWidget(parent), m_theme(theme) {
        setObjectName(QStringLiteral("playlist_card_skeleton_title"));
        setFixedSize(width, height);
    }

protected:
    // The colour is read at each paint, so a repaint after a theme change picks up the new one. A
    // radius of half the height rounds the ends fully: a bar 20 high gets a radius of 10.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_theme.colors().surfaceContainerHigh);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }

private:
    const ui::theme::CustomTheme &m_theme;
};

// The font made smaller, step by step, until every word of the text fits
// the width and the text takes at most `lines` lines.
QFont playlistCardFitted(QFont font, const QString &text, int width, int lines) {
    // Words are measured one by one because wrapping breaks only between words: a word wider than
    // the line would stick out without adding to the height.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The limit of 12 steps ends the loop even when nothing fits; the font is then returned as
    // small as it got. From 20 pixels the steps run 18, 16, 14, 12, 10, 9 and so on, down to 3.
    for (int step = 0; step < 12; ++step) {
        const QFontMetrics metrics(font);
        const bool wordsFit = std::all_of(words.begin(), words.end(), [&](const QString &word) {
            return metrics.horizontalAdvance(word) <= width;
        });
        // The very tall box lets the text wrap to as many lines as it needs, so the height tells
        // how many that is.
        const QRect box =
            metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text);
        if (wordsFit && box.height() <= metrics.lineSpacing() * lines) {
            break;
        }
        // A font sized in points reports a pixel size of -1, so it is scaled in points instead.
        // Both branches stop at 1, as Qt rejects a size of zero.
        if (font.pixelSize() > 0) {
            font.setPixelSize(std::max(1, font.pixelSize() * 9 / 10));
        } else {
            font.setPointSizeF(std::max(1.0, font.pointSizeF() * 0.9));
        }
    }
    return font;
}

// Text over the amber artwork of the all-recommendations tile, in the
// theme's tone that reads on the amber, scaled down to fit.
QLabel *playlistCardOnAmber(const QString &text, const QFont &base, int lines, int width,
                            QWidget *parent) {
    // The width used for fitting is also the label's fixed width, otherwise the text could wrap
    // differently from what was measured. Mind the order of the two numbers: lines come before
    // width here, but after it in playlistCardFitted().
    auto *label = new QLabel(text, parent);
    const QFont font = playlistCardFitted(base, text, width, lines);
    label->setFont(font);
    label->setWordWrap(lines > 1);
    label->setFixedWidth(width);
    // The cap uses the fitted font, not the base one, so it matches the lines as they are drawn.
    label->setMaximumHeight(QFontMetrics(font).lineSpacing() * lines);
    ui::setTextColor(*label, ui::theme::UiKitRolesB::onRecommendationAmber());
    return label;
}

// The artwork part of the "id.all" tile: the kit's amber square with the
// product's mark and name over it, and the mix's name below them.
QWidget *playlistCardAllRecommendations(const ui::theme::AppTheme &theme, const QString &name,
                                        const QString &productName, int side, QWidget *parent) {
    // The texts are children of the artwork, so they are drawn over it and destroyed with it.
    auto *art = new components::images::ImageAllRecommendation(side, parent);
    art->setObjectName(QStringLiteral("playlist_card_all_recommendations"));
    art->setFixedSize(side, side);
    auto *column = new QVBoxLayout(art);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    auto *brand = new QHBoxLayout();
    brand->setSpacing(4);
    const QFont small = theme.font(theme.text.bodySmall);
    const int mark = QFontMetrics(small).height();
    brand->addWidget(new components::LirvaIcon(
        components::Glyph::brandMark, mark, ui::theme::UiKitRolesB::onRecommendationAmber(), art));
    // The 16 is the left and right margin of 8 each. On a side of 160 the title gets 144, and with
    // a mark of 14 the product name gets 144 - 14 - 4 = 126. Change the margins or the spacing and
    // these sums must follow.
    const int textWidth = std::max(0, side - 16);
    if (!productName.isEmpty()) {
        brand->addWidget(
            playlistCardOnAmber(productName, small, 1, std::max(1, textWidth - mark - 4), art), 1);
    }
    // Keeps the mark at the leading edge when there is no product name to fill the row.
    brand->addStretch(1);
    column->addLayout(brand);
    QLabel *title =
        playlistCardOnAmber(name.isEmpty() ? l10n::CustomLocalization().recommendationAll() : name,
                            theme.font(theme.text.titleMedium), 2, textWidth, art);
    title->setObjectName(QStringLiteral("playlist_card_all_recommendations_name"));
    column->addWidget(title);
    column->addStretch(1);
    return art;
}

// The artwork part of every other tile: the rounded artwork, a placeholder
// while the slot has no playlist.
QWidget *playlistCardArtwork(ui::UiContext ui, const std::optional<apple::Playlist> &playlist,
                             const std::optional<apple::PlaylistAttributes> &attributes, qreal edge,
                             int side, components::images::ImageLoader *loader, QWidget *parent) {
    auto *art = new QWidget(parent);
    art->setFixedSize(side, side);
    // The image has no layout around it, so its place and size come from the setGeometry() call
    // below.
    auto *image = new components::images::MusicImage(ui.theme, art);
    image->setCornerRadius(kPlaylist.tileArtworkRadius);
    if (loader != nullptr) {
        image->setLoader(loader);
    }
    const std::optional<apple::Artwork> artwork = attributes ? attributes->artwork : std::nullopt;
    // Only an empty slot may show the skeleton. A playlist that merely lacks artwork would
    // otherwise look as if it were still loading.
    image->setSkeletonAllowed(!playlist.has_value());
    image->setArtwork(artwork);
    image->setUrlTemplate(artwork ? artwork->url : std::nullopt);
    // The image is given the unrounded edge, while the widget itself takes whole pixels: an edge
    // of 160.5 gives a side of 160.
    image->setImageWidth(edge);
    image->setGeometry(0, 0, side, side);
    return art;
}

} // namespace

PlaylistCard::PlaylistCard(ui::UiContext ui, std::optional<apple::Playlist> playlist, qreal edge,
                           OpenPlaylist open, components::images::ImageLoader *loader,
                           QWidget *parent, const QString &productName)
    : QWidget(parent) {
    const auto &theme = ui.theme.theme();
    const std::optional<apple::PlaylistAttributes> attributes =
        playlist ? playlist->attributes : std::nullopt;
    // Stays empty when the playlist, its attributes or the name is missing; the steps below rely
    // on that instead of checking each again.
    const QString name = attributes && attributes->name ? *attributes->name : QString();
    // The tile can be looked up by its playlist's id; an empty slot has an empty object name.
    setObjectName(playlist && playlist->id ? *playlist->id : QString());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *surface = new components::AppleInteractiveSurface(ui, this);
    // A playlist without an id compares unequal here and gets the ordinary artwork.
    const bool allRecommendations = playlist && playlist->id == QStringLiteral("id.all");
    surface->setSemanticLabel(allRecommendations && name.isEmpty()
                                  ? l10n::CustomLocalization().recommendationAll()
                                  : name);
    surface->setCornerRadius(kPlaylist.tileRadius);
    surface->setCursor(Qt::PointingHandCursor);
    // The handler holds its own copies of the callback and the playlist, since both arguments are
    // gone by the time of a tap. An empty slot gets no handler.
    if (playlist && open) {
        surface->setOnTap([open, tapped = *playlist]() { open(tapped); });
    }
    column->addWidget(surface);
    auto *body = new QWidget(surface);
    auto *stack = ui::marginlessColumn(body, 4);
    const int side = static_cast<int>(edge);
    if (allRecommendations) {
        stack->addWidget(playlistCardAllRecommendations(theme, name, productName, side, body));
    } else {
        stack->addWidget(playlistCardArtwork(ui, playlist, attributes, edge, side, loader, body));
    }
    const QFont font = theme.font(theme.text.titleSmall);
    const int line = QFontMetrics(font).lineSpacing();
    // The bar is one line high where a real title takes two; the stretch at the end of the column
    // takes up the difference.
    if (!playlist) {
        stack->addWidget(new PlaylistCardSkeletonTitle(ui.theme, side, line, body), 0,
                         Qt::AlignHCenter);
    } else {
        // The break keeps every title two lines tall.
        auto *title = new QLabel(name + QLatin1Char('\n'), body);
        // title() finds the label by this name, so the two must change together.
        title->setObjectName(QStringLiteral("playlist_card_name"));
        // A reader says the name, not the break that only lays it out.
        title->setAccessibleName(name);
        title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        title->setWordWrap(true);
        title->setFont(font);
        title->setFixedWidth(side);
        // The height is fixed at two lines whatever the name's length, so tiles of the same width
        // line up; a longer name is cut off.
        title->setFixedHeight(line * 2);
        // Inside a grid whose ground is the Base role a label draws with the
        // Text role: both carry the theme's colour.
        ui::setTextColorInBothRoles(*title, theme.colors.onSurface);
        stack->addWidget(title);
    }
    stack->addStretch(1);
    surface->setChild(body);
}

// Trimming takes off the line break added for layout, so "Mix\n" comes back as "Mix". A skeleton
// tile has no such label and gives an empty string.
QString PlaylistCard::title() const {
    const auto *label = findChild<QLabel *>(QStringLiteral("playlist_card_name"));
    return label != nullptr ? label->text().trimmed() : QString();
}

// The album factory is held as a plain pointer and may be null. It is not deleted here, so it has
// to outlive this factory.
PlaylistCardFactory::PlaylistCardFactory(ui::UiContext ui, PlaylistCard::OpenPlaylist open,
                                         components::images::ImageLoader *loader,
                                         components::cards::ResourceCardFactory *albums,
                                         QString productName)
    : m_ui(ui)
    , m_open(std::move(open))
    , m_loader(loader)
    , m_albums(albums)
    , m_tiles(ui.theme, loader)
    , m_productName(std::move(productName)) {}

// The given album factory goes first; the factory's own tiles step in only when there is none.
QWidget *PlaylistCardFactory::albumCard(const apple::Album &album, qreal width, QWidget *parent) {
    return m_albums != nullptr ? m_albums->albumCard(album, width, parent)
                               : m_tiles.albumCard(album, width, parent);
}

// A null playlist makes a skeleton card. Otherwise the playlist is copied, so the pointer need
// only be valid during the call. The unnamed string is ignored, and the width serves as the
// artwork's edge.
QWidget *PlaylistCardFactory::playlistCard(const apple::Playlist *playlist, const QString &,
                                           qreal width, QWidget *parent) {
    return new PlaylistCard(
        m_ui, playlist != nullptr ? std::optional<apple::Playlist>(*playlist) : std::nullopt, width,
        m_open, m_loader, parent, m_productName);
}

} // namespace lirva::app::screens::playlist
