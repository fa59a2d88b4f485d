/*
 * Makes a page hold one view edge to edge: it attaches a frame with the play control and the
 * expanded inset off, then adds a marginless column.
 */
#include "app/components/single_view_page.h"

#include "app/ui/page_frame.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace lirva::app::components {

void fillSingleViewPage(QWidget &page, QWidget *view) {
    ui::PageFrame frame;
    frame.showPlayControl = false;
    frame.insetExpandedContent = false;
    ui::PageFrame::attach(page, std::move(frame));
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
}

} // namespace lirva::app::components
