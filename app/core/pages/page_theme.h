#pragma once

#include "app/ui/ui_context.h"

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::ui::theme {
class CustomTheme;
}

namespace lirva::app::core::pages {

// The theme a page paints with: the registered one, or else (a container
// without the theme, as some wiring tests build) the one light default kept
// here for every such container.
[[nodiscard]] const ui::theme::CustomTheme &pageTheme(const base::di::ServiceContainer &container);

// That theme with the UI thread's scheduler.
[[nodiscard]] ui::UiContext pageUi(const base::di::ServiceContainer &container);

} // namespace lirva::app::core::pages
