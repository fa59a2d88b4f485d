#pragma once

#include "app/components/lookup/app_bar_search_slot.h"

#include <QtCore/QMargins>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace lirva::app::components::lookup {

enum class LookupStatus;

// The search of a page that stands among the app bar's actions in windows
// at least `wideFrom` wide and above the page's content in narrower ones.
// The page gives `appBarActions` to its frame and makes the field above its
// content with `makeInlineRow` or `makeInline`; the field's place follows
// the page's size, and Ctrl+F on the page goes to `focus`.
class DockedSearch final : public QObject {
    Q_OBJECT

public:
    // Makes a field in `parent`, compact for the app bar.
    using Build = std::function<LookupInput *(bool compact, QWidget *parent)>;

    DockedSearch(QWidget &page, int wideFrom, Build build);

    // The frame's app bar actions: a box as `slot` describes while the
    // window is wide; `relayout` (by default the search's own) runs once the
    // bar holds its field.
    [[nodiscard]] std::function<std::vector<QWidget *>(QWidget *parent)>
    appBarActions(AppBarSearchSlot slot, std::function<void()> relayout = {});
    // A row of its own on the page holding the field; a field kept to
    // `maxWidth` stands at the row's start.
    QWidget *makeInlineRow(const QMargins &margins, std::optional<int> maxWidth);
    // The field alone in `parent`: it shows and hides by itself.
    LookupInput *makeInline(QWidget *parent);

    [[nodiscard]] bool isWide() const;
    // The field above the content shows unless the app bar holds one.
    void relayout();
    // The field above the content when it shows, else the app bar's.
    void focus();
    void setStatus(LookupStatus status);
    [[nodiscard]] LookupInput *inlineField() const { return m_inline; }
    [[nodiscard]] LookupInput *appBarField() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_page;
    int m_wideFrom;
    Build m_build;
    LookupInput *m_inline = nullptr;
    // What shows and hides with the field above the content.
    QWidget *m_box = nullptr;
    QPointer<LookupInput> m_appBar;
};

} // namespace lirva::app::components::lookup
