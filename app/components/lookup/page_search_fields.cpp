/*
 * Places a page's search above the content or in the app bar, with the page's hooks deciding what
 * counts as wide, how a field is built and, if given, how the page is laid out. Resizing or
 * showing the page, or building the bar's field, starts a new layout.
 */
#include "app/components/lookup/page_search_fields.h"

#include "app/components/lookup/lookup_input.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

namespace lirva::app::components::lookup {

PageSearchFields::PageSearchFields(QWidget &page, Hooks hooks)
    : QObject(&page), m_page(page), m_hooks(std::move(hooks)) {
    page.installEventFilter(this);
}

std::function<std::vector<QWidget *>(QWidget *parent)>
PageSearchFields::appBarActions(AppBarSearchSlot slot) {
    const QPointer<PageSearchFields> self(this);
    return appBarSearchActions(
        std::move(slot), [self]() { return self && self->m_hooks.wide(); },
        [self](QWidget *box) -> LookupInput * {
            // The page may be gone by the time the bar calls this, and with it the hooks.
            if (!self) {
                return nullptr;
            }
            self->m_appBar = self->m_hooks.build(true, box);
            self->layOutPage();
            return self->m_appBar.data();
        });
}

LookupInput *PageSearchFields::makeInline(QWidget *parent, QWidget *hides) {
    m_inline = m_hooks.build(false, parent);
    // A caller can name a surrounding widget to hide with the field, so that no empty row is left
    // behind.
    m_inlineHides = hides != nullptr ? hides : m_inline;
    return m_inline;
}

void PageSearchFields::relayout() {
    if (m_inlineHides != nullptr) {
        m_inlineHides->setVisible(!m_hooks.wide() || !m_appBar);
    }
}

void PageSearchFields::focus() {
    if (m_inlineHides != nullptr && m_inlineHides->isVisible()) {
        m_inline->expandAndFocus();
    } else if (m_appBar) {
        m_appBar->expandAndFocus();
    }
}

void PageSearchFields::layOutPage() {
    if (m_hooks.relayout) {
        // The page's hook replaces relayout, so it has to call relayout itself if the field above
        // is still to show and hide.
        m_hooks.relayout();
    } else {
        relayout();
    }
}

bool PageSearchFields::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_page) {
        if (event->type() == QEvent::Resize) {
            layOutPage();
        } else if (event->type() == QEvent::Show) {
            layOutPage();
            // Each show also puts the keyboard focus on the page itself, not in a search field.
            m_page.setFocus(Qt::OtherFocusReason);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lirva::app::components::lookup
