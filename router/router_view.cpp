#include "router/router_view.h"

#include "router/base_router_delegate.h"

#include <QtWidgets/QWidget>

namespace lirva::router {

RouterView::RouterView(BaseRouterDelegate &delegate, QWidget *parent)
    : QStackedWidget(parent), m_delegate(&delegate) {
    setObjectName(QStringLiteral("routerView"));
    connect(&delegate, &BaseRouterDelegate::changed, this, &RouterView::sync);
    sync();
}

QStringList RouterView::pageKeys() const {
    QStringList keys;
    for (const Shown &shown : m_shown) {
        keys << shown.key;
    }
    return keys;
}

void RouterView::sync() {
    if (m_delegate.isNull()) {
        return;
    }
    const std::vector<RoutePage> pages = m_delegate->buildPage();
    std::vector<Shown> next;
    next.reserve(pages.size());
    for (const RoutePage &page : pages) {
        const auto existing =
            std::find_if(m_shown.begin(), m_shown.end(),
                         [&page](const Shown &shown) { return shown.key == page.key; });
        if (existing != m_shown.end() && !existing->widget.isNull()) {
            next.push_back(*existing);
            existing->widget = nullptr;
            continue;
        }
        std::unique_ptr<QWidget> widget = page.build ? page.build() : std::make_unique<QWidget>();
        widget->setObjectName(widget->objectName().isEmpty() ? page.name : widget->objectName());
        widget->setProperty("pageName", page.name);
        widget->setProperty("pageKey", page.key);
        QWidget *raw = widget.release();
        addWidget(raw);
        next.push_back(Shown{page.key, raw});
    }
    // What is left in the old list has left the stack.
    for (const Shown &gone : m_shown) {
        if (!gone.widget.isNull()) {
            emit pageLeaving(gone.widget);
        }
    }
    // The new top page is shown before the leaving ones go: the stack then
    // hands the keyboard to the control last focused on it (the tile a page
    // was opened from, when going back) instead of losing it with the page
    // that had it.
    if (!next.empty() && !next.back().widget.isNull()) {
        setCurrentWidget(next.back().widget);
    }
    for (const Shown &gone : m_shown) {
        if (!gone.widget.isNull()) {
            removeWidget(gone.widget);
            gone.widget->deleteLater();
        }
    }
    m_shown = std::move(next);
}

} // namespace lirva::router
