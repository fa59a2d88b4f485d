#pragma once

#include "app/screens/error/custom_error.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

namespace lirva::app::screens::error {

// The page of the "error" route, which a tap on an error snack bar opens:
// the error panel for that error, in the frame without the mini player.
class ErrorPage final : public QWidget {
    Q_OBJECT
public:
    ErrorPage(ui::UiContext ui, services::errors::ErrorObject error, CustomError::Actions actions,
              const services::errors::ErrorPageExceptionParser &parser, QWidget *parent = nullptr);

    [[nodiscard]] CustomError *panel() const { return panel_; }

private:
    CustomError *panel_ = nullptr;
};

} // namespace lirva::app::screens::error
