#pragma once

class QWidget;

namespace lirva::app::ui::theme {
class CustomTheme;
}

namespace lirva::app::components::gallery_pages {

// Each fills `host` (which has no layout yet) with one component family in
// its states, drawn from `theme`.
void addSkeletonsGalleryPage(QWidget *host, const ui::theme::CustomTheme &theme);
void addBrandingGalleryPage(QWidget *host, const ui::theme::CustomTheme &theme);
void addMusicImageGalleryPage(QWidget *host, const ui::theme::CustomTheme &theme);

} // namespace lirva::app::components::gallery_pages
