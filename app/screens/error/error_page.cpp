#include "app/screens/error/error_page.h"

#include "app/ui/page_frame.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::error {

ErrorPage::ErrorPage(ui::UiContext ui, services::errors::ErrorObject error,
                     CustomError::Actions actions,
                     const services::errors::ErrorPageExceptionParser &parser, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("errorPage"));
    ui::PageFrame frame;
    frame.showPlayControl = false;
    frame.insetExpandedContent = false;
    ui::PageFrame::attach(*this, std::move(frame));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    panel_ = new CustomError(ui, std::move(error), std::move(actions), parser, this);
    column->addWidget(panel_);
}

} // namespace lirva::app::screens::error
