#include "router/router_view.h"

#include "router/base_router_delegate.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace lirva::router {

namespace {

// How long a page is looked at again for its control: 20 looks 50 ms apart.
constexpr int kRestoreTries = 20;
constexpr int kRestoreStepMs = 50;

} // namespace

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
    // Where the keyboard was on the page on top: the page keeps it for when
    // it is uncovered again.
    QWidget *focused = QApplication::focusWidget();
    QWidget *oldTop = m_shown.empty() ? nullptr : m_shown.back().widget.data();
    const bool focusOnTop =
        focused == nullptr || (oldTop != nullptr && oldTop->isAncestorOf(focused));
    const bool openedFromBeside = oldTop != nullptr && focused != nullptr &&
                                  focused->window() == window() && !isAncestorOf(focused);
    if (oldTop != nullptr && focused != nullptr && oldTop->isAncestorOf(focused)) {
        m_shown.back().focus = focused;
        m_shown.back().focusName = focused->objectName();
        m_shown.back().focusLabel = focused->accessibleName();
        m_shown.back().focusClass = QString::fromLatin1(focused->metaObject()->className());
    } else if (openedFromBeside) {
        // Opened from beside the pages (the side bar's entry): going back
        // returns there, not to a control of the page that only shares the
        // entry's name (home's own shortcut to the same page). Kept by pointer
        // only: such a control outlives the pages.
        m_shown.back().focus = focused;
        m_shown.back().focusName.clear();
        m_shown.back().focusLabel.clear();
        m_shown.back().focusClass.clear();
    }
    const std::vector<RoutePage> pages = m_delegate->buildPage();
    std::vector<Shown> next;
    next.reserve(pages.size());
    bool topWasThere = false;
    for (const RoutePage &page : pages) {
        const auto existing =
            std::find_if(m_shown.begin(), m_shown.end(),
                         [&page](const Shown &shown) { return shown.key == page.key; });
        if (existing != m_shown.end() && !existing->widget.isNull()) {
            next.push_back(*existing);
            existing->widget = nullptr;
            topWasThere = true;
            continue;
        }
        topWasThere = false;
        std::unique_ptr<QWidget> widget = page.build ? page.build() : std::make_unique<QWidget>();
        widget->setObjectName(widget->objectName().isEmpty() ? page.name : widget->objectName());
        widget->setProperty("pageName", page.name);
        widget->setProperty("pageKey", page.key);
        QWidget *raw = widget.release();
        addWidget(raw);
        next.push_back(Shown{page.key, raw, {}, {}, {}, {}});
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
    // An uncovered page whose control was made again meanwhile (a grid makes
    // its tiles anew as it is laid out again) gets the keyboard on the
    // control of the same name. The page is looked at again for a moment,
    // until the keyboard is seen on it: the leave transition that follows
    // can take it away once more.
    const bool uncovered = topWasThere && !m_shown.empty() && m_shown.back().widget != oldTop;
    if (uncovered && focusOnTop) {
        restoreFocus(m_shown.back());
        retryRestore(m_shown.back().widget, kRestoreTries);
    }
    stopWatchingOpener();
    if (!topWasThere && openedFromBeside && !m_shown.empty() && !m_shown.back().widget.isNull()) {
        watchOpener(focused, m_shown.back().widget);
    }
}

void RouterView::watchOpener(QWidget *opener, QWidget *page) {
    m_opener = opener;
    m_openedPage = page;
    opener->installEventFilter(this);
}

void RouterView::stopWatchingOpener() {
    if (!m_opener.isNull()) {
        m_opener->removeEventFilter(this);
    }
    m_opener = nullptr;
    m_openedPage = nullptr;
}

bool RouterView::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_opener.data() || event->type() != QEvent::Hide) {
        return QStackedWidget::eventFilter(watched, event);
    }
    // Sent before Qt hands the keyboard of a hidden control on to the next
    // one of the window (the side bar's logo, at its top): the opened page
    // takes it first, on its first control, as a page opened from one of
    // the pages does.
    QWidget *focused = QApplication::focusWidget();
    QWidget *page = m_openedPage.data();
    const bool hadIt =
        focused != nullptr && (focused == m_opener.data() || m_opener->isAncestorOf(focused));
    stopWatchingOpener();
    if (hadIt && page != nullptr && currentWidget() == page && page->isVisible()) {
        for (QWidget *next = page->nextInFocusChain(); next != nullptr && next != page;
             next = next->nextInFocusChain()) {
            if (page->isAncestorOf(next) && next->isVisible() && next->isEnabled() &&
                (next->focusPolicy() & Qt::TabFocus) != 0) {
                next->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    return QStackedWidget::eventFilter(watched, event);
}

void RouterView::retryRestore(QPointer<QWidget> page, int tries) {
    QTimer::singleShot(kRestoreStepMs, this, [this, page, tries]() {
        if (page.isNull() || m_shown.empty() || m_shown.back().widget != page) {
            return;
        }
        // On the page, or taken elsewhere meanwhile (a click, a key): it stays.
        QWidget *now = QApplication::focusWidget();
        if (now != nullptr && now->isVisible()) {
            return;
        }
        restoreFocus(m_shown.back());
        if (tries > 1) {
            retryRestore(page, tries - 1);
        }
    });
}

bool RouterView::restoreFocus(const Shown &shown) const {
    QWidget *page = shown.widget.data();
    if (page == nullptr || !page->isVisible()) {
        return false;
    }
    const auto takes = [page](QWidget *widget) {
        return widget != nullptr && page->isAncestorOf(widget) && widget->isVisible() &&
               widget->isEnabled();
    };
    // The control the page was left from: on the page, or beside the pages.
    const auto takesLeftFrom = [this, &takes](QWidget *widget) {
        return takes(widget) ||
               (widget != nullptr && widget->window() == window() && !isAncestorOf(widget) &&
                widget->isVisible() && widget->isEnabled());
    };
    QWidget *now = QApplication::focusWidget();
    if (now != nullptr && now == shown.focus.data() && takesLeftFrom(now)) {
        return true;
    }
    QWidget *target = takesLeftFrom(shown.focus.data()) ? shown.focus.data() : nullptr;
    // Made anew: the control of the same kind, name and spoken name.
    if (target == nullptr && (!shown.focusName.isEmpty() || !shown.focusLabel.isEmpty())) {
        for (QWidget *candidate : page->findChildren<QWidget *>()) {
            if (takes(candidate) && (candidate->focusPolicy() & Qt::TabFocus) != 0 &&
                candidate->objectName() == shown.focusName &&
                candidate->accessibleName() == shown.focusLabel &&
                QLatin1String(candidate->metaObject()->className()) == shown.focusClass) {
                target = candidate;
                break;
            }
        }
    }
    if (target == nullptr) {
        return false;
    }
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace lirva::router
