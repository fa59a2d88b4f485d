#include "app/components/gallery/gallery_window.h"

#include "app/components/gallery/gallery_pages.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery {

GalleryPageView::GalleryPageView(ui::UiContext ui, int pageIndex, Qt::LayoutDirection direction,
                                 QWidget *parent)
    : QWidget(parent), ui_(ui) {
    setLayoutDirection(direction);
    setObjectName(QStringLiteral("gallery_page_") + galleryPages().at(pageIndex).name);
    // The app's type on every page, as the theme page sets it in the app.
    setPalette(ui.theme.theme().palette());
    setFont(ui.theme.theme().font(ui.theme.text().bodyMedium));
    auto *column = new QVBoxLayout(this);
    const auto &page = ui::theme::kit::page;
    column->setContentsMargins(page.inset, page.top, page.inset, page.bottom);
    column->setSpacing(0);
    galleryPages().at(pageIndex).build(this, ui);
    column->addStretch();
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        setPalette(ui_.theme.theme().palette());
        update();
    });
}

void GalleryPageView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), ui_.theme.theme().scaffoldBackground);
}

} // namespace lirva::app::components::gallery
