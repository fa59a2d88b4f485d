/*
 * Builds the pieces of a resource page: its frame, labels, notes, play buttons, and the wide and
 * narrow bodies of its header. A wide body is made by makeWideResourceBody, filled by the page,
 * for instance through addWideResourceNotes, and handed to the header by finishWideResourceBody. A
 * narrow body comes with its picture as a child; the page adds its own text layers, stacks them
 * and closes the column with the facts. The helpers keep no state between calls, so the order of
 * the calls sets the order on screen.
 */
#include "app/screens/resource_songs/resource_page_parts.h"

#include "app/base/navigation/navigates.h"
#include "app/components/images/music_image.h"
#include "app/components/play_buttons/play_action_buttons.h"
#include "app/components/resource_header/wide_resource_header.h"
#include "app/ui/layout_items.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace lirva::app::screens::resource_songs {
namespace {

// Local to this file and handed out as a plain QWidget by makeResourceHeaderPicture, so callers
// can place the picture but not depend on its type.
class ResourceHeaderPicture final : public QWidget {
public:
    ResourceHeaderPicture(ui::UiContext ui, const QString &key,
                          std::optional<apple::Artwork> artwork,
                          components::images::ImageLoader *loader, bool paintsGround,
                          QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext m_ui;
    std::optional<apple::Artwork> m_artwork;
    bool m_paintsGround = false;
    components::images::MusicImage *m_image = nullptr;
};

ResourceHeaderPicture::ResourceHeaderPicture(ui::UiContext ui, const QString &key,
                                             std::optional<apple::Artwork> artwork,
                                             components::images::ImageLoader *loader,
                                             bool paintsGround, QWidget *parent)
    : QWidget(parent), m_ui(ui), m_artwork(std::move(artwork)), m_paintsGround(paintsGround) {
    setObjectName(key);
    m_image = new components::images::MusicImage(ui.theme, this);
    m_image->setSkeletonAllowed(false);
    if (loader != nullptr) {
        m_image->setLoader(loader);
    }
    m_image->setArtwork(m_artwork);
    m_image->setUrlTemplate(m_artwork ? m_artwork->url : std::nullopt);
}

void ResourceHeaderPicture::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The longer side decides, so a header taller than it is wide is covered too: 300 by 400 gives
    // an edge of 400 at x -50, cropping the sides instead of leaving a strip bare.
    const int edge = std::max(width(), height());
    m_image->setImageWidth(edge);
    m_image->setGeometry((width() - edge) / 2, (height() - edge) / 2, edge, edge);
}

void ResourceHeaderPicture::paintEvent(QPaintEvent *event) {
    if (!m_paintsGround) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The condition covers both the artwork and its colour, so artwork without a bgColor also
    // falls back to the surface. The theme is read at each paint rather than stored.
    painter.fillRect(rect(), m_artwork && m_artwork->bgColor ? *m_artwork->bgColor
                                                             : m_ui.theme.colors().surface);
}

} // namespace

QWidget *makeResourceHeaderPicture(ui::UiContext ui, const QString &key,
                                   std::optional<apple::Artwork> artwork,
                                   components::images::ImageLoader *loader, bool paintsGround,
                                   QWidget *parent) {
    return new ResourceHeaderPicture(ui, key, std::move(artwork), loader, paintsGround, parent);
}

// The font must be on the label before this call, because the height limit is measured from it
// once: a line spacing of 20 gives a limit of 60, and a later font change does not move it.
void addNarrowResourceNotes(QVBoxLayout *column, QLabel *notes, const QString &text) {
    notes->setTextFormat(resourceNotesFormat(text));
    notes->setMaximumHeight(QFontMetrics(notes->font()).lineSpacing() * 3);
    column->addWidget(notes);
}

void endNarrowResourceColumn(QVBoxLayout *column, QWidget *facts, QWidget *playButtons) {
    // The stretch takes the spare height, which pushes what is added after it to the bottom; texts
    // meant for the top must already be in the column.
    column->addStretch(1);
    column->addWidget(facts);
    if (playButtons != nullptr) {
        column->addWidget(playButtons);
    }
}

// The body must not have a layout yet. Sharing one cell gives the layers the same area but does
// not reorder siblings: a layer that is already a child of the body keeps its place in the child
// order.
void stackResourceLayers(QWidget *body, std::initializer_list<QWidget *> layers) {
    auto *stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    for (QWidget *layer : layers) {
        stack->addWidget(layer, 0, 0);
    }
}

QVBoxLayout *attachResourcePageFrame(QWidget &page, const QString &scaffoldKey) {
    ui::PageFrame frame;
    frame.showAppBar = false;
    frame.insetExpandedContent = false;
    frame.scaffoldKey = scaffoldKey;
    ui::PageFrame::attach(page, std::move(frame));
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

QLabel *inkResourceLabel(QLabel *label, const QString &key, const QFont &font,
                         const QColor &color) {
    label->setObjectName(key);
    label->setFont(font);
    label->setWordWrap(true);
    ui::setTextColor(*label, color);
    return label;
}

// The test is a heuristic on tags: "<b>Live</b>" gives rich text, "Live at nine" plain text.
Qt::TextFormat resourceNotesFormat(const QString &text) {
    return Qt::mightBeRichText(text) ? Qt::RichText : Qt::PlainText;
}

// Both buttons get their own copy of `play` and differ only in the flag, so it must hold a
// callable that outlives nothing but its own captures.
QWidget *makeResourcePlayButtons(ui::UiContext ui, std::function<void(bool shuffle)> play,
                                 std::optional<int> count, QWidget *parent) {
    auto *buttons = new components::play_buttons::PlayActionButtons(
        ui, {.play = [play] { play(false); }, .shuffle = [play] { play(true); }}, parent);
    buttons->setSongCount(count);
    return buttons;
}

WideResourceBody makeWideResourceBody(ui::UiContext ui, const QString &keyPrefix,
                                      components::images::ImageLoader *loader,
                                      const std::optional<apple::Artwork> &art,
                                      const QString &title) {
    using components::resource_header::WideResourceHeader;
    using components::resource_header::WideResourceHeaderContent;
    auto *body = new WideResourceHeader(ui, keyPrefix + QStringLiteral("_wide_header_artwork"));
    if (loader != nullptr) {
        body->setLoader(loader);
    }
    body->setArtwork(art ? art->url : std::nullopt, art.value_or(apple::Artwork{}));
    // Body and content are still two separate widgets without a parent here;
    // finishWideResourceBody joins them.
    auto *content =
        new WideResourceHeaderContent(ui, keyPrefix + QStringLiteral("_wide_header_title"));
    content->setTitle(title);
    return {body, content};
}

void addWideResourceNotes(const WideResourceBody &wide, QLabel *notes, const QString &text,
                          int gap) {
    // The gap is added even when the text is empty, and each call appends, so call this after the
    // lines that should stand above the notes.
    wide.content->description()->addSpacing(gap);
    notes->setTextFormat(resourceNotesFormat(text));
    wide.content->description()->addWidget(notes);
}

NarrowResourceBody makeNarrowResourceBody(ui::UiContext ui, const QString &keyPrefix,
                                          std::optional<apple::Artwork> artwork,
                                          components::images::ImageLoader *loader,
                                          bool paintsGround) {
    // The body has no parent until the caller places it; the picture is its child and is destroyed
    // with it.
    auto *body = new QWidget();
    body->setObjectName(keyPrefix + QStringLiteral("_narrow_header"));
    QWidget *picture = makeResourceHeaderPicture(ui, keyPrefix + QStringLiteral("_header_image"),
                                                 std::move(artwork), loader, paintsGround, body);
    return {body, picture};
}

// Call this once per body, as the last step: it fills the actions column, then links content to
// body and body to header. Only the play buttons may be null.
void finishWideResourceBody(components::resource_header::CollapsingResourceHeader *header,
                            const WideResourceBody &wide, QWidget *facts, QWidget *playButtons,
                            int gap) {
    auto *actions = ui::marginlessColumn(wide.content->actions(), gap);
    actions->addWidget(facts);
    if (playButtons != nullptr) {
        actions->addWidget(playButtons);
    }
    wide.body->setContent(wide.content);
    header->setBody(wide.body);
}

void clearResourceLayout(QLayout *layout) {
    // Each item is taken out before its widget is deleted, so the layout no longer refers to it.
    // Spacers have no widget, and deleting null does nothing. Deletion is immediate: pointers kept
    // to these widgets are invalid afterwards.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void openResourceSongArtist(router::BaseRouterDelegate *home, const apple::SongPtr &song) {
    // A null song and a song without an artist both end as an empty optional, so past the check
    // below `song` can be dereferenced.
    const std::optional<QString> id = song ? song->artistId() : std::nullopt;
    if (!id || id->isEmpty() || home == nullptr) {
        return;
    }
    base::navigation::ArtistNavigate::open(
        *home, {.id = id,
                .store = std::nullopt,
                .artwork = std::nullopt,
                .name = song->attributes ? song->attributes->artistName : std::nullopt});
}

} // namespace lirva::app::screens::resource_songs
