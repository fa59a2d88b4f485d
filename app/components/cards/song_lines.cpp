/*
 * Builds the text lines of a song card and stacks them into one block. The fromSong functions read
 * the song's optional attributes and settle what a missing value means: a substitute name, an
 * empty line or no widget. SongDescription puts their results into a title row and an album row,
 * adds the artist and a gap, and hands the four widgets with the wanted height to
 * CardDescriptionWrapper.
 */
#include "app/components/cards/song_lines.h"

#include "app/apple/song/song.h"
#include "app/apple/song/song_attributes.h"
#include "app/components/cards/card_wrapper.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

namespace lirva::app::components::cards {

using ui::theme::UiKitRolesB;

namespace {

QFont songLinesFont(const ui::theme::CustomTheme &theme, const ui::theme::TextStyle &style,
                    std::optional<QFont::Weight> weight = std::nullopt) {
    QFont font = theme.theme().font(style);
    if (weight) {
        font.setWeight(*weight);
    }
    return font;
}

} // namespace

SongName::SongName(const ui::theme::CustomTheme &theme, const std::optional<QString> &name,
                   bool greyed, QWidget *parent)
    : CardTextLine(name.value_or(QString()),
                   songLinesFont(theme, theme.text().bodyMedium, QFont::Bold),
                   greyed ? theme.theme().disabled : theme.colors().onSurface, parent)
    , m_greyed(greyed) {
    setObjectName(QStringLiteral("song_name"));
}

SongName *SongName::fromSong(const ui::theme::CustomTheme &theme, const apple::Song &song,
                             QWidget *parent) {
    std::optional<QString> name = song.attributes ? song.attributes->name : std::nullopt;
    // Just a missing name falls back to isrcKey; an empty one stays empty.
    if (!name) {
        name = song.isrcKey();
    }
    return new SongName(theme, name, !song.isPlayable(), parent);
}

AlbumName::AlbumName(const ui::theme::CustomTheme &theme, const std::optional<QString> &name,
                     QWidget *parent)
    : CardTextLine(name.value_or(QString()), songLinesFont(theme, theme.text().bodySmall),
                   theme.colors().onSurface, parent) {
    setObjectName(QStringLiteral("album_name"));
    // As wide as its text and no wider: the row gives the rest away.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

AlbumName *AlbumName::fromSong(const ui::theme::CustomTheme &theme, const apple::Song &song,
                               QWidget *parent) {
    // A missing album name gives an empty line, so the result is never null and can go into a row
    // unchecked.
    return new AlbumName(theme, song.attributes ? song.attributes->albumName : std::nullopt,
                         parent);
}

ReleaseDate::ReleaseDate(const ui::theme::CustomTheme &theme, const QString &text, QWidget *parent)
    : CardTextLine(text, songLinesFont(theme, theme.text().bodySmall), theme.theme().hint, parent) {
    setObjectName(QStringLiteral("release_date"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

ReleaseDate *ReleaseDate::fromSong(const ui::theme::CustomTheme &theme, const apple::Song &song,
                                   QWidget *parent) {
    const std::optional<QString> text =
        song.attributes ? song.attributes->releaseLocal() : std::nullopt;
    // Null tells the caller to leave out the date together with the gap after it.
    if (!text || text->isEmpty()) {
        return nullptr;
    }
    return new ReleaseDate(theme, *text, parent);
}

// The text is set once from the count, grouped as the default locale does, so 1200 reads ×1,200 in
// US English. Any count is accepted here; SongDescription makes a badge just above 1. The theme is
// kept by reference and must outlive the badge.
DuplicateCountBadge::DuplicateCountBadge(const ui::theme::CustomTheme &theme, int count,
                                         QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_text(QStringLiteral("\u00D7") + QLocale().toString(count)) {
    setObjectName(QStringLiteral("song_duplicate_count"));
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { update(); });
}

// Asked for afresh by both sizeHint and paintEvent, so the measured text and the drawn text share
// one font.
QFont DuplicateCountBadge::badgeFont() const {
    return songLinesFont(m_theme, m_theme.text().labelSmall, QFont::Bold);
}

QSize DuplicateCountBadge::sizeHint() const {
    const QFontMetricsF metrics(badgeFont());
    // Rounds up after the padding is added: text 14.2 wide with a padding of 4 a side would need
    // 22.2 and gets 23, so nothing is clipped.
    return {qCeil(metrics.horizontalAdvance(m_text) + 2 * UiKitRolesB::kDuplicatePadH),
            qCeil(metrics.height() + 2 * UiKitRolesB::kDuplicatePadV)};
}

void DuplicateCountBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), UiKitRolesB::kDuplicateRadius,
                       UiKitRolesB::kDuplicateRadius);
    painter.fillPath(box, UiKitRolesB::duplicateBadgeFill(m_theme.theme()));
    painter.setFont(badgeFont());
    painter.setPen(m_theme.theme().primaryText);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

SongDescription::SongDescription(const ui::theme::CustomTheme &theme, const apple::Song &song,
                                 qreal height, int duplicateCount, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("song_description"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *titleRow = new QWidget(this);
    auto *title = ui::marginlessRow(titleRow, UiKitRolesB::kGapSmall);
    // The badge follows the name; the name gives way first when space runs out.
    title->addWidget(SongName::fromSong(theme, song, titleRow));
    // One copy needs no mark: a count of 1 or less adds nothing, 2 adds ×2.
    if (duplicateCount > 1) {
        title->addWidget(new DuplicateCountBadge(theme, duplicateCount, titleRow));
    }
    // Takes up the spare width, which keeps name and badge together at the leading edge.
    title->addStretch(1);

    const std::optional<QString> artist =
        song.attributes ? song.attributes->artistName : std::nullopt;
    // Made even without an artist, as an empty line, so the block has the same four parts for each
    // song.
    auto *artistLine =
        new CardTextLine(artist.value_or(QString()), songLinesFont(theme, theme.text().bodySmall),
                         theme.colors().onSurfaceVariant, this);
    artistLine->setObjectName(QStringLiteral("artist_name"));

    auto *albumRow = new QWidget(this);
    auto *album = ui::marginlessRow(albumRow);
    // With no date the spacing is skipped too, and the album name starts at the row's edge.
    if (ReleaseDate *date = ReleaseDate::fromSong(theme, song, albumRow)) {
        album->addWidget(date);
        album->addSpacing(UiKitRolesB::kGapSmall);
    }
    album->addWidget(AlbumName::fromSong(theme, song, albumRow));
    album->addStretch(1);

    // The wrapper takes a list of widgets, so the gap is a widget of fixed height instead of
    // layout spacing.
    auto *spacer = new QWidget(this);
    spacer->setFixedHeight(UiKitRolesB::kGapSmall);
    layout->addWidget(
        new CardDescriptionWrapper({titleRow, artistLine, spacer, albumRow}, height, this));
}

} // namespace lirva::app::components::cards
