#pragma once

#include "app/components/glyph.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <exception>
#include <functional>
#include <optional>

namespace lirva::app::components::cards {

// An empty list: a compact state panel with the glyph and the text as its
// title, at most 560 wide, centred, 16 pixels around it.
class Empty final : public QWidget {
    Q_OBJECT

public:
    Empty(ui::UiContext ui, const QString &text, Glyph glyph, QWidget *parent = nullptr);
};

// The search page before a query ("search_idle_state") and after one that
// found nothing ("search_no_results_state", quoting the query).
class EmptySearchResults final : public QWidget {
    Q_OBJECT

public:
    EmptySearchResults(ui::UiContext ui, const std::optional<QString> &query,
                       QWidget *parent = nullptr);

    // The no-results message for a query: the quote and the hint below it.
    [[nodiscard]] static QString noResultsMessage(const QString &query);
};

// What the app shows in place of a view that failed to build: the fixed
// "something went wrong" text, centred. Every time one is made it hands the
// failure to the crash report, so no failure goes unseen; it never fails on
// its input. Key "error_control" unless one is given.
class ErrorControl final : public QWidget {
    Q_OBJECT

public:
    using CrashReport = std::function<void(std::exception_ptr)>;

    ErrorControl(ui::UiContext ui, std::exception_ptr failure, const CrashReport &report,
                 const QString &key = {}, QWidget *parent = nullptr);
};

} // namespace lirva::app::components::cards
