#pragma once

#include "app/components/glyph.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QStackedWidget;

namespace lirva::app::components::lookup {

struct LookUpBuilderOptions {
    // The nothing-found text for a query; "Can't find anything like
    // "query"." when none is given.
    std::function<QString(const QString &query)> notFoundText;
    Glyph notFoundGlyph = Glyph::queueMusic;
    // Shown instead of the notice when given (an empty box hides the owner).
    QWidget *placeholder = nullptr;
    // The view key of the notice.
    QString noticeKey = QStringLiteral("lookup_not_found");
};

// Shows a screen's content under a lookup, or the nothing-found notice (or
// the owner's placeholder) when the query hides every item of a non-empty
// list. The content is kept, never rebuilt: a list under it applies the
// visible items itself, so its rows, scroll position and selection live on
// across keystrokes.
class LookUpBuilder final : public QWidget {
    Q_OBJECT

public:
    LookUpBuilder(ui::UiContext ui, QWidget *child, LookUpBuilderOptions options = {},
                  QWidget *parent = nullptr);

    // `items` and `visible` are the counts of the whole and the visible
    // list; the notice shows only for a non-empty list with none visible.
    void showFor(int items, int visible, const QString &query);
    [[nodiscard]] bool isShowingNotice() const;
    [[nodiscard]] QWidget *child() const { return m_child; }

private:
    ui::UiContext m_ui;
    LookUpBuilderOptions m_options;
    QWidget *m_child;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_notice = nullptr;
    std::optional<QString> m_noticeQuery;
};

} // namespace lirva::app::components::lookup
