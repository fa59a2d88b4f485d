#pragma once

#include "app/components/lookup/app_bar_search_slot.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace lirva::app::components::lookup {

class LookupInput;

// The lookup of a page that filters its own list: a field inline on the
// page and, in wide windows, one among the app bar's actions that stands
// for it (the inline one hides then). Made as a child of the page, it lays
// the page out again whenever the page is resized or shown, and on showing
// gives the page the focus, so that the find shortcuts work at once.
class PageSearchFields final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Whether the window is wide enough for the app bar's field.
        std::function<bool()> wide;
        // Makes a field in `parent`, compact for the app bar.
        std::function<LookupInput *(bool compact, QWidget *parent)> build;
        // Lays the page out; it calls `relayout()` of these fields. None:
        // the fields' own is all there is.
        std::function<void()> relayout;
    };

    PageSearchFields(QWidget &page, Hooks hooks);

    // The frame's app bar actions: the field among them in wide windows.
    [[nodiscard]] std::function<std::vector<QWidget *>(QWidget *parent)>
    appBarActions(AppBarSearchSlot slot);
    // Makes the inline field in `parent`; `hides` is what hides while the
    // app bar holds the field (the field itself when none).
    LookupInput *makeInline(QWidget *parent, QWidget *hides = nullptr);
    // Shows the inline field unless a wide window's app bar holds it.
    void relayout();
    // Focuses the field in view.
    void focus();

    [[nodiscard]] LookupInput *inlineField() const { return m_inline; }
    [[nodiscard]] LookupInput *appBarField() const { return m_appBar.data(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOutPage();

    QWidget &m_page;
    Hooks m_hooks;
    LookupInput *m_inline = nullptr;
    QWidget *m_inlineHides = nullptr;
    QPointer<LookupInput> m_appBar;
};

} // namespace lirva::app::components::lookup
