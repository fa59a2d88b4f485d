#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

class QStackedWidget;

namespace lirva::app::components {
class ExpandableSearch;
}

namespace lirva::app::components::lookup {

// What the lookup views show of their bloc's state.
enum class LookupStatus {
    loading,
    data,
    error
};

struct LookupInputOptions {
    // The smaller, borderless launch button of wide page headers.
    bool compact = false;
    // The text as typed (not trimmed): 600 ms after the last key, at once on
    // Return, and the empty text on clear.
    std::function<void(const QString &query)> onQuery;
    // A page that keeps the query itself hands it back to a field it
    // builds again (the field then starts expanded with it).
    QString initialText{};
    // The view keys of the field's container, input and launch button.
    QString motionKey = QStringLiteral("lookup_search_control_motion");
    QString inputKey = QStringLiteral("lookup_search_input");
    QString launchKey = QStringLiteral("lookup_search_launch_button");
};

// The query field of a list lookup: once the list is loaded, the expandable
// search control, collapsed to its launch button until tapped (or
// `expandAndFocus`), with the hint "Please enter a search term", aligned to
// the end of its slot; nothing while loading; the error panel without a
// retry when the lookup failed. Once expanded it stays so and keeps its
// text while its status stays data.
class LookupInput final : public QWidget {
    Q_OBJECT

public:
    LookupInput(ui::UiContext ui, LookupInputOptions options, QWidget *parent = nullptr);

    void setStatus(LookupStatus status);
    [[nodiscard]] LookupStatus status() const { return m_status; }
    // Expands the field and focuses it when it is shown; else nothing.
    void expandAndFocus();
    // The field, or none while it is not shown.
    [[nodiscard]] ExpandableSearch *field() const;

private:
    void buildField();

    ui::UiContext m_ui;
    LookupInputOptions m_options;
    LookupStatus m_status = LookupStatus::loading;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_nothing = nullptr;
    QWidget *m_error = nullptr;
    ExpandableSearch *m_field = nullptr;
};

} // namespace lirva::app::components::lookup
