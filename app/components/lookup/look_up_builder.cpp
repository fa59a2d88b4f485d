/*
 * Switches a stack between a list's content and a page that says nothing was found. The content
 * and the optional placeholder are added once in the constructor, while the notice is made on
 * first need in showFor and remade when the query changes. Switching pages never touches the
 * content widget itself.
 */
#include "app/components/lookup/look_up_builder.h"

#include "app/components/cards/empty_views.h"
#include "app/l10n/custom_localization.h"

#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::lookup {

LookUpBuilder::LookUpBuilder(ui::UiContext ui, QWidget *child, LookUpBuilderOptions options,
                             QWidget *parent)
    : QWidget(parent), m_ui(ui), m_options(std::move(options)), m_child(child) {
    setObjectName(QStringLiteral("look_up_builder"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    m_stack->addWidget(m_child);
    if (m_options.placeholder) {
        m_stack->addWidget(m_options.placeholder);
    }
    m_stack->setCurrentWidget(m_child);
}

void LookUpBuilder::showFor(int items, int visible, const QString &query) {
    // An empty list keeps its content: 0 items show the child, 12 items with 3 visible show it
    // too, and only 12 with 0 visible go on to the notice.
    if (items == 0 || visible > 0) {
        m_stack->setCurrentWidget(m_child);
        return;
    }
    if (m_options.placeholder) {
        m_stack->setCurrentWidget(m_options.placeholder);
        return;
    }
    // The notice's text is fixed when it is made, so it is reused only for the same query.
    if (!m_notice || m_noticeQuery != query) {
        if (m_notice) {
            // removeWidget takes the page out of the stack without deleting it, so it is hidden
            // and deleted here.
            m_stack->removeWidget(m_notice);
            m_notice->hide();
            m_notice->deleteLater();
        }
        const QString text = m_options.notFoundText
                                 ? m_options.notFoundText(query)
                                 : l10n::CustomLocalization().allPlNotFound(query);
        m_notice = new cards::Empty(m_ui, text, m_options.notFoundGlyph, m_stack);
        m_notice->setObjectName(m_options.noticeKey);
        m_stack->addWidget(m_notice);
        m_noticeQuery = query;
    }
    m_stack->setCurrentWidget(m_notice);
}

bool LookUpBuilder::isShowingNotice() const {
    // An owner's placeholder counts as a notice too.
    return m_stack->currentWidget() != m_child;
}

} // namespace lirva::app::components::lookup
