/*
 * Lays out one scrolling column whose two grids, the shortcuts and the recent songs, are fitted to
 * the page's width by layoutShortcuts. Queue changes arrive through reload, which filters and
 * compares the songs, and size changes arrive through resizeEvent; both lead to layoutShortcuts.
 * The stored column counts decide whether a grid is rearranged, and reload sets the shelf's count
 * to zero to force new tiles. The first show event notifies the app and schedules the tour.
 */
#include "app/screens/home/home_page.h"

#include "app/components/cards/resource_grid.h"
#include "app/components/settings_list.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/home/home_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/page_frame.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"
#include "utils/scheduler.h"

#include <QtGui/QShowEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::home {

namespace {

void homeSetTextStyle(QLabel *label, const ui::theme::CustomTheme &theme,
                      ui::theme::TextStyle style, const QColor &colour) {
    label->setFont(theme.theme().font(style));
    ui::setTextColor(*label, colour);
}

} // namespace

// The order matters: applyTheme uses the labels that setupContent creates, and a queue change
// calls reload, which needs the finished shelf. Callbacks that were left empty are skipped.
HomePage::HomePage(ui::UiContext ui, HomePageDeps deps, QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("homePage"));
    setupFrame();
    setupContent();
    applyTheme();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    if (deps_.watchRecentSongs) {
        deps_.watchRecentSongs(this, [this]() { reload(); });
    }
    if (deps_.started) {
        deps_.started();
    }
}

void HomePage::setupFrame() {
    ui::PageFrame frame;
    ui::PageFrame::attach(*this, std::move(frame));
}

void HomePage::setupContent() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("home_scroll"));
    ui::scrollVerticallyOnly(*scroll_);
    scroll_->viewport()->setAutoFillBackground(false);
    // Every part of the page is reached by Tab and scrolled into view: the
    // area itself is no stop of its own (a screen reader heard a nameless
    // frame there).
    scroll_->setFocusPolicy(Qt::NoFocus);
    // Made without a parent, because setWidget below hands it to the scroll area, which then owns
    // it.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("home_content"));
    content_->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content_);
    column_->setSpacing(0);
    const l10n::CustomLocalization texts;
    title_ = new QLabel(texts.main_page(), content_);
    title_->setObjectName(QStringLiteral("home_title"));
    column_->addWidget(title_);
    column_->addSpacing(kHome.titleGap);
    setupShortcuts();
    column_->addSpacing(kHome.sectionGap);
    setupShelf();
    if (deps_.body) {
        column_->addSpacing(kHome.sectionGap);
        // The callback may return null, and then only the gap above is added. A body that already
        // has an object name keeps it.
        body_ = deps_.body(content_);
        if (body_ != nullptr) {
            body_->setObjectName(body_->objectName().isEmpty() ? QStringLiteral("home_body")
                                                               : body_->objectName());
            column_->addWidget(body_);
        }
    }
    // Takes up spare height, so a short page stays packed at the top instead of spreading its
    // parts.
    column_->addStretch(1);
    // The content gets its layout and children before this call, since a scroll area expects the
    // layout to be in place when the widget is set.
    scroll_->setWidget(content_);
    ui::OverlayScrollBar::install(ui_.theme, scroll_);
    outer->addWidget(scroll_);
}

void HomePage::setupShortcuts() {
    const l10n::CustomLocalization texts;
    auto *label = new components::LirvaSectionLabel(ui_, texts.navigationYourMusic(), QMargins(),
                                                    kHome.sectionLabelSize, content_);
    label->setObjectName(QStringLiteral("home_your_music"));
    column_->addWidget(label);
    column_->addSpacing(kHome.labelGap);
    auto *grid = new QWidget(content_);
    grid->setObjectName(QStringLiteral("home_shortcuts"));
    shortcutGrid_ = new QGridLayout(grid);
    shortcutGrid_->setContentsMargins(0, 0, 0, 0);
    shortcutGrid_->setHorizontalSpacing(kHome.rowGap);
    shortcutGrid_->setVerticalSpacing(kHome.rowGap);
    for (const components::scaffold::MenuModel &entry : deps_.shortcuts) {
        components::SettingsRowOptions options;
        options.title = entry.title;
        options.glyph = entry.icon;
        options.tint = entry.accent;
        options.chevron = true;
        // Copies the opener into the row's handler. An entry without one still gets a row, but its
        // tap does nothing.
        options.onTap = [open = entry.open]() {
            if (open) {
                open();
            }
        };
        auto *row = new components::SettingsListRow(ui_, std::move(options), grid);
        row->setObjectName(QStringLiteral("home_shortcut_") + entry.key);
        // Kept in entry order, because layoutShortcuts works out each row's cell from its index
        // here.
        shortcutRows_.push_back(row);
    }
    column_->addWidget(grid);
    // The shelf does not exist yet, so this call sets the margins, places the shortcut rows and
    // returns at the check for a null shelfGrid_.
    layoutShortcuts();
}

void HomePage::setupShelf() {
    const l10n::CustomLocalization texts;
    shelfTitle_ = new QLabel(texts.recentTitle(), content_);
    shelfTitle_->setObjectName(QStringLiteral("home_recent_title"));
    column_->addWidget(shelfTitle_);
    shelfSubtitle_ = new QLabel(texts.songRecentHeader(), content_);
    shelfSubtitle_->setObjectName(QStringLiteral("home_recent_subtitle"));
    shelfSubtitle_->setWordWrap(true);
    column_->addWidget(shelfSubtitle_);
    column_->addSpacing(kHome.titleGap);
    shelf_ = new QWidget(content_);
    shelf_->setObjectName(QStringLiteral("home_recent_shelf"));
    shelfGrid_ = new QGridLayout(shelf_);
    shelfGrid_->setContentsMargins(0, 0, 0, 0);
    shelfGrid_->setHorizontalSpacing(kHome.shelfGap);
    shelfGrid_->setVerticalSpacing(kHome.shelfGap);
    // Keeps a shelf with few tiles packed at its leading top corner instead of spread over the
    // full width.
    shelfGrid_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    column_->addWidget(shelf_);
    // While nothing was played the shelf's place says how to start, under
    // the shelf's own title.
    auto *panel =
        new components::ModernStatePanel(ui_, components::Glyph::musicNote, texts.recentTitle(),
                                         texts.currentEmpty(), nullptr, {}, true);
    panel->setObjectName(QStringLiteral("home_recent_empty"));
    panel->setMaximumWidth(kHome.emptyWidth);
    empty_ = new QWidget(content_);
    auto *row = new QHBoxLayout(empty_);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretches 1, 2 and 1 centre the panel and offer it about half the row: near 300 of 600
    // pixels, while at 1000 its maximum of 440 applies and the sides take the rest.
    row->addStretch(1);
    row->addWidget(panel, 2);
    row->addStretch(1);
    column_->addWidget(empty_);
    // Has to come last, because it ends in layoutShortcuts, which uses the shelf, its two labels
    // and the empty note.
    reload();
}

int HomePage::shelfCount() const {
    return shelfGrid_ != nullptr ? shelfGrid_->count() : 0;
}

void HomePage::reload() {
    std::vector<apple::SongPtr> songs =
        deps_.recentSongs ? deps_.recentSongs() : std::vector<apple::SongPtr>();
    // Null songs go before the cut, so they take no place on the shelf and layoutShortcuts can
    // dereference what is left. Of 15 remaining songs the first 12 are kept.
    songs.erase(std::remove(songs.begin(), songs.end(), nullptr), songs.end());
    if (songs.size() > static_cast<std::size_t>(kHome.shelfCount)) {
        songs.resize(static_cast<std::size_t>(kHome.shelfCount));
    }
    // The queue's states come often (the position moves every second):
    // the same songs keep their tiles.
    if (shelfColumns_ != 0 && songs == songs_) {
        return;
    }
    songs_ = std::move(songs);
    // Zero is never a computed column count, since that is at least 1, so layoutShortcuts cannot
    // take its early return and builds the tiles anew.
    shelfColumns_ = 0;
    layoutShortcuts();
}

void HomePage::layoutShortcuts() {
    // The page's own width: the scroll area's content follows it only
    // after this page has been laid out.
    const int available = width();
    const int margin = width() >= kHome.wideFrom ? kHome.wideMargin : kHome.margin;
    if (column_ != nullptr) {
        column_->setContentsMargins(margin, kHome.top, margin, kHome.bottom);
    }
    // A page narrower than its margins counts as zero, not negative. At a width of 1000 the
    // margins of 32 leave 936, which gives two shortcut columns; from 1024 on the 960 left gives
    // three.
    const int inner = std::max(0, available - 2 * margin);
    const int columns = inner >= kHome.threeColumnsFrom ? 3 : inner >= kHome.twoColumnsFrom ? 2 : 1;
    if (columns != columns_) {
        columns_ = columns;
        // removeWidget only takes a row out of the grid and does not delete it, so the same row
        // widgets are placed again below. With two columns, index 3 lands in row 1, column 1.
        for (QWidget *row : shortcutRows_) {
            shortcutGrid_->removeWidget(row);
        }
        for (std::size_t i = 0; i < shortcutRows_.size(); ++i) {
            const int index = static_cast<int>(i);
            shortcutGrid_->addWidget(shortcutRows_[i], index / columns, index % columns);
        }
        // Goes over all three columns because a grid remembers the stretch of columns no longer in
        // use. After a change from three to one, the old values would still claim width for empty
        // columns.
        for (int c = 0; c < 3; ++c) {
            shortcutGrid_->setColumnStretch(c, c < columns ? 1 : 0);
        }
    }
    if (shelfGrid_ == nullptr) {
        return;
    }
    const int tile = width() >= kHome.wideFrom ? kHome.tileWidth : kHome.narrowTileWidth;
    // One gap is added to the width because n tiles need only n - 1 gaps. For a page 1000 wide
    // this is (936 + 16) / (148 + 16), so 5 columns. The lower bound of 1 also keeps the divisions
    // below valid.
    const int shelfColumns = std::max(1, (inner + kHome.shelfGap) / (tile + kHome.shelfGap));
    // Most steps of a window resize end here and keep the existing tiles.
    if (shelfColumns == shelfColumns_) {
        return;
    }
    shelfColumns_ = shelfColumns;
    ui::deleteLayoutItems(*shelfGrid_);
    // Two full rows at most: a shelf, not a list.
    const int count = std::min<int>(static_cast<int>(songs_.size()),
                                    std::min(kHome.shelfCount, shelfColumns * 2));
    // Five columns show at most 10 songs. Eight columns would have room for 16, but the limit of
    // 12 applies and the second row holds 4.
    for (int i = 0; i < count; ++i) {
        // A song without attributes still gets its tile, with an empty name and no artwork.
        const apple::Song &song = *songs_[static_cast<std::size_t>(i)];
        const QString name =
            song.attributes ? song.attributes->name.value_or(QString()) : QString();
        const std::optional<apple::Artwork> artwork =
            song.attributes ? song.attributes->artwork : std::nullopt;
        auto *card =
            new components::cards::ResourceTile(ui_.theme, artwork, name, tile, false, shelf_);
        card->setObjectName(QStringLiteral("home_recent_") + QString::number(i));
        shelfGrid_->addWidget(card, i / shelfColumns, i % shelfColumns);
    }
    // The shelf with its headings and the empty note share one place, so they are switched
    // together from the same count.
    shelf_->setVisible(count > 0);
    shelfTitle_->setVisible(count > 0);
    shelfSubtitle_->setVisible(count > 0);
    empty_->setVisible(count == 0);
}

void HomePage::applyTheme() {
    const ui::theme::CustomTheme &theme = ui_.theme;
    // The style is copied before its weight changes, so the theme's own text style stays as it is.
    ui::theme::TextStyle heading = theme.theme().text.headlineMedium;
    heading.weight = QFont::Bold;
    homeSetTextStyle(title_, theme, heading, theme.colors().onSurface);
    ui::theme::TextStyle section = theme.theme().text.titleLarge;
    section.weight = QFont::DemiBold;
    homeSetTextStyle(shelfTitle_, theme, section, theme.colors().onSurface);
    homeSetTextStyle(shelfSubtitle_, theme, theme.theme().text.bodyMedium,
                     theme.colors().onSurfaceVariant);
    // Text starts at the reading edge of the layout, whatever the text's
    // own direction.
    const Qt::Alignment leading =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
        Qt::AlignAbsolute | Qt::AlignVCenter;
    // AlignAbsolute stops Qt from mirroring the side again, which is why the side is chosen by
    // hand above and must be chosen anew when the layout direction changes.
    for (QLabel *label : {title_, shelfTitle_, shelfSubtitle_}) {
        label->setAlignment(leading);
    }
}

void HomePage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyTheme();
    }
}

void HomePage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutShortcuts();
}

void HomePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Show events come again whenever the page returns to the screen. The flag is set before the
    // callbacks, so a show event raised from within them does not start this twice.
    if (shown_) {
        return;
    }
    shown_ = true;
    if (deps_.firstShown) {
        deps_.firstShown();
    }
    runTour();
}

void HomePage::runTour() {
    // A missing callback or a missing stored value both count as not shown yet.
    const bool shown = deps_.tourShown && deps_.tourShown().value_or(false);
    if (shown || !deps_.tourAllowed) {
        return;
    }
    // Both scheduled calls run later, when the page may be gone; the guarded pointer is then null
    // and they do nothing.
    const QPointer<HomePage> self(this);
    // After the first frame, and again a second later, when the frame has
    // certainly laid out the pill the tour points at.
    ui_.scheduler.schedule(0, this, [self]() {
        if (self && self->deps_.startTour) {
            self->deps_.startTour();
        }
    });
    // The tour is stored as shown only after this second start. If the page is destroyed within
    // the first second, nothing is stored and a later page can run the tour again.
    ui_.scheduler.schedule(kTourRepeatMs, this, [self]() {
        if (!self) {
            return;
        }
        if (self->deps_.startTour) {
            self->deps_.startTour();
        }
        if (self->deps_.setTourShown) {
            self->deps_.setTourShown();
        }
    });
}

} // namespace lirva::app::screens::home
