/*
 * Builds the vertical navigation in one of two fixed forms, a narrow rail or a wide bar, from a
 * list of menu items and a selected index. The constructor stacks a header, whose mark leads home,
 * over a scrolling list with one entry per item in grouped order. Taps on the mark and on entries
 * end in the item's own `open` callback, unless the entry is already selected. Selection is held
 * as a route: the index is turned into one, and entries with that route are marked. `entries_`
 * runs parallel to `items_`, so one index serves both, and the tap handlers depend on that. The
 * small painted widgets here read the theme's colours while painting.
 */
#include "app/components/scaffold/adaptive_side_navigation.h"

#include "app/components/branding/lirva_logo.h"
#include "app/components/lirva_icon.h"
#include "app/components/scaffold/navigation_entry.h"
#include "app/components/scaffold/remembered_navigation_list.h"
#include "app/components/settings_list.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/navigation_styles.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lirva::app::components::scaffold {

namespace kit = ui::theme::kit;
using ui::theme::faded;

// The range is checked before the cast, since -1 cast to size_t would become a huge index. With
// two items, 0 and 1 give a route, while -1 and 2 give none.
std::optional<QString> selectedRouteOf(const std::vector<MenuModel> &items, int selectedIndex) {
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(items.size())) {
        return std::nullopt;
    }
    return items[static_cast<std::size_t>(selectedIndex)].route;
}

// `below` only adds to the fixed height, so it is not stored. With 8 above and 8 below the widget
// is 17 high. The line's colour is looked up at paint time, so a theme change needs no more than a
// repaint.
NavigationDivider::NavigationDivider(ui::UiContext ui, int sideInset, int above, int below,
                                     double opacity, QWidget *parent)
    : QWidget(parent), ui_(ui), side_(sideInset), above_(above), opacity_(opacity) {
    setFixedHeight(above + 1 + below);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

void NavigationDivider::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(faded(ui_.theme.theme().divider, opacity_), kit::sideNavigation.dividerThickness));
    // The half pixel puts the line's centre in the middle of its pixel row; on a whole coordinate,
    // antialiasing would smear a one-pixel line over two rows.
    const double y = above_ + 0.5;
    painter.drawLine(QPointF(side_, y), QPointF(width() - side_, y));
}

NavigationLogoBox::NavigationLogoBox(qreal maxHeight, QString key, QWidget *parent)
    : QWidget(parent), maxHeight_(maxHeight), key_(std::move(key)) {
    // Rounded up so that a fractional height still fits: 27.5 gives a box of 28.
    setFixedHeight(static_cast<int>(std::ceil(maxHeight)));
    // With the width ignored as a hint, the layout may make the box narrower than the word-mark;
    // `resizeEvent` then picks a smaller logo to suit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    rebuild(maxHeight);
}

// Replaces the logo by a new one of the given height, since the height is set when it is
// constructed. Differences under half a pixel keep the present logo, so a resize that leaves the
// height alone does not recreate the widget. Pointers got earlier from `logo()` are invalid after
// a replacement.
void NavigationLogoBox::rebuild(qreal height) {
    if (logo_ != nullptr && std::abs(height - shownHeight_) < 0.5) {
        return;
    }
    delete logo_;
    shownHeight_ = height;
    auto *logo = new branding::LirvaFullLogo(height, Qt::AlignLeading | Qt::AlignVCenter, this);
    logo->setObjectName(key_);
    logo->setGeometry(rect());
    // A child added to a parent that is already visible stays hidden until it is shown, as happens
    // on a rebuild during a resize.
    logo->show();
    logo_ = logo;
}

void NavigationLogoBox::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The word-mark's proportions, read once from a sample of it.
    static const double aspect = [] {
        const branding::LirvaFullLogo sample(100);
        return sample.sizeHint().width() / 100.0;
    }();
    // The height the width allows, in whole pixels, capped at the maximum. For an aspect of 4 and
    // a maximum of 30, a width of 100 gives 25, while 200 would allow 50 and gives 30.
    rebuild(std::min(maxHeight_, std::floor(width() / aspect)));
    // Needed even when `rebuild` kept the logo, because the box itself has a new size.
    logo_->setGeometry(rect());
}

NavigationBrandMark::NavigationBrandMark(ui::UiContext ui, int edge, double radius, int glyph,
                                         QWidget *parent)
    : QWidget(parent), ui_(ui), radius_(radius), glyph_(glyph) {
    setFixedSize(edge, edge);
    setAccessibleName(QStringLiteral("Lirva"));
}

void NavigationBrandMark::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto &colors = ui::theme::UiKitColors::of(ui_.theme.brightness());
    // The gradient spans the current width, from left to right in either direction of text.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, colors.brand);
    gradient.setColorAt(0.5, colors.accentViolet);
    gradient.setColorAt(1, colors.accentBlue);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(path, gradient);
    // Centres the glyph: an edge of 40 with a glyph of 24 leaves 8 on each side.
    const QRectF box((width() - glyph_) / 2.0, (height() - glyph_) / 2.0, glyph_, glyph_);
    components::paintGlyph(painter, box, components::Glyph::brandMark, colors.white);
}

NavigationHomeLink::NavigationHomeLink(ui::UiContext ui, QWidget *mark, double radius,
                                       Handler goHome, QWidget *parent)
    : AppleInteractiveSurface(ui, parent) {
    // The link takes ownership here, then fills the layout its base class must already have set
    // up.
    mark->setParent(this);
    // The whole link is the mark: it follows the link's size.
    layout()->addWidget(mark);
    setCornerRadius(radius);
    setSemanticLabel(QStringLiteral("Lirva"));
    const QString home = l10n::CustomLocalization().main_page();
    setTooltipText(home);
    setAccessibleDescription(home);
    setOnTap(std::move(goHome));
}

// `expanded` decides the header, the entries and the gaps while they are built and is not changed
// afterwards, so switching form takes a new widget. `setupList` must run before `list_` is added
// to the column, as it creates it.
AdaptiveSideNavigation::AdaptiveSideNavigation(ui::UiContext ui, std::vector<MenuModel> items,
                                               int selectedIndex, bool expanded, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , items_(std::move(items))
    , selectedIndex_(selectedIndex)
    , expanded_(expanded) {
    setObjectName(expanded ? QStringLiteral("adaptive_navigation_expanded")
                           : QStringLiteral("adaptive_navigation_compact"));
    auto *column = ui::marginlessColumn(this);
    auto *header = new QWidget(this);
    setupHeader(header);
    column->addWidget(header);
    setupList();
    column->addWidget(list_, 1);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

// The word-mark's link takes the whole row, so its logo box can follow the bar's width; the brand
// mark has a fixed size and is centred instead.
void AdaptiveSideNavigation::setupHeader(QWidget *header) {
    auto *row = new QHBoxLayout(header);
    const auto goHome = [this] { openHome(); };
    if (expanded_) {
        header->setFixedHeight(kit::sideNavigation.expandedHeader);
        row->setContentsMargins(kit::sideNavigation.expandedHeaderInset, 0,
                                kit::sideNavigation.expandedHeaderInset, 0);
        homeLink_ = new NavigationHomeLink(
            ui_,
            new NavigationLogoBox(kit::sideNavigation.logoHeight,
                                  QStringLiteral("adaptive_navigation_full_logo")),
            kit::sideNavigation.brandRadius, goHome, header);
        row->addWidget(homeLink_, 1);
    } else {
        header->setFixedHeight(kit::sideNavigation.compactHeader);
        row->setContentsMargins(kit::sideNavigation.compactHeaderInset, 0,
                                kit::sideNavigation.compactHeaderInset, 0);
        auto *mark = new NavigationBrandMark(ui_, kit::sideNavigation.brandTile,
                                             kit::sideNavigation.brandRadius,
                                             kit::sideNavigation.brandGlyph);
        mark->setObjectName(QStringLiteral("adaptive_navigation_brand_mark"));
        homeLink_ =
            new NavigationHomeLink(ui_, mark, kit::sideNavigation.brandRadius, goHome, header);
        row->addWidget(homeLink_, 0, Qt::AlignCenter);
    }
    homeLink_->setObjectName(QStringLiteral("adaptive_navigation_home_link"));
}

void AdaptiveSideNavigation::openHome() {
    // As a tap on the home entry: nothing while home is shown.
    const int index = NavigationMenu::indexOfRoute(items_, NavigationMenu::homeRoute());
    // A negative index means the menu has no home entry. The check must come first, since the
    // index is used on `entries_` right after it.
    if (index < 0 || entries_[static_cast<std::size_t>(index)]->isSelected()) {
        return;
    }
    // `open` is a copy, so the function being run stays alive even if opening the page replaces
    // this widget and its items.
    if (const auto open = items_[static_cast<std::size_t>(index)].open) {
        open();
    }
}

void AdaptiveSideNavigation::setupList() {
    const auto &s = kit::sideNavigation;
    // The scroll offset lives outside this widget: it is read here and written back by the
    // callback. Rail and side bar use the same one, so the position carries over when one replaces
    // the other.
    list_ = new RememberedNavigationList(
        ui_, QStringLiteral("adaptive_navigation_scroll_view"),
        NavigationScrollMemory::sideOffset(),
        [](double offset) { NavigationScrollMemory::sideOffset() = offset; },
        QMargins(0, 0, 0, s.listBottom), this);
    QVBoxLayout *column = list_->column();
    const l10n::CustomLocalization texts;
    const std::optional<QString> selectedRoute = selectedRouteOf(items_, selectedIndex_);
    const int side = expanded_ ? s.expandedSide : s.compactSide;
    const int dividerInset = expanded_ ? s.dividerExpandedInset : s.dividerCompactInset;
    const NavigationMenu::Groups groups = NavigationMenu::groups(items_);
    // Must be called in ascending item order without gaps, so that the entry pushed last sits at
    // the same index as its item. The tap handler outlives this function, hence its own copy of
    // the index, and it asks for the selection at tap time, which keeps it right after
    // `setSelectedIndex`.
    const auto addEntry = [&](std::size_t index, bool highlight) {
        const MenuModel &item = items_[index];
        const bool selected = selectedRoute && item.route == *selectedRoute;
        // Tapping the selected entry does nothing: its page is shown.
        auto onTap = [this, index] {
            if (entries_[index]->isSelected()) {
                return;
            }
            const auto open = items_[index].open;
            if (open) {
                open();
            }
        };
        auto *entry = new NavigationEntry(ui_, item,
                                          expanded_ ? NavigationEntryVariant::expanded
                                                    : NavigationEntryVariant::compact,
                                          highlight, selected, std::move(onTap), list_->widget());
        list_->addEntryRow(entry, groups.startsGroup(index), side, s.neighbourGap);
        entries_.push_back(entry);
    };
    const int firstGap = expanded_ ? s.firstDividerExpandedGap : s.firstDividerCompactGap;
    // Home leads, on its own: above the highlights' label in the side bar,
    // above a divider in the rail.
    for (std::size_t i = 0; i < groups.highlights; ++i) {
        addEntry(i, false);
    }
    if (expanded_) {
        list_->addSectionLabel(texts.navigationHighlights(),
                               QStringLiteral("adaptive_navigation_section_features"));
    } else if (groups.highlights > 0) {
        // Added only when an entry stands above it; otherwise the rail would begin with a divider.
        column->addWidget(
            new NavigationDivider(ui_, dividerInset, firstGap, firstGap, 1, list_->widget()));
    }
    for (std::size_t i = groups.highlights; i < groups.music; ++i) {
        addEntry(i, true);
    }
    column->addWidget(
        new NavigationDivider(ui_, dividerInset, firstGap, firstGap, 1, list_->widget()));
    if (expanded_) {
        list_->addSectionLabel(texts.navigationYourMusic(),
                               QStringLiteral("adaptive_navigation_section_music"));
    }
    for (std::size_t i = groups.music; i < groups.rest; ++i) {
        addEntry(i, false);
    }
    column->addWidget(
        new NavigationDivider(ui_, dividerInset, s.dividerGap, s.dividerGap, 1, list_->widget()));
    for (std::size_t i = groups.rest; i < groups.end; ++i) {
        addEntry(i, false);
    }
    // Takes up the spare height, so the rows stay together at the top of a tall window.
    column->addStretch(1);
}

// Updates the existing entries in place, which keeps the scroll position. Matching goes by route,
// so items sharing a route are marked together, and an index outside the list clears every mark.
void AdaptiveSideNavigation::setSelectedIndex(int index) {
    selectedIndex_ = index;
    const std::optional<QString> route = selectedRouteOf(items_, index);
    for (NavigationEntry *entry : entries_) {
        entry->setSelected(route && entry->item().route == *route);
    }
}

void AdaptiveSideNavigation::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const auto &t = ui_.theme.theme();
    painter.fillRect(rect(), t.scaffoldBackground);
    painter.setPen(QPen(faded(t.colors.outlineVariant, kit::sideNavigation.borderOpacity), 1));
    // The border lies on the side facing the content: at a width of 80 it is drawn at 79.5, or at
    // 0.5 when the layout runs right to left.
    const double x = layoutDirection() == Qt::RightToLeft ? 0.5 : width() - 0.5;
    painter.drawLine(QPointF(x, 0), QPointF(x, height()));
}

} // namespace lirva::app::components::scaffold
