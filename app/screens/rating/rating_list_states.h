#pragma once

#include "app/components/lookup/look_up_builder.h"
#include "app/ui/ui_context.h"

#include <QtCore/QString>

#include <functional>

class QStackedWidget;
class QWidget;

namespace lirva::app::screens::rating {

// Shows a list's load failure with its retry on top of `stack`, named `key`,
// in place of the failure shown before (`shown`, which then holds the new one).
void showRatingListError(ui::UiContext ui, QStackedWidget &stack, QWidget *&shown,
                         const QString &key, std::function<void()> retry);

// The nothing-found notice of a list narrowed by the page's search, named `key`.
[[nodiscard]] components::lookup::LookUpBuilderOptions ratingNotFoundOptions(const QString &key);

} // namespace lirva::app::screens::rating
