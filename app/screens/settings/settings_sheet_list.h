#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QString>

#include <functional>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace lirva::app::components {
class InputSearch;
}

namespace lirva::app::screens::settings {

// The filter field over a settings sheet's list: `hint` shown while empty,
// each change after `debounceMs` (and an empty query once cleared) told to
// `onQuery`; named `key`.
[[nodiscard]] components::InputSearch *
settingsSheetSearch(ui::UiContext ui, const QString &hint, int debounceMs, const QString &key,
                    std::function<void(const QString &)> onQuery, QWidget *parent);

// The scrolling list of a settings sheet: `list` holds the rows laid out by
// `rows`; the sheet's ground shows through both.
[[nodiscard]] QScrollArea *settingsSheetList(ui::UiContext ui, QWidget *&list, QVBoxLayout *&rows,
                                             QWidget *parent);

} // namespace lirva::app::screens::settings
