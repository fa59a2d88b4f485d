#include "app/components/gallery/gallery_pages.h"

#include "app/components/settings_list.h"
#include "app/core/theme/ui_kit_styles.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery {

const std::vector<GalleryPage> &galleryPages() {
    static const std::vector<GalleryPage> pages = {
        {QStringLiteral("surfaces"), addSurfacesGalleryPage},
        {QStringLiteral("inputs"), addInputsGalleryPage},
        {QStringLiteral("tabs"), addTabsGalleryPage},
        {QStringLiteral("panels"), addPanelsGalleryPage},
        {QStringLiteral("settings"), addSettingsGalleryPage},
    };
    return pages;
}

QWidget *addGallerySection(QWidget *host, core::ui::UiContext ui, const QString &title) {
    auto *column = qobject_cast<QVBoxLayout *>(host->layout());
    if (!title.isEmpty()) {
        column->addWidget(new LirvaSectionLabel(ui, title, QMargins(4, 16, 0, 8), 10, host));
    }
    auto *section = new QWidget(host);
    auto *row = new QHBoxLayout(section);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    column->addWidget(section);
    return section;
}

} // namespace lirva::app::components::gallery
