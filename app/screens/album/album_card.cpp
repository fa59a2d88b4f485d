/*
 * Builds an album tile: a tappable surface holding square artwork with the name beneath it. The
 * explicit mark and the release date lie over the artwork and appear only when the album has them.
 * A missing album or missing attributes still give a full-sized tile, with an empty name and no
 * tap action. The factory keeps the shared theme, callback and loader, so its callers supply only
 * the album, the width and the parent.
 */
#include "app/screens/album/album_card.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/components/images/music_image.h"
#include "app/components/lirva_icon.h"
#include "app/screens/album/album_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::album {
namespace {

// The release date on the artwork scrim, in the on-artwork tone, one line.
class AlbumCardBadge final : public QLabel {
public:
    AlbumCardBadge(const QString &text, const ui::theme::AppTheme &theme, QWidget *parent)
        : QLabel(text, parent), m_scrim(theme.artworkScrim) {
        setObjectName(QStringLiteral("album_release_date_badge"));
        setContentsMargins(kAlbum.badgePadding * 2, kAlbum.badgePadding / 2,
                           kAlbum.badgePadding * 2, kAlbum.badgePadding / 2);
        // Text too: inside a scrolling grid the label draws with the Text role
        // of the viewport's ground, which would leave the date dark on dark.
        ui::setTextColorInBothRoles(*this, theme.onArtwork);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_scrim);
        painter.drawRoundedRect(QRectF(rect()), kAlbum.badgeRadius, kAlbum.badgeRadius);
        // The label opens its own painter on this widget, and Qt allows one active painter per
        // device, so this one must end first. The scrim is drawn before the text so that it lies
        // beneath it.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    QColor m_scrim;
};

} // namespace

AlbumCard::AlbumCard(ui::UiContext ui, std::optional<apple::Album> album, qreal edge,
                     OpenAlbum open, components::images::ImageLoader *loader, QWidget *parent)
    : QWidget(parent) {
    const auto &theme = ui.theme.theme();
    // One branch is a temporary, so the expression yields a copy even when the album has
    // attributes. Binding it to a const reference keeps that copy alive to the end of the
    // constructor.
    const std::optional<apple::AlbumAttributes> &attributes =
        album ? album->attributes : std::optional<apple::AlbumAttributes>();
    const QString name = attributes && attributes->name ? *attributes->name : QString();
    // An album with id "42" is named "42_album_card"; without an id the name stays empty, so such
    // a card cannot be found by name.
    setObjectName(album && album->id ? *album->id + QStringLiteral("_album_card") : QString());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *surface = new components::AppleInteractiveSurface(ui, this);
    surface->setSemanticLabel(name);
    surface->setCornerRadius(kAlbum.tileRadius);
    surface->setCursor(Qt::PointingHandCursor);
    // The handler holds its own copies of the callback and the album, as it runs long after the
    // constructor's arguments are gone. With either missing, no handler is set.
    if (album && open) {
        surface->setOnTap([open, album = *album]() { open(album); });
    }
    column->addWidget(surface);
    auto *body = new QWidget(surface);
    auto *stack = ui::marginlessColumn(body, 4);
    auto *art = new QWidget(body);
    // Widget sizes are whole pixels, so an edge of 160.7 gives a square of 160, while the image is
    // still told the uncut width.
    const int side = static_cast<int>(edge);
    art->setFixedSize(side, side);
    auto *image = new components::images::MusicImage(ui.theme, art);
    image->setCornerRadius(kAlbum.tileArtworkRadius);
    if (loader != nullptr) {
        image->setLoader(loader);
    }
    image->setArtwork(attributes ? attributes->artwork : std::nullopt);
    image->setUrlTemplate(attributes && attributes->artwork ? attributes->artwork->url
                                                            : std::nullopt);
    image->setImageWidth(edge);
    // Placed by hand and kept out of the layout below, so the image fills the whole square while
    // the layout arranges the mark and date over it. Being created first, it also lies beneath
    // those siblings.
    image->setGeometry(0, 0, side, side);
    auto *over = new QVBoxLayout(art);
    over->setContentsMargins(kAlbum.gap / 2, kAlbum.gap / 2, kAlbum.gap / 2, kAlbum.gap / 2);
    if (attributes && attributes->isExplicit()) {
        over->addWidget(
            new components::LirvaIcon(components::Glyph::explicitMark, 16, theme.onArtwork, art), 0,
            Qt::AlignLeading | Qt::AlignTop);
    }
    // The stretch takes up the free height, holding the mark at the top and the date at the
    // bottom, even when only one of them is there.
    over->addStretch(1);
    const QString date =
        attributes ? attributes->releaseDateTimeLocal().value_or(QString()) : QString();
    if (!date.isEmpty()) {
        auto *badge = new AlbumCardBadge(date, theme, art);
        ui::theme::TextStyle style = theme.text.bodySmall;
        style.weight = QFont::Medium;
        badge->setFont(theme.font(style));
        over->addWidget(badge, 0, Qt::AlignHCenter | Qt::AlignBottom);
    }
    stack->addWidget(art);
    auto *title = new QLabel(name, body);
    title->setObjectName(QStringLiteral("album_card_name"));
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    title->setWordWrap(true);
    title->setFont(theme.font(theme.text.titleSmall));
    title->setMaximumWidth(side);
    // Room for two lines: a line spacing of 20 gives 40 pixels, and a longer name is cut off. The
    // metrics come from the label's font, so the font has to be set before this.
    title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2);
    ui::setTextColorInBothRoles(*title, theme.colors.onSurface);
    stack->addWidget(title);
    // Spare height goes below the name, so artwork and title stay at the top when the card is
    // stretched.
    stack->addStretch(1);
    surface->setChild(body);
}

QString AlbumCard::releaseBadgeText() const {
    // Searched for as a QLabel by its object name, because AlbumCardBadge declares no Q_OBJECT of
    // its own. The name must match the one set in the badge's constructor. A card without a date
    // has no badge and gives an empty text.
    const auto *badge = findChild<QLabel *>(QStringLiteral("album_release_date_badge"));
    return badge != nullptr ? badge->text() : QString();
}

AlbumCardFactory::AlbumCardFactory(ui::UiContext ui, AlbumCard::OpenAlbum open,
                                   components::images::ImageLoader *loader)
    : m_ui(ui), m_open(std::move(open)), m_loader(loader), m_tiles(ui.theme, loader) {}

// The card belongs to its Qt parent; with a null parent the caller has to delete it.
QWidget *AlbumCardFactory::albumCard(const apple::Album &album, qreal width, QWidget *parent) {
    return new AlbumCard(m_ui, album, width, m_open, m_loader, parent);
}

QWidget *AlbumCardFactory::playlistCard(const apple::Playlist *playlist, const QString &option,
                                        qreal width, QWidget *parent) {
    return m_tiles.playlistCard(playlist, option, width, parent);
}

} // namespace lirva::app::screens::album
