/*
 * Moves a page's search between a field above the content and one in the app bar. Both come from
 * the same build callback, and relayout hides the upper one when the window is wide and the bar
 * holds a field. An event filter on the page runs relayout on every resize and show, while focus
 * and setStatus reach whichever fields exist.
 */
#include "app/components/lookup/docked_search.h"

#include "app/components/lookup/lookup_input.h"
#include "app/ui/page_chrome.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QWidget>

namespace lirva::app::components::lookup {

DockedSearch::DockedSearch(QWidget &page, int wideFrom, Build build)
    : QObject(&page), m_page(page), m_wideFrom(wideFrom), m_build(std::move(build)) {
    ui::addFindShortcuts(page, [this]() { focus(); });
    page.installEventFilter(this);
}

bool DockedSearch::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_page && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        relayout();
    }
    return QObject::eventFilter(watched, event);
}

std::function<std::vector<QWidget *>(QWidget *parent)>
DockedSearch::appBarActions(AppBarSearchSlot slot, std::function<void()> relayout) {
    // The returned function can outlive the page. Once this object is gone the width check answers
    // no, so no box is made.
    const QPointer<DockedSearch> self(this);
    return appBarSearchActions(
        std::move(slot), [self]() { return self && self->isWide(); },
        [self, relayout = std::move(relayout)](QWidget *box) {
            // Stored before the relayout, which reads m_appBar to decide whether the field above
            // may hide. The guarded pointer turns null by itself when the bar deletes its box.
            self->m_appBar = self->m_build(true, box);
            if (relayout) {
                relayout();
            } else {
                self->relayout();
            }
            return self->m_appBar.data();
        });
}

QWidget *DockedSearch::makeInlineRow(const QMargins &margins, std::optional<int> maxWidth) {
    m_box = new QWidget(&m_page);
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(margins);
    m_inline = m_build(false, m_box);
    if (maxWidth) {
        m_inline->setMaximumWidth(*maxWidth);
    }
    row->addWidget(m_inline);
    if (maxWidth) {
        row->addStretch(1);
    }
    return m_box;
}

LookupInput *DockedSearch::makeInline(QWidget *parent) {
    m_inline = m_build(false, parent);
    // Without a row around it the field is its own box, so relayout toggles the field directly.
    m_box = m_inline;
    return m_inline;
}

LookupInput *DockedSearch::appBarField() const {
    return m_appBar.data();
}

bool DockedSearch::isWide() const {
    return ui::windowAtLeast(m_page, m_wideFrom);
}

void DockedSearch::relayout() {
    if (m_box != nullptr) {
        // Width alone does not hide it: with wideFrom 900, a window 1000 wide still shows this box
        // until the bar has its field.
        m_box->setVisible(!isWide() || !m_appBar);
    }
}

void DockedSearch::focus() {
    // isVisible is also false while a parent is hidden, and then the app bar's field gets the
    // focus if there is one.
    if (m_box != nullptr && m_box->isVisible()) {
        m_inline->expandAndFocus();
    } else if (m_appBar) {
        m_appBar->expandAndFocus();
    }
}

void DockedSearch::setStatus(LookupStatus status) {
    if (m_inline != nullptr) {
        m_inline->setStatus(status);
    }
    if (m_appBar) {
        m_appBar->setStatus(status);
    }
}

} // namespace lirva::app::components::lookup
