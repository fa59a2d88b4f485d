#pragma once

#include "app/ui/ui_context.h"

class QWidget;

namespace lirva::app::components::gallery_pages {

// The bottom sheet, open over a sample page; adds one widget to `host`'s
// column.
void addBottomSheetGalleryPage(QWidget *host, ui::UiContext ui);

} // namespace lirva::app::components::gallery_pages
