/*
 * Wraps the error panel in the single-view frame and passes the error, the actions and the parser
 * straight through to it.
 */
#include "app/screens/error/error_page.h"

#include "app/components/single_view_page.h"

namespace lirva::app::screens::error {

ErrorPage::ErrorPage(ui::UiContext ui, services::errors::ErrorObject error,
                     CustomError::Actions actions,
                     const services::errors::ErrorPageExceptionParser &parser, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("errorPage"));
    panel_ = new CustomError(ui, std::move(error), std::move(actions), parser, this);
    components::fillSingleViewPage(*this, panel_);
}

} // namespace lirva::app::screens::error
