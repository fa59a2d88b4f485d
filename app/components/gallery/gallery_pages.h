#pragma once

#include "app/core/ui/ui_context.h"

#include <QtCore/QString>

#include <functional>
#include <vector>

class QWidget;
class QVBoxLayout;

namespace lirva::app::components::gallery {

// One gallery page: fills `host` (a column) with components in their states.
struct GalleryPage {
    QString name;
    std::function<void(QWidget *host, core::ui::UiContext ui)> build;
};

// Every page, in menu order; gallery_pages.cpp is the one list to extend.
[[nodiscard]] const std::vector<GalleryPage> &galleryPages();

// Helpers of the page files: a titled row of samples on the page.
QWidget *addGallerySection(QWidget *host, core::ui::UiContext ui, const QString &title);

void addSurfacesGalleryPage(QWidget *host, core::ui::UiContext ui);
void addInputsGalleryPage(QWidget *host, core::ui::UiContext ui);
void addTabsGalleryPage(QWidget *host, core::ui::UiContext ui);
void addPanelsGalleryPage(QWidget *host, core::ui::UiContext ui);
void addSettingsGalleryPage(QWidget *host, core::ui::UiContext ui);
void addCardsGalleryPage(QWidget *host, core::ui::UiContext ui);
void addEmptyStatesGalleryPage(QWidget *host, core::ui::UiContext ui);
void addGridGalleryPage(QWidget *host, core::ui::UiContext ui);
void addLoadingGalleryPage(QWidget *host, core::ui::UiContext ui);

} // namespace lirva::app::components::gallery
