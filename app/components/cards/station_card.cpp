/*
 * Builds a tappable tile for a radio station and carries a tap through to playback. The tile
 * stacks artwork with a radio badge above a two-line title, and its tap handler gives a copy of
 * the station to playStation. That function settles the storefront, asks the playback interface
 * about restrictions, and then either explains one in a snack bar or sends the request and opens
 * the now-playing page. The playback object is borrowed, so it must outlive the card's tap
 * handler.
 */
#include "app/components/cards/station_card.h"

#include "app/apple/station/station.h"
#include "app/components/cards/card_texts.h"
#include "app/components/cards/resource_lines.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/images/music_image.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::cards {

using ui::theme::UiKitRolesB;

namespace {

// The radio mark on a station's artwork: a white outlined radio glyph on a
// dark disc.
class StationCardRadioBadge final : public QWidget {
public:
    // The side is the glyph plus padding on both sides: a glyph of 16 with padding 6, for example,
    // gives a disc 28 wide. Mouse events pass through, so a tap on the badge reaches the card
    // underneath.
    explicit StationCardRadioBadge(QWidget *parent) : QWidget(parent) {
        const int edge = UiKitRolesB::kStationGlyph + 2 * UiKitRolesB::kStationGlyphPad;
        setFixedSize(edge, edge);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(UiKitRolesB::stationBadge());
        painter.drawEllipse(QRectF(rect()));
        const qreal pad = UiKitRolesB::kStationGlyphPad;
        paintGlyph(painter, QRectF(rect()).adjusted(pad, pad, -pad, -pad), Glyph::radio,
                   UiKitRolesB::onArtwork());
    }
};

// The artwork square with the badge 12 pixels in from its bottom trailing
// corner.
class StationCardArtwork final : public QWidget {
public:
    // The image is created before the badge because later siblings stack on top. A station without
    // attributes or artwork still gets a square, with the image handed empty optionals.
    StationCardArtwork(const ui::theme::CustomTheme &theme, const apple::Station &station,
                       qreal edge, images::ImageLoader *loader, ui::AnimationClock *clock,
                       QWidget *parent)
        : QWidget(parent)
        , m_image(new images::MusicImage(theme, this))
        , m_badge(new StationCardRadioBadge(this)) {
        const std::optional<apple::Artwork> artwork =
            station.attributes ? station.attributes->artwork : std::nullopt;
        m_image->setObjectName(QStringLiteral("station_card_image"));
        if (loader != nullptr) {
            m_image->setLoader(loader);
        }
        if (clock != nullptr) {
            m_image->setAnimationClock(clock);
        }
        m_image->setCornerRadius(UiKitRolesB::kCardRadius);
        m_image->setArtwork(artwork);
        m_image->setUrlTemplate(artwork ? artwork->url : std::nullopt);
        m_image->setImageWidth(edge);
        const int drawn = images::MusicImage::drawnEdge(edge);
        setFixedSize(drawn, drawn);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        m_image->setGeometry(rect());
        const int inset = UiKitRolesB::kStationBadgeInset;
        // The position is worked out for left-to-right and then mirrored. In a square of 160 with
        // an inset of 12 and a badge of 28, x is 120; in a right-to-left layout visualRect turns
        // that into 12.
        const QRect badge(width() - inset - m_badge->width(), height() - inset - m_badge->height(),
                          m_badge->width(), m_badge->height());
        m_badge->setGeometry(QStyle::visualRect(layoutDirection(), rect(), badge));
    }

private:
    images::MusicImage *m_image;
    StationCardRadioBadge *m_badge;
};

} // namespace

QString stationRestrictionMessage(StationRestriction restriction) {
    const l10n::CustomLocalization texts;
    switch (restriction) {
    case StationRestriction::sharedSession:
        return texts.stationPlaybackUnavailableInSharedSession();
    case StationRestriction::remoteControl:
        return texts.stationPlaybackRequiresLocalDevice();
    case StationRestriction::none:
        break;
    }
    return {};
}

// An absent or empty id returns before playback is touched, and the restriction is checked before
// anything starts. A result of none therefore covers both a started station and one without an id.
StationRestriction playStation(const apple::Station &station, StationPlayback &playback) {
    const QString id = station.id.value_or(QString());
    if (id.isEmpty()) {
        return StationRestriction::none;
    }
    const QString webHost = playback.musicWebHost();
    const std::optional<QString> ownUrl =
        station.attributes ? station.attributes->url : std::nullopt;
    // A storefront that stationStorefront finds for the station wins over the one being browsed.
    // The browsed one is asked for either way, because value_or evaluates its argument first.
    const QString storefront =
        stationStorefront(station.href, ownUrl, webHost).value_or(playback.selectedStorefront());
    const StationRestriction restriction = playback.stationRestriction();
    if (restriction != StationRestriction::none) {
        CustomSnackBar::showMessage(stationRestrictionMessage(restriction));
        return restriction;
    }
    StationPlayRequest request;
    request.id = id;
    request.storefront = storefront;
    request.title = station.attributes ? station.attributes->name : std::nullopt;
    request.url = stationWebUrl(ownUrl, storefront, id, webHost);
    playback.playStation(request);
    playback.openNowPlaying();
    return StationRestriction::none;
}

// The id stands in only for an absent name; a name that is present but empty is returned as it is.
QString StationCard::titleOf(const apple::Station &station) {
    if (station.attributes && station.attributes->name) {
        return *station.attributes->name;
    }
    return station.id.value_or(QString());
}

StationCard::StationCard(ui::UiContext ui, const apple::Station &station, qreal edge,
                         StationPlayback *playback, QWidget *parent, images::ImageLoader *loader,
                         ui::AnimationClock *clock)
    : AppleInteractiveSurface(ui, parent), m_title(titleOf(station)) {
    setObjectName(QStringLiteral("station_card_") + station.id.value_or(QString()));
    setCornerRadius(UiKitRolesB::kCardRadius);
    setInset({});
    setMinimumExtent(QSize(0, 0));

    auto *column = new QWidget(this);
    auto *layout = ui::marginlessColumn(column, UiKitRolesB::kGap);
    layout->addWidget(new StationCardArtwork(ui.theme, station, edge, loader, clock, column), 0,
                      Qt::AlignHCenter);
    ui::DecoratedTextStyle style{ui.theme.text().titleSmall, ui.theme.colors().onSurface, {}};
    m_titleView = new ShadowedText(m_title, style, 2, false, column);
    m_titleView->setObjectName(QStringLiteral("station_card_title"));
    m_titleView->setTextAlignment(Qt::AlignHCenter);
    // Every tile keeps two lines, so a row of tiles lines up.
    m_titleView->setReservedLines(2);
    m_titleView->setFixedWidth(images::MusicImage::drawnEdge(edge));
    layout->addWidget(m_titleView, 0, Qt::AlignHCenter);
    setChild(column);
    // The lambda binds to the theme object itself, not to the ui parameter, which is gone once the
    // constructor returns. Passing this as context ends the connection with the card.
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this,
            [this, &theme = ui.theme]() { m_titleView->setColor(theme.colors().onSurface); });

    setSemanticLabel(l10n::CustomLocalization().play() + QStringLiteral(": ") + m_title);
    // The station is captured by value, since the caller's reference may not last as long as the
    // card. The result of playStation can be dropped because a restriction has already been shown
    // by then.
    if (station.id && !station.id->isEmpty() && playback != nullptr) {
        setOnTap([playback, station]() {
            playback->tapFeedback();
            playStation(station, *playback);
        });
    }
}

} // namespace lirva::app::components::cards
