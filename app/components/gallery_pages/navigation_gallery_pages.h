#pragma once

#include "app/ui/ui_context.h"

class QWidget;

namespace lirva::app::components::gallery_pages {

// The navigation frame's pieces; each adds one widget to `host`'s column.
void addScaffoldGalleryPage(QWidget *host, ui::UiContext ui);
void addSideNavigationGalleryPage(QWidget *host, ui::UiContext ui);
void addDrawerGalleryPage(QWidget *host, ui::UiContext ui);
void addAppBarGalleryPage(QWidget *host, ui::UiContext ui);

} // namespace lirva::app::components::gallery_pages
