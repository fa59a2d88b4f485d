#include "app/components/gallery/gallery_window.h"

#include "app/components/gallery/gallery_pages.h"
#include "app/core/theme/custom_theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery {

GalleryPageView::GalleryPageView(core::ui::UiContext ui, int pageIndex, QWidget *parent)
    : QWidget(parent), ui_(ui) {
    setObjectName(QStringLiteral("gallery_page_") + galleryPages().at(pageIndex).name);
    // The app's type on every page, as the theme page sets it in the app.
    setPalette(ui.theme.theme().palette());
    setFont(ui.theme.theme().font(ui.theme.text().bodyMedium));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(4);
    galleryPages().at(pageIndex).build(this, ui);
    column->addStretch();
    connect(&ui.theme, &core::theme::CustomTheme::themeChanged, this, [this] {
        setPalette(ui_.theme.theme().palette());
        update();
    });
}

void GalleryPageView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), ui_.theme.theme().scaffoldBackground);
}

} // namespace lirva::app::components::gallery
