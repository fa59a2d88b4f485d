#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QString>

#include <functional>
#include <vector>

class QWidget;
class QVBoxLayout;

namespace lirva::app::components::gallery {

// One gallery page: fills `host` (a column) with components in their states.
struct GalleryPage {
    QString name;
    std::function<void(QWidget *host, ui::UiContext ui)> build;
};

// Every page, in menu order; gallery_pages.cpp is the one list of the kit's
// pages, followed by those added below.
[[nodiscard]] const std::vector<GalleryPage> &galleryPages();

// Appends pages of views above the kit (the screens' own cards and panels),
// which the kit cannot name. The gallery program adds them before it builds
// its window.
void addGalleryPages(std::vector<GalleryPage> pages);

// Adds the pages of the screens' views. Defined by the screens' gallery
// module (app/screens/gallery), which the gallery program links; the kit
// itself never calls it.
void addScreenGalleryPages();

// Helpers of the page files: a titled row of samples on the page.
QWidget *addGallerySection(QWidget *host, ui::UiContext ui, const QString &title);

void addSurfacesGalleryPage(QWidget *host, ui::UiContext ui);
void addInputsGalleryPage(QWidget *host, ui::UiContext ui);
void addTabsGalleryPage(QWidget *host, ui::UiContext ui);
void addPanelsGalleryPage(QWidget *host, ui::UiContext ui);
void addSettingsGalleryPage(QWidget *host, ui::UiContext ui);
void addCardsGalleryPage(QWidget *host, ui::UiContext ui);
void addEmptyStatesGalleryPage(QWidget *host, ui::UiContext ui);
void addGridGalleryPage(QWidget *host, ui::UiContext ui);
void addLoadingGalleryPage(QWidget *host, ui::UiContext ui);

} // namespace lirva::app::components::gallery
