/*
 * Lays a dimming overlay over a host widget and slides a navigation panel in from the leading
 * edge. Construction builds the panel with its entries and home link; open() then sends slide_
 * towards 1. The slide's callback drives the rest: it places the panel from the current value,
 * repaints the scrim and, once a close has run down to 0, hides the overlay, emits closed() and
 * schedules its deletion. Entry taps, Escape and a press beside the panel all go through close(),
 * so after closed() a new drawer has to be built.
 */
#include "app/components/scaffold/navigation_drawer.h"

#include "app/components/branding/lirva_logo.h"
#include "app/components/scaffold/adaptive_side_navigation.h"
#include "app/components/scaffold/navigation_entry.h"
#include "app/components/scaffold/remembered_navigation_list.h"
#include "app/components/settings_list.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/backdrop_blur.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/navigation_styles.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lirva::app::components::scaffold {

namespace kit = ui::theme::kit;
using ui::theme::faded;

namespace {

// The panel: the blurred page behind, veiled by the page background.
class NavigationDrawerPanel final : public QWidget {
public:
    // Takes a reference to the owner's pointer, not a copy, so each paint reads its current value.
    // The variable passed in must therefore stay in place for as long as the panel can paint.
    NavigationDrawerPanel(ui::UiContext ui, ui::BackdropBlur *&backdrop, QWidget *parent)
        : QWidget(parent), ui_(ui), backdrop_(backdrop) {
        setObjectName(QStringLiteral("drawer_navigation"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        if (backdrop_ != nullptr) {
            backdrop_->paint(painter, *this, rect());
        }
        // The veil goes on after the blur; in the opposite order the blurred page would cover it.
        painter.fillRect(rect(),
                         faded(ui_.theme.theme().scaffoldBackground, kit::drawer.fillOpacity));
    }

private:
    ui::UiContext ui_;
    ui::BackdropBlur *&backdrop_;
};

} // namespace

NavigationDrawer::NavigationDrawer(ui::UiContext ui, std::vector<MenuModel> items,
                                   int selectedIndex, QWidget *host, QWidget *behind)
    : QWidget(host)
    , ui_(ui)
    , items_(std::move(items))
    , selectedIndex_(selectedIndex)
    , slide_(ui.scheduler, this, [this] {
        placePanel();
        update();
        // The value is also 0 before the first opening, so closing_ is what tells a finished close
        // from a drawer that has yet to slide in.
        if (closing_ && !slide_.isRunning() && slide_.value() <= 0) {
            hide();
            Q_EMIT closed();
            // This runs inside a callback of slide_, which is a member, so the deletion is left to
            // the event loop; deleting at once would destroy the motion while it is still calling.
            deleteLater();
        }
    }) {
    setObjectName(QStringLiteral("drawer_navigation_overlay"));
    setFocusPolicy(Qt::StrongFocus);
    backdrop_ = new ui::BackdropBlur(behind, kit::drawer.blurSigma, this);
    // The panel must exist before the overlay gets its size, because resizeEvent() goes through
    // placePanel(), which uses panel_.
    setupPanel();
    setGeometry(host->rect());
    host->installEventFilter(this);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        backdrop_->invalidate();
        update();
        panel_->update();
    });
}

// Measured against the window, not the host. With a fraction of 0.82 a window 400 wide gives 328;
// placePanel() caps the result where the overlay itself is narrower.
int NavigationDrawer::panelWidth() const {
    const QWidget *win = window();
    const int windowWidth = win != nullptr ? win->width() : width();
    return static_cast<int>(std::lround(windowWidth * kit::drawer.widthFraction));
}

void NavigationDrawer::setupPanel() {
    panel_ = new NavigationDrawerPanel(ui_, backdrop_, this);
    auto *column = ui::marginlessColumn(panel_);
    const auto &s = kit::drawer;
    auto *header = new QWidget(panel_);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(s.headerSide, s.headerTop, s.headerSide, s.headerBottom);
    // The mark leads home like the home entry: the drawer closes first.
    auto *homeLink = new NavigationHomeLink(
        ui_, new NavigationLogoBox(s.logoHeight, QStringLiteral("drawer_navigation_full_logo")),
        kit::sideNavigation.brandRadius, [this] { openHome(); }, header);
    homeLink->setObjectName(QStringLiteral("drawer_navigation_home_link"));
    headerRow->addWidget(homeLink, 1);
    column->addWidget(header);
    column->addWidget(new NavigationDivider(ui_, 0, 0, 0, 1, panel_));
    setupList(panel_);
    // The list is the part of the column that stretches, so it takes the spare height between
    // header and footer.
    column->addWidget(list_, 1);
    auto *footerBox = new QWidget(panel_);
    auto *footerRow = new QHBoxLayout(footerBox);
    footerRow->setContentsMargins(s.footerInset, s.footerInset, s.footerInset, s.footerInset);
    auto *footer =
        new QLabel(QStringLiteral("lirva").toUpper() + QStringLiteral(" MUSIC"), footerBox);
    footer->setObjectName(QStringLiteral("drawer_navigation_footer"));
    // Applied once by hand and then on each theme change. The connection uses the label as its
    // context, so it ends with the label.
    const auto applyFooterTheme = [this, footer] {
        const auto &t = ui_.theme.theme();
        ui::theme::TextStyle style = t.text.labelSmall;
        style.weight = QFont::ExtraBold;
        style.letterSpacing = kit::drawer.footerLetterSpacing;
        footer->setFont(t.font(style));
        QPalette palette = footer->palette();
        palette.setColor(QPalette::WindowText,
                         faded(t.colors.onSurface, kit::drawer.footerOpacity));
        footer->setPalette(palette);
    };
    applyFooterTheme();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, footer, applyFooterTheme);
    footerRow->addWidget(footer);
    column->addWidget(footerBox);
}

void NavigationDrawer::setupList(QWidget *panel) {
    const auto &s = kit::drawer;
    // The offset is kept outside the drawer because the drawer deletes itself on closing; the next
    // one starts from the stored position.
    list_ = new RememberedNavigationList(
        ui_, QStringLiteral("drawer_navigation_scroll_view"),
        NavigationScrollMemory::drawerOffset(),
        [](double offset) { NavigationScrollMemory::drawerOffset() = offset; },
        QMargins(0, s.listVertical, 0, s.listVertical), panel);
    QVBoxLayout *column = list_->column();
    const l10n::CustomLocalization texts;
    // Selection goes by route, and the value is fixed here: the tap handlers below keep their own
    // copy of it.
    const std::optional<QString> selectedRoute = selectedRouteOf(items_, selectedIndex_);
    const NavigationMenu::Groups groups = NavigationMenu::groups(items_);
    // Captures by reference, which holds because it is called within this function alone. The tap
    // handler it creates lives on with the entry and so captures by value.
    const auto addEntry = [&](std::size_t index, bool highlight) {
        const MenuModel &item = items_[index];
        const bool selected = selectedRoute && item.route == *selectedRoute;
        // Closing comes first; the page opens unless it is the one shown.
        auto onTap = [this, index, selectedRoute] {
            const MenuModel &tapped = items_[index];
            const bool shown = selectedRoute && tapped.route == *selectedRoute;
            // Copied out before close(), so the call below does not depend on what happens to the
            // drawer or its items.
            const auto open = tapped.open;
            close();
            if (!shown && open) {
                open();
            }
        };
        auto *entry = new NavigationEntry(ui_, item, NavigationEntryVariant::drawer, highlight,
                                          selected, std::move(onTap), list_->widget());
        list_->addEntryRow(entry, groups.startsGroup(index), s.side, s.neighbourGap);
        // The loops below run over adjoining index ranges from 0 to groups.end, so entries_ keeps
        // the order of items_ and shares its indexes.
        entries_.push_back(entry);
    };
    // Home leads, on its own, above the highlights' label.
    for (std::size_t i = 0; i < groups.highlights; ++i) {
        addEntry(i, false);
    }
    list_->addSectionLabel(texts.navigationHighlights(),
                           QStringLiteral("drawer_navigation_section_features"));
    for (std::size_t i = groups.highlights; i < groups.music; ++i) {
        addEntry(i, true);
    }
    column->addSpacing(s.groupGap);
    list_->addSectionLabel(texts.navigationYourMusic(),
                           QStringLiteral("drawer_navigation_section_music"));
    for (std::size_t i = groups.music; i < groups.rest; ++i) {
        addEntry(i, false);
    }
    column->addWidget(new NavigationDivider(ui_, s.dividerSide, s.dividerTop, s.dividerBottom,
                                            s.dividerOpacity, list_->widget()));
    for (std::size_t i = groups.rest; i < groups.end; ++i) {
        addEntry(i, false);
    }
    // Takes up the height left over when the rows are shorter than the view, keeping them at the
    // top.
    column->addStretch(1);
}

// Without a home item the index is -1 and the drawer just closes. If home is the selected item it
// closes too, without opening the page again.
void NavigationDrawer::openHome() {
    const int index = NavigationMenu::indexOfRoute(items_, NavigationMenu::homeRoute());
    const bool shown = index >= 0 && index == selectedIndex_;
    close();
    if (index >= 0 && !shown) {
        if (const auto open = items_[static_cast<std::size_t>(index)].open) {
            open();
        }
    }
}

// The panel keeps its full width and moves, it does not grow. With w = 328 and a slide of 0.25, 82
// pixels show: x is -246 from left to right, or 318 in a right-to-left overlay 400 wide.
void NavigationDrawer::placePanel() {
    const int w = std::min(panelWidth(), width());
    const int shown = static_cast<int>(std::lround(w * slide_.value()));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? width() - shown : shown - w;
    panel_->setGeometry(x, 0, w, height());
}

void NavigationDrawer::open() {
    // Clearing the flag also calls off a close still under way, since the slide's callback then no
    // longer tears the drawer down.
    closing_ = false;
    show();
    raise();
    // Escape reaches keyPressEvent() through the keyboard focus, so the overlay takes it on
    // opening.
    setFocus(Qt::PopupFocusReason);
    slide_.animateTo(1, kit::drawer.openMs, QEasingCurve::OutCubic);
    placePanel();
}

void NavigationDrawer::close() {
    // A repeated call, such as a second press beside the panel, leaves the running slide alone.
    if (closing_) {
        return;
    }
    closing_ = true;
    slide_.animateTo(0, kit::drawer.openMs, QEasingCurve::OutCubic);
}

void NavigationDrawer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The dimming follows the slide: halfway in, the scrim has half its full opacity.
    painter.fillRect(
        rect(), faded(ui_.theme.theme().colors.scrim, kit::drawer.scrimOpacity * slide_.value()));
}

void NavigationDrawer::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placePanel();
}

bool NavigationDrawer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // No layout manages the overlay, so it follows the host's size by hand; the resize then
        // places the panel anew. The event is passed on, and the host still handles it.
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void NavigationDrawer::mousePressEvent(QMouseEvent *event) {
    // The panel's geometry and the event position are both in overlay coordinates. The event is
    // not ignored in either case, so a press does not go on to the page beneath.
    if (!panel_->geometry().contains(event->position().toPoint())) {
        close();
    }
}

void NavigationDrawer::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace lirva::app::components::scaffold
