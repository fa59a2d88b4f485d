/*
 * Builds the two parts the settings sheets share, a search field and the scrolling list beneath
 * it. Neither function keeps state: the caller connects the query to the rows.
 */
#include "app/screens/settings/settings_sheet_list.h"

#include "app/components/input_search.h"
#include "app/screens/settings/settings_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/plain_scroll_area.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {

components::InputSearch *settingsSheetSearch(ui::UiContext ui, const QString &hint, int debounceMs,
                                             const QString &key,
                                             std::function<void(const QString &)> onQuery,
                                             QWidget *parent) {
    components::InputSearchOptions options;
    options.hint = hint;
    options.showSearchGlyph = true;
    options.debounceMs = debounceMs;
    options.fieldKey = key;
    options.onChanged = onQuery;
    // `onQuery` is copied into both slots, so typing and clearing end in the same handler.
    options.onCleared = [onQuery]() { onQuery(QString()); };
    return new components::InputSearch(ui, std::move(options), parent);
}

// `list` and `rows` are outputs and get overwritten. The caller adds its entries to `rows`, with
// `list` as their parent.
QScrollArea *settingsSheetList(ui::UiContext ui, QWidget *&list, QVBoxLayout *&rows,
                               QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    ui::scrollVerticallyOnly(*scroll);
    // A minimum, so the sheet does not shrink when a query leaves few rows.
    scroll->setMinimumHeight(SettingsStyle::kSheetListHeight);
    ui::OverlayScrollBar::install(ui.theme, scroll);
    list = new QWidget(scroll);
    rows = ui::marginlessColumn(list, SettingsStyle::kEntryGap);
    // setWidget() turns the list's background fill on, so switching it off must stay below this
    // line.
    scroll->setWidget(list);
    // The scroll area paints its widget's background; the sheet's shows.
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

} // namespace lirva::app::screens::settings
