#pragma once

#include "app/ui/ui_context.h"

class QWidget;

namespace lirva::app::components::gallery_pages {

// The first-run and sign-in pieces in their states: action buttons (each
// variant and size, with a glyph, busy, disabled, icon only), the busy
// indicator, page dots and the feature artwork.
void addOnboardingGalleryPage(QWidget *host, ui::UiContext ui);

} // namespace lirva::app::components::gallery_pages
