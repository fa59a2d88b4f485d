/*
 * Builds the rows of a discovery list and feeds them into a scrolling column a batch at a time.
 * `showRows` empties the column, stores a factory and makes the first batch; the scroll bar then
 * calls `makeMore`, which goes on from `m_made` until `m_count` is reached. `showSkeletons` fills
 * the same column with placeholders and leaves no factory, so scrolling adds nothing. Both go
 * through `clear`, which resets that shared state and keeps the column's closing stretch.
 */
#include "app/screens/discovery/discovery_list.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/cards/card_wrapper.h"
#include "app/components/glyph.h"
#include "app/components/images/music_image.h"
#include "app/components/lirva_icon.h"
#include "app/components/skeletons/card_skeleton.h"
#include "app/screens/discovery/discovery_style.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

namespace lirva::app::screens::discovery {
namespace {

QLabel *discoveryLine(const QString &text, const QFont &font, const QColor &color,
                      QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // Without this QLabel guesses the format, and a title that looks like markup would be drawn as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(0);
    // Ignored keeps a long text from widening the row: the line takes the width the layout gives
    // it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui::setTextColor(*label, color);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

} // namespace

QWidget *makeDiscoveryRow(ui::UiContext ui, const DiscoveryRowContent &content,
                          components::images::ImageLoader *loader, QWidget *parent) {
    const auto &theme = ui.theme.theme();
    auto *surface = new components::AppleInteractiveSurface(ui, parent);
    surface->setObjectName(content.key);
    surface->setCornerRadius(kDiscovery.rowRadius);
    surface->setMinimumExtent(QSize(0, kDiscovery.rowMinHeight));
    surface->setSemanticLabel(content.semanticLabel);
    auto *image = new components::images::MusicImage(ui.theme);
    image->setLoader(loader);
    image->setCornerRadius(kDiscovery.artworkRadius);
    image->setImageWidth(kDiscovery.artwork);
    image->setFixedSize(kDiscovery.artwork, kDiscovery.artwork);
    image->setUrlTemplate(content.artworkUrl);
    // Lets a click on the artwork through to the surface, which holds the tap handler.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *text = new QWidget;
    auto *lines = new QVBoxLayout(text);
    lines->setContentsMargins(0, kDiscovery.gap, 0, kDiscovery.gap);
    lines->setSpacing(2);
    lines->addWidget(discoveryLine(content.title, theme.font(theme.text.titleSmall),
                                   theme.colors.onSurface, text));
    lines->addWidget(discoveryLine(content.subtitle, theme.font(theme.text.bodyMedium),
                                   theme.colors.primary, text));
    auto *third = new QWidget(text);
    auto *thirdRow = new QHBoxLayout(third);
    thirdRow->setContentsMargins(0, 0, 0, 0);
    thirdRow->addWidget(
        discoveryLine(content.third, theme.font(theme.text.bodySmall), theme.hint, third), 1);
    if (!content.trailing.isEmpty()) {
        QLabel *count =
            discoveryLine(content.trailing, theme.font(theme.text.bodySmall), theme.hint, third);
        // The count keeps its own width, while the text beside it has stretch 1 and takes what is
        // left.
        count->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        count->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        thirdRow->addWidget(count);
    }
    lines->addWidget(third);
    std::vector<QWidget *> trailing;
    if (content.chevron) {
        QColor faint = theme.colors.onSurface;
        faint.setAlphaF(static_cast<float>(kDiscovery.chevronOpacity));
        auto *chevron =
            new components::LirvaIcon(components::Glyph::forward, kDiscovery.chevron, faint);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *box = new QWidget;
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(0, 0, kDiscovery.chevronGap, 0);
        boxRow->addWidget(chevron);
        trailing.push_back(box);
    }
    auto *row = new components::cards::CardWrapper(image, text, std::move(trailing));
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *card = new components::cards::CardWrapperWithDivider(ui.theme, row);
    surface->setChild(card);
    // The row spans the list's width.
    surface->layout()->setAlignment(card, Qt::Alignment());
    if (content.onTap) {
        surface->setOnTap(content.onTap);
    }
    return surface;
}

DiscoveryList::DiscoveryList(ui::UiContext ui, const QString &key, QWidget *parent)
    : QScrollArea(parent), m_ui(ui) {
    setObjectName(key);
    ui::scrollVerticallyOnly(*this);
    viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, kDiscovery.bottomMargin);
    m_column->setSpacing(0);
    // This stretch stays the last item: it holds a few rows at the top, and `clear` counts on it.
    m_column->addStretch(1);
    setWidget(m_content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // With a 600 px viewport and 3000 px of content, the next batch is made from a scroll
        // value of 2000 on (2000 + 600 + 400).
        if (value + viewport()->height() + kDiscovery.rowsAheadPx >= m_content->height()) {
            makeMore();
        }
    });
}

void DiscoveryList::clear() {
    while (m_column->count() > 1) {
        QLayoutItem *item = m_column->takeAt(0);
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, so the old row is hidden at once and can't show
            // beside the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // `takeAt` hands over the layout item but not its widget, hence the two separate
        // deletions.
        delete item;
    }
    m_made = 0;
    m_count = 0;
    m_factory = {};
    m_skeletons = false;
}

// Rebuilds from the first row even when the count is unchanged, because the factory may now stand
// for other data.
void DiscoveryList::showRows(int count, RowFactory factory) {
    clear();
    m_count = count;
    m_factory = std::move(factory);
    makeMore();
}

void DiscoveryList::showSkeletons(int count) {
    // The same placeholders stay in place when the loading state is drawn again.
    if (m_skeletons && m_count == count) {
        return;
    }
    clear();
    m_skeletons = true;
    m_count = count;
    for (int index = 0; index < count; ++index) {
        m_column->insertWidget(
            index, components::skeletons::makeCardSkeleton(
                       m_ui.theme, components::skeletons::WidgetMode::tertiary, m_content));
    }
    m_made = count;
}

// Makes at most one batch: for 70 rows, successive calls bring `m_made` to 30, 60 and 70, and
// later calls return at once. `m_made` is both the next index asked of the factory and the row's
// place in the column, ahead of the stretch.
void DiscoveryList::makeMore() {
    if (!m_factory || m_made >= m_count) {
        return;
    }
    const int until = std::min(m_count, m_made + kDiscovery.rowBatch);
    for (; m_made < until; ++m_made) {
        if (QWidget *row = m_factory(m_made, m_content)) {
            m_column->insertWidget(m_made, row);
        }
    }
}

void DiscoveryList::jumpToTop() {
    verticalScrollBar()->setValue(0);
}

} // namespace lirva::app::screens::discovery
