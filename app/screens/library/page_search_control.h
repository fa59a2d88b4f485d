#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QString>

#include <functional>

class QWidget;

namespace lirva::app::components::lookup {
class LookupInput;
}

namespace lirva::app::screens::library {

// The lookup field of a page that filters its own list (the library, the
// charts): open from the start with `query`, reporting each change to
// `onQuery`. Its parts are named "<key>_search_control_motion",
// "<key>_search_input" and "<key>_search_launch_button".
[[nodiscard]] components::lookup::LookupInput *
pageSearchControl(ui::UiContext ui, const QString &key, const QString &query,
                  std::function<void(const QString &)> onQuery, bool compact, QWidget *parent);

} // namespace lirva::app::screens::library
