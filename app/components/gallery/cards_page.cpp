#include "app/apple/song/song.h"
#include "app/apple/song/song_attributes.h"
#include "app/apple/station/station.h"
#include "app/components/cards/card_texts.h"
#include "app/components/cards/card_wrapper.h"
#include "app/components/cards/content_count_badge.h"
#include "app/components/cards/marquee.h"
#include "app/components/cards/resource_lines.h"
#include "app/components/cards/song_lines.h"
#include "app/components/cards/station_card.h"
#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery_pages/gallery_artwork.h"
#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/images/music_image.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery {

namespace {

using gallery_pages::gallerySample;
using ui::theme::UiKitRolesB;

apple::Song cardsPageSong(const QString &name, const QString &artist, const QString &album,
                          std::optional<QString> release, bool explicitSong) {
    apple::Song song;
    song.id = name;
    song.attributes.emplace();
    song.attributes->name = name;
    song.attributes->artistName = artist;
    song.attributes->albumName = album;
    song.attributes->durationInMillis = 200000;
    song.attributes->playParams.emplace();
    song.attributes->releaseDate = std::move(release);
    if (explicitSong) {
        song.attributes->contentRating = QStringLiteral("explicit");
    }
    return song;
}

// A song row as the lists build it: artwork, text column, trailing marks.
QWidget *cardsPageRow(ui::UiContext ui, const apple::Song &song, int duplicates,
                      std::optional<QColor> artworkColour) {
    const qreal height = UiKitRolesB::songCardHeight(ui.theme.theme(), UiKitRolesB::textScale());
    auto *image = new images::MusicImage(ui.theme);
    image->setCornerRadius(UiKitRolesB::kCardRadius);
    if (artworkColour) {
        apple::Artwork artwork;
        artwork.bgColor = artworkColour;
        image->setArtwork(artwork);
        // Square artwork, as the lists show it.
        image->setUrlTemplate(gallery_pages::galleryArtwork(*artworkColour, height));
    }
    image->setImageWidth(height);
    std::vector<QWidget *> trailing;
    if (song.isExplicit()) {
        trailing.push_back(cards::ExplicitContent::make(ui.theme, true, false));
    }
    auto *row = new cards::CardWrapper(
        image, new cards::SongDescription(ui.theme, song, height, duplicates), trailing);
    return new cards::CardWrapperWithDivider(ui.theme, row);
}

// A square of artwork colour with text drawn over it.
class CardsPageArtworkPanel final : public QWidget {
public:
    CardsPageArtworkPanel(QColor colour, QWidget *parent = nullptr)
        : QWidget(parent), m_colour(std::move(colour)) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawRoundedRect(QRectF(rect()), UiKitRolesB::kCardRadius, UiKitRolesB::kCardRadius);
    }

private:
    QColor m_colour;
};

class CardsPageNoStations final : public cards::StationPlayback {
public:
    cards::StationRestriction stationRestriction() override {
        return cards::StationRestriction::none;
    }
    QString selectedStorefront() override { return QStringLiteral("us"); }
    QString musicWebHost() override { return QStringLiteral("music.example.com"); }
    void playStation(const cards::StationPlayRequest &) override {}
    void openNowPlaying() override {}
};

apple::Station cardsPageStation(const QString &id, const QString &name,
                                std::optional<QColor> colour) {
    apple::Station station;
    station.id = id;
    station.attributes.emplace();
    station.attributes->name = name;
    if (colour) {
        station.attributes->artwork.emplace();
        station.attributes->artwork->bgColor = colour;
        station.attributes->artwork->url = gallery_pages::galleryArtwork(*colour, 96);
    }
    return station;
}

} // namespace

void addCardsGalleryPage(QWidget *host, ui::UiContext ui) {
    const auto &c = ui.theme.colors();
    auto *rows = addGallerySection(host, ui, QStringLiteral("Song rows: repeated, greyed, long"));
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    delete rows->layout();
    rows->setLayout(column);
    column->addWidget(cardsPageRow(
        ui,
        cardsPageSong(gallerySample(host, "Northern Lights", "الأضواء الشمالية"),
                      gallerySample(host, "Aurora Band", "فرقة الشفق"),
                      gallerySample(host, "Skies", "سماوات"), QStringLiteral("2021-03-04"), true),
        3, UiKitRolesB::cardTint()));
    column->addWidget(
        cardsPageRow(ui, *apple::Song::placeholder(QStringLiteral("usabc2400001")), 1, {}));
    column->addWidget(cardsPageRow(
        ui,
        cardsPageSong(
            gallerySample(host, "A song title long enough that no row can ever hold all of it",
                          "عنوان أغنية طويل إلى حد لا يتسع له أي صف مهما كان عرضه"),
            gallerySample(host, "An artist with a long name as well", "فنان باسم طويل أيضًا"),
            gallerySample(host, "An album without a release date", "ألبوم بلا تاريخ إصدار"),
            std::nullopt, false),
        1, c.primary));

    auto *badges = addGallerySection(host, ui, QStringLiteral("Badges and marks"));
    for (const qint64 count : {3, 42, 1500}) {
        badges->layout()->addWidget(new cards::ContentCountBadge(ui.theme, count));
    }
    badges->layout()->addWidget(new cards::DuplicateCountBadge(ui.theme, 3));
    auto *length = new QLabel(cards::songLengthText(12, 40));
    length->setFont(ui.theme.theme().font(ui.theme.text().bodySmall));
    badges->layout()->addWidget(length);
    badges->layout()->addWidget(cards::ExplicitContent::make(ui.theme, true, false));
    qobject_cast<QHBoxLayout *>(badges->layout())->addStretch(1);

    auto *marquees = addGallerySection(host, ui, QStringLiteral("Marquee: fits, scrolls"));
    const QFont titleFont = ui.theme.theme().font(ui.theme.text().titleMedium);
    auto *fits = new cards::MarqueeTestable(gallerySample(host, "Short title", "عنوان قصير"),
                                            titleFont, c.onSurface);
    marquees->layout()->addWidget(fits);
    auto *scrolls = new cards::MarqueeTestable(
        gallerySample(host, "A title that is far too long for its place and so it scrolls",
                      "عنوان أطول بكثير من مكانه ولذلك يتحرك"),
        titleFont, c.onSurface);
    scrolls->setFixedWidth(220);
    marquees->layout()->addWidget(scrolls);
    qobject_cast<QHBoxLayout *>(marquees->layout())->addStretch(1);

    auto *overArt =
        addGallerySection(host, ui, QStringLiteral("Over artwork: curator, description"));
    for (const std::optional<QColor> &colour :
         {std::optional<QColor>(UiKitRolesB::cardTint()), std::optional<QColor>(c.primary)}) {
        auto *panel = new CardsPageArtworkPanel(*colour);
        panel->setFixedSize(240, 150);
        auto *text = new QVBoxLayout(panel);
        text->setContentsMargins(ui::theme::kit::page.stackGap, ui::theme::kit::page.stackGap,
                                 ui::theme::kit::page.stackGap, ui::theme::kit::page.stackGap);
        apple::Artwork artwork;
        artwork.bgColor = colour;
        text->addWidget(cards::CuratorName::make(
            ui.theme, gallerySample(host, "Editors of the Week", "اختيارات المحررين"), &artwork,
            panel));
        text->addWidget(cards::Description::make(
            ui.theme,
            gallerySample(host, "Fresh songs for long evenings, picked by hand.",
                          "أغانٍ جديدة لأمسيات طويلة، مختارة بعناية."),
            &artwork, std::nullopt, true, panel));
        text->addStretch(1);
        overArt->layout()->addWidget(panel);
    }
    qobject_cast<QHBoxLayout *>(overArt->layout())->addStretch(1);

    static CardsPageNoStations stations;
    auto *tiles = addGallerySection(
        host, ui, QStringLiteral("Station tiles: idle, hover, pressed, long name, no id"));
    const qreal edge = 96;
    tiles->layout()->addWidget(new cards::StationCard(
        ui,
        cardsPageStation(QStringLiteral("ra.1"),
                         gallerySample(host, "Chill Radio", "راديو الاسترخاء"), c.primary),
        edge, &stations));
    auto *hovered = new cards::StationCard(ui,
                                           cardsPageStation(QStringLiteral("ra.2"),
                                                            gallerySample(host, "Focus", "تركيز"),
                                                            UiKitRolesB::cardTint()),
                                           edge, &stations);
    tiles->layout()->addWidget(hovered);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(hovered, &enter);
    auto *pressed = new cards::StationCard(
        ui,
        cardsPageStation(QStringLiteral("ra.3"), gallerySample(host, "Morning Jazz", "جاز الصباح"),
                         c.tertiary),
        edge, &stations);
    tiles->layout()->addWidget(pressed);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pressed, &press);
    tiles->layout()->addWidget(new cards::StationCard(
        ui,
        cardsPageStation(QStringLiteral("ra.4"),
                         gallerySample(host, "The station of very long names that need two lines",
                                       "محطة بأسماء طويلة جدًا تحتاج إلى سطرين"),
                         c.secondary),
        edge, &stations));
    tiles->layout()->addWidget(new cards::StationCard(
        ui, cardsPageStation(QString(), gallerySample(host, "No id", "بلا معرّف"), std::nullopt),
        edge, &stations));
    qobject_cast<QHBoxLayout *>(tiles->layout())->addStretch(1);
}

} // namespace lirva::app::components::gallery
