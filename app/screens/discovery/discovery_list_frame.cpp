/*
 * Assembles a page of search control, tabs and a stacked body, and keeps them in step with the
 * query, the tab, the theme and the window width. Query and tab changes run the subclass's
 * `render`, which picks the body through `showList` or `showPanel`; a refresh runs its `load`.
 * There is a search control for the app bar and one above the content, and the width decides which
 * is seen. The constructor calls neither `render` nor `load`, as both are pure virtual here, so
 * the subclass has to start them itself.
 */
#include "app/screens/discovery/discovery_list_frame.h"

#include "app/components/expandable_search.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/discovery/body_panel.h"
#include "app/screens/discovery/discovery_list.h"
#include "app/screens/discovery/discovery_style.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"

#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedWidget>

namespace lirva::app::screens::discovery {

// `m_counts` and `m_controller` take their size from `m_tabs`, not from the moved-from `tabs`, so
// `m_tabs` has to stay declared before them.
DiscoveryListFrame::DiscoveryListFrame(ui::UiContext ui, Keys keys, std::vector<DiscoveryTab> tabs,
                                       QWidget *parent)
    : QWidget(parent)
    , m_ui(ui)
    , m_keys(std::move(keys))
    , m_tabs(std::move(tabs))
    , m_counts(m_tabs.size(), 0)
    , m_controller(new components::TabController(static_cast<int>(m_tabs.size()), this)) {
    setFocusPolicy(Qt::StrongFocus);
    setupFrame();
    setupContent();
    connect(m_controller, &components::TabController::indexChanged, this, [this]() {
        render();
        m_list->jumpToTop();
    });
    connect(&m_ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() {
        QPalette ground = palette();
        ground.setColor(QPalette::Window, m_ui.theme.theme().scaffoldBackground);
        setPalette(ground);
        setupTabs();
        render();
    });
}

DiscoveryListFrame::~DiscoveryListFrame() = default;

void DiscoveryListFrame::setupFrame() {
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, m_ui.theme.theme().scaffoldBackground);
    setPalette(ground);
    ui::PageFrame frame;
    frame.scaffoldKey = m_keys.scaffold;
    // The frame may be gone when the app bar asks for its actions, so the closure holds a guarded
    // pointer and then returns none.
    QPointer<DiscoveryListFrame> self(this);
    frame.appBarActions = [self](QWidget *parent) {
        std::vector<QWidget *> actions;
        if (!self) {
            return actions;
        }
        auto *slot = new QWidget(parent);
        slot->setObjectName(self->m_keys.prefix + QStringLiteral("_header_search_slot"));
        slot->setFixedWidth(kDiscovery.searchSlot);
        auto *row = new QHBoxLayout(slot);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        self->m_headerSearch = self->makeSearch(true, slot);
        row->addWidget(self->m_headerSearch);
        slot->setVisible(self->searchInHeader());
        actions.push_back(slot);
        return actions;
    };
    ui::PageFrame::attach(*this, std::move(frame));
    for (const QKeySequence &key :
         {QKeySequence(QKeySequence::Find), QKeySequence(Qt::META | Qt::Key_F)}) {
        auto *find = new QShortcut(key, this);
        // The key acts only while the focus is on this page or inside it.
        find->setContext(Qt::WidgetWithChildrenShortcut);
        connect(find, &QShortcut::activated, this, [this]() { focusSearch(); });
    }
}

// Both search controls are built here with the same callbacks and the present query, so one made
// later starts with the text already searched for. Change, submit and clear all end in `setQuery`,
// which drops a text it already has: submitting what was just reported draws nothing anew.
components::ExpandableSearch *DiscoveryListFrame::makeSearch(bool compact, QWidget *parent) {
    components::ExpandableSearchOptions options;
    options.onChanged = [this](const QString &text) { setQuery(text); };
    options.onSubmitted = [this](const QString &text) { setQuery(text); };
    options.onCleared = [this]() { setQuery(QString()); };
    options.initialText = m_query;
    options.hint = l10n::CustomLocalization().search();
    options.compact = compact;
    options.motionKey = m_keys.prefix + QStringLiteral("_search_control_motion");
    options.inputKey = m_keys.prefix + QStringLiteral("_search_input");
    options.launchKey = m_keys.prefix + QStringLiteral("_search_launch_button");
    auto *search = new components::ExpandableSearch(m_ui, options, parent);
    search->setMaximumWidth(kDiscovery.searchSlot);
    return search;
}

void DiscoveryListFrame::setupContent() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    m_content->setObjectName(m_keys.content);
    m_content->setMaximumWidth(kDiscovery.contentMax);
    outer->addWidget(m_content, 1, Qt::AlignHCenter);
    m_column = new QVBoxLayout(m_content);
    m_column->setSpacing(kDiscovery.gap);
    m_search = makeSearch(false, m_content);
    m_column->addWidget(m_search, 0, Qt::AlignTrailing);
    m_filterBar = new QWidget(m_content);
    m_filterBar->setObjectName(m_keys.prefix + QStringLiteral("_filter_bar"));
    m_filterRow = new QVBoxLayout(m_filterBar);
    m_column->addWidget(m_filterBar);
    // Comes after `m_filterBar` and `m_filterRow`, which take the new bar.
    setupTabs();
    m_body = new QStackedWidget(m_content);
    m_list = new DiscoveryList(m_ui, m_keys.list);
    m_refresher = new ui::CustomRefresher(m_ui, m_list, [this]() { refresh(); });
    m_body->addWidget(m_refresher);
    m_column->addWidget(m_body, 1);
    // While a panel stands in for the list, the refresh keys still work.
    for (QShortcut **slot : {&m_refreshKey, &m_refreshKeyAlt}) {
        *slot = new QShortcut(slot == &m_refreshKey ? QKeySequence(QKeySequence::Refresh)
                                                    : QKeySequence(Qt::CTRL | Qt::Key_R),
                              this);
        (*slot)->setContext(Qt::WidgetWithChildrenShortcut);
        (*slot)->setEnabled(false);
        connect(*slot, &QShortcut::activated, this, [this]() { refresh(); });
    }
}

// Replaces the whole bar, as its titles, icons and counts are given to its constructor. The
// selected tab survives because it lives in `m_controller`, outside the bar.
void DiscoveryListFrame::setupTabs() {
    delete m_tabBar;
    const bool mobile = window()->width() < kDiscovery.mobileBelow;
    std::vector<components::LirvaSegmentTab> tabs;
    for (std::size_t index = 0; index < m_tabs.size(); ++index) {
        tabs.push_back({m_tabs[index].title,
                        mobile ? std::nullopt : std::optional(m_tabs[index].glyph),
                        QString::number(m_counts[index])});
    }
    m_tabBar = new components::LirvaSegmentedTabBar(m_ui, std::move(tabs), *m_controller,
                                                    std::nullopt, m_filterBar);
    m_tabBar->setObjectName(m_keys.prefix + QStringLiteral("_tabs_container"));
    m_tabBar->setFixedHeight(kDiscovery.tabHeight);
    for (std::size_t index = 0; index < m_tabs.size(); ++index) {
        m_tabBar->buttons()[index]->setObjectName(m_tabs[index].tabKey);
    }
    m_filterRow->addWidget(m_tabBar);
    // `relayout` compares this with the present width to see whether the bar has to be rebuilt.
    m_tabBar->setProperty("mobile", mobile);
}

// Takes one count for each tab, in tab order, because `setupTabs` indexes the two together. Equal
// counts leave the bar alone, so redrawing for a new query doesn't rebuild it.
void DiscoveryListFrame::setCounts(std::vector<int> counts) {
    if (counts == m_counts) {
        return;
    }
    m_counts = std::move(counts);
    setupTabs();
}

QString DiscoveryListFrame::shownBody() const {
    if (m_body->currentWidget() == m_refresher) {
        return m_list->showsSkeletons() ? QStringLiteral("skeletons") : m_list->objectName();
    }
    return m_panel != nullptr ? m_panel->objectName() : QString();
}

void DiscoveryListFrame::showList() {
    m_body->setCurrentWidget(m_refresher);
    if (m_panel != nullptr) {
        m_body->removeWidget(m_panel);
        // The call may come from a button inside this panel, so deletion is deferred; the pointer
        // is cleared now so that the next `showPanel` doesn't remove the page again.
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    m_refreshKey->setEnabled(false);
    m_refreshKeyAlt->setEnabled(false);
}

void DiscoveryListFrame::showPanel(QWidget *panel) {
    // `m_panel` becomes the view around the panel, since that is the page to remove next time.
    m_panel = showBodyPanel(m_ui.theme, *m_body, m_panel, panel);
    m_refreshKey->setEnabled(true);
    m_refreshKeyAlt->setEnabled(true);
}

void DiscoveryListFrame::setQuery(const QString &text) {
    if (text == m_query) {
        return;
    }
    // Stored before `render`, which reads it back through `query()`.
    m_query = text;
    if (m_search != nullptr) {
        m_search->ownerUpdate(false, text);
    }
    render();
    m_list->jumpToTop();
}

void DiscoveryListFrame::focusSearch() {
    // This control lives in the app bar's slot, so it may be hidden, or gone and the guarded
    // pointer null.
    if (m_headerSearch && m_headerSearch->isVisible()) {
        m_headerSearch->expandAndFocus();
    } else {
        m_search->expandAndFocus();
    }
}

void DiscoveryListFrame::refresh() {
    load();
}

// Measures the window, while `relayout` takes the side margins from the page's own width.
bool DiscoveryListFrame::searchInHeader() const {
    return window()->width() >= kDiscovery.headerSearchFrom;
}

void DiscoveryListFrame::relayout() {
    const int width = this->width();
    const int side = width >= kDiscovery.sideWideFrom     ? kDiscovery.sideWide
                     : width >= kDiscovery.sideMediumFrom ? kDiscovery.sideMedium
                                                          : 0;
    // A page 900 wide has margins of 24, leaving 852, and is capped at 780; one of 700 has margins
    // of 16 and gets 668; one of 500 has none and gets 500.
    m_content->setFixedWidth(std::max(0, std::min(kDiscovery.contentMax, width - 2 * side)));
    m_column->setContentsMargins(0, kDiscovery.gap, 0, 0);
    const bool mobile = window()->width() < kDiscovery.mobileBelow;
    const int filterSide = mobile ? kDiscovery.filterSide : 0;
    m_filterRow->setContentsMargins(filterSide, 0, filterSide, 0);
    m_search->setVisible(!searchInHeader());
    if (m_headerSearch && m_headerSearch->parentWidget() != nullptr) {
        // The slot is hidden rather than the control alone, as its fixed width would still take
        // room in the app bar.
        m_headerSearch->parentWidget()->setVisible(searchInHeader());
    }
    if (m_tabBar->property("mobile").toBool() != mobile) {
        setupTabs();
    }
}

void DiscoveryListFrame::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Until it is placed in a window the page is its own `window()`, so widths measured during
// construction may no longer hold and are taken again here. The page takes the focus only if no
// widget inside it had it, which leaves a search field in use alone.
void DiscoveryListFrame::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    relayout();
    if (focusWidget() == nullptr) {
        setFocus(Qt::OtherFocusReason);
    }
}

} // namespace lirva::app::screens::discovery
