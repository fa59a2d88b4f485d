#pragma once

#include "app/ui/ui_context.h"

class QWidget;

namespace lirva::app::components::gallery_pages {

// Each adds one component family in its states to `host` (a column).
void addSwipeActionsGalleryPage(QWidget *host, ui::UiContext ui);
void addPlayButtonsGalleryPage(QWidget *host, ui::UiContext ui);
void addSongCardGalleryPage(QWidget *host, ui::UiContext ui);
// The one song list: 10,000 painted rows of the list model.
void addSongListGalleryPage(QWidget *host, ui::UiContext ui);
// The filter controls: genre pills in their flow, the year range slider,
// and the header's progress line.
void addFilterControlsGalleryPage(QWidget *host, ui::UiContext ui);

} // namespace lirva::app::components::gallery_pages
