/*
 * Shows one of three stack pages according to the lookup's status: an empty one while loading, the
 * search field for data, or an error panel. Only setStatus switches pages, and it makes the field
 * and the panel when they are first needed. What is typed leaves through the onQuery option.
 */
#include "app/components/lookup/lookup_input.h"

#include "app/components/expandable_search.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::lookup {

LookupInput::LookupInput(ui::UiContext ui, LookupInputOptions options, QWidget *parent)
    : QWidget(parent), m_ui(ui), m_options(std::move(options)) {
    setObjectName(QStringLiteral("lookup_input"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    m_nothing = new QWidget(m_stack);
    m_nothing->setObjectName(QStringLiteral("lookup_input_waiting"));
    m_stack->addWidget(m_nothing);
    m_stack->setCurrentWidget(m_nothing);
}

// Makes the field and adds its page to the stack; setStatus then brings that page to the front.
void LookupInput::buildField() {
    const l10n::CustomLocalization texts;
    ExpandableSearchOptions search;
    const auto send = [this](const QString &text) {
        if (m_options.onQuery) {
            m_options.onQuery(text);
        }
    };
    search.onChanged = send;
    search.onSubmitted = send;
    // Clearing reports an empty query, so the owner hears of it through the same callback as
    // typing.
    search.onCleared = [send]() { send(QString()); };
    search.hint = texts.allPlSearch();
    search.compact = m_options.compact;
    search.initialText = m_options.initialText;
    // A restored query opens the field at once, so the text that still filters the list is in
    // sight.
    search.startExpanded = !m_options.initialText.isEmpty();
    search.motionKey = m_options.motionKey;
    search.inputKey = m_options.inputKey;
    search.launchKey = m_options.launchKey;
    auto *slot = new QWidget(m_stack);
    auto *row = new QHBoxLayout(slot);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width and pushes the field to the end of the row.
    row->addStretch(1);
    m_field = new ExpandableSearch(m_ui, std::move(search), slot);
    row->addWidget(m_field);
    m_stack->addWidget(slot);
}

void LookupInput::setStatus(LookupStatus status) {
    // A repeated status changes nothing, so repeated data keeps the typed text. Data without a
    // field still goes on, to build one.
    if (status == m_status && (status != LookupStatus::data || m_field)) {
        return;
    }
    m_status = status;
    switch (status) {
    case LookupStatus::loading:
        // The field goes with the list it filtered; it comes back collapsed.
        if (m_field) {
            QWidget *slot = m_field->parentWidget();
            m_stack->removeWidget(slot);
            slot->hide();
            // Deletion waits for the event loop, as the status may change during a call from the
            // field itself. m_field is cleared at once, so data arriving before the deletion
            // builds a new field.
            slot->deleteLater();
            m_field = nullptr;
        }
        m_stack->setCurrentWidget(m_nothing);
        break;
    case LookupStatus::data:
        if (!m_field) {
            buildField();
        }
        m_stack->setCurrentWidget(m_field->parentWidget());
        break;
    // The field stays in the stack behind the error panel, so data straight after an error brings
    // it back with its text.
    case LookupStatus::error:
        if (!m_error) {
            auto *panel = errorStatePanel(m_ui, l10n::CustomLocalization().errorHttp(), {});
            m_error = new ModernStateView(m_ui.theme, panel, m_stack);
            m_error->setObjectName(QStringLiteral("lookup_input_error"));
            m_stack->addWidget(m_error);
        }
        m_stack->setCurrentWidget(m_error);
        break;
    }
}

void LookupInput::expandAndFocus() {
    if (m_field && m_status == LookupStatus::data) {
        m_field->expandAndFocus();
    }
}

ExpandableSearch *LookupInput::field() const {
    // The status is checked as well, because during an error the field exists but is not shown.
    return m_status == LookupStatus::data ? m_field : nullptr;
}

} // namespace lirva::app::components::lookup
