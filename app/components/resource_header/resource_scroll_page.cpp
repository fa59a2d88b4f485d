#include "app/components/resource_header/resource_scroll_page.h"

#include "app/components/resource_header/collapsing_resource_header.h"
#include "app/components/resource_header/resource_header_rules.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/layout_items.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/reading_order.h"
#include "app/ui/theme/custom_theme.h"

#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace lirva::app::components::resource_header {

QList<const QObject *> ResourceScrollPage::readFirst() const {
    return {m_header};
}

ResourceScrollPage::ResourceScrollPage(ui::UiContext ui, const QString &scrollKey,
                                       FallbackHeight fallbackHeight, QWidget *parent)
    : QWidget(parent), m_ui(ui), m_fallback(fallbackHeight) {
    ui::installKitAccessibility();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea(this);
    m_area = area;
    area->setObjectName(scrollKey);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->viewport()->setAutoFillBackground(false);
    // A click on the page's ground lets the arrow keys scroll it, but Tab
    // goes from control to control: the bare scroll area is no stop of its
    // own (the area brings each control it reaches into view).
    m_area->setFocusPolicy(Qt::ClickFocus);
    ui::OverlayScrollBar::install(ui.theme, m_area);
    column->addWidget(m_area);
    m_contentWidget = new QWidget();
    m_contentWidget->setObjectName(scrollKey + QStringLiteral("_content"));
    m_contentWidget->setAutoFillBackground(false);
    m_content = ui::marginlessColumn(m_contentWidget);
    m_spacer = new QWidget(m_contentWidget);
    m_spacer->setObjectName(QStringLiteral("resource_header_room"));
    m_content->addWidget(m_spacer);
    area->setWidget(m_contentWidget);
    setupHeader();
}

ResourceScrollPage::ResourceScrollPage(ui::UiContext ui, QAbstractScrollArea *area, SetRoom setRoom,
                                       FallbackHeight fallbackHeight, QWidget *parent)
    : QWidget(parent), m_ui(ui), m_fallback(fallbackHeight), m_setRoom(std::move(setRoom)) {
    ui::installKitAccessibility();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_area = area;
    m_area->setParent(this);
    m_area->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_area);
    setupHeader();
}

void ResourceScrollPage::setupHeader() {
    // Over the scroll area as its sibling, not its child: a scroll area shows
    // assistive technology only its viewport and scroll bars, so a header
    // inside it would hide its title and buttons from screen readers.
    m_header = new CollapsingResourceHeader(m_ui, this);
    m_header->follow(m_area);
    applyTheme();
    connect(&m_ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        m_focusInside = now != nullptr && isAncestorOf(now);
    });
}

void ResourceScrollPage::applyTheme() {
    // The page's ground, under the sections and around the list.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, m_ui.theme.theme().scaffoldBackground);
    setPalette(palette);
    setAutoFillBackground(true);
}

int ResourceScrollPage::expandedHeight() const {
    return m_expanded;
}

QSize ResourceScrollPage::windowSize() const {
    return window()->size();
}

void ResourceScrollPage::setHeaderShown(bool shown) {
    m_header->setVisible(shown);
    m_headerShown = shown;
    applyRoom();
}

void ResourceScrollPage::applyRoom() {
    const int room = m_headerShown ? std::max(0, m_expanded) : 0;
    if (m_spacer != nullptr) {
        m_spacer->setVisible(m_headerShown);
        m_spacer->setFixedHeight(room);
    }
    if (m_setRoom) {
        m_setRoom(room);
    }
}

void ResourceScrollPage::setRefresh(std::function<void()> refresh) {
    if (m_refresher != nullptr) {
        return;
    }
    // The refresher takes the scroll area into its own layout, in the
    // area's place; the header stays over both as their sibling.
    QLayout *column = layout();
    m_refresher = new ui::CustomRefresher(m_ui, m_area, std::move(refresh), {}, this);
    column->addWidget(m_refresher);
    m_refresher->setHeaderInset(std::max(0, m_expanded));
    m_header->raise();
}

void ResourceScrollPage::relayout() {
    const QSize window = windowSize();
    const bool wide = useWideResourceHeader(window.width());
    const int expanded = resourceHeaderHeight(window.width(), window.height(), m_fallback(window));
    if (wide == m_wide && expanded == m_expanded) {
        return;
    }
    m_wide = wide;
    m_expanded = expanded;
    applyRoom();
    m_header->setExpandedHeight(expanded);
    if (m_refresher != nullptr) {
        m_refresher->setHeaderInset(expanded);
    }
    emit layoutChanged(wide, expanded);
}

void ResourceScrollPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void ResourceScrollPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    relayout();
    orderFocusChain();
}

namespace {

bool resourcePageTakesTab(const QWidget *widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible() &&
           widget->isEnabled();
}

} // namespace

std::vector<QWidget *> ResourceScrollPage::chainInReadingOrder() const {
    std::vector<QWidget *> chain;
    QWidget *start = window();
    for (QWidget *widget = start->nextInFocusChain(); widget != nullptr && widget != start;
         widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget)) {
            chain.push_back(widget);
        }
    }
    // The header's groups first, in order; the content keeps its own order.
    const auto groupOf = [this](const QWidget *widget) {
        const int group = m_header->readingGroupOf(widget);
        return group < 0 ? 3 : group;
    };
    std::stable_sort(chain.begin(), chain.end(), [&groupOf](const QWidget *a, const QWidget *b) {
        return groupOf(a) < groupOf(b);
    });
    return chain;
}

std::vector<QWidget *> ResourceScrollPage::tabOrder() const {
    std::vector<QWidget *> order = chainInReadingOrder();
    order.erase(std::remove_if(order.begin(), order.end(),
                               [](const QWidget *widget) { return !resourcePageTakesTab(widget); }),
                order.end());
    return order;
}

void ResourceScrollPage::orderFocusChain() {
    std::vector<QWidget *> chain = chainInReadingOrder();
    chain.erase(
        std::remove_if(chain.begin(), chain.end(),
                       [](const QWidget *widget) { return widget->focusPolicy() == Qt::NoFocus; }),
        chain.end());
    for (std::size_t i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
    for (QWidget *widget : chain) {
        // Installing again moves the filter to the front; it stays one.
        widget->installEventFilter(this);
    }
}

bool ResourceScrollPage::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::FocusIn || m_focusInside) {
        return QWidget::eventFilter(watched, event);
    }
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) {
        return QWidget::eventFilter(watched, event);
    }
    const std::vector<QWidget *> order = tabOrder();
    if (order.empty()) {
        return QWidget::eventFilter(watched, event);
    }
    QWidget *entry = reason == Qt::TabFocusReason ? order.front() : order.back();
    if (entry != watched && !entry->isAncestorOf(qobject_cast<QWidget *>(watched))) {
        // Once this focus change is over: a focus change inside a focus-in
        // event would be undone by the one still under way.
        QMetaObject::invokeMethod(
            entry, [entry, reason] { entry->setFocus(reason); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

bool ResourceScrollPage::focusNextPrevChild(bool next) {
    QWidget *focus = QApplication::focusWidget();
    if (focus == nullptr || !isAncestorOf(focus)) {
        return QWidget::focusNextPrevChild(next);
    }
    orderFocusChain();
    const std::vector<QWidget *> order = tabOrder();
    const auto at = std::find_if(order.begin(), order.end(), [focus](QWidget *widget) {
        return widget == focus || widget->isAncestorOf(focus);
    });
    if (at != order.end()) {
        if (next && std::next(at) != order.end()) {
            (*std::next(at))->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (!next && at != order.begin()) {
            (*std::prev(at))->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    // Out of the page: what follows it where the window reads in order,
    // else the next control of the window outside it.
    if (ui::ReadingOrder::moveOn(this, next, true)) {
        return true;
    }
    QWidget *widget = next ? focus->nextInFocusChain() : focus->previousInFocusChain();
    for (; widget != nullptr && widget != focus;
         widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
        if (!isAncestorOf(widget) && widget != this && resourcePageTakesTab(widget) &&
            widget->window() == window()) {
            widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace lirva::app::components::resource_header
