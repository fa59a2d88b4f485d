#pragma once

#include "app/base/di/di_delegate.h"
#include "app/services/errors/error_page_exception_parser.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

class QWidget;

namespace lirva::app::screens::error {
class CustomError;
}

namespace lirva::app::core::error {

// Registers, in the screen-base scope, the error parser (a new one for each
// request), the page of the "error" route, and how the error snack bar
// words an error and what a tap on it opens: that error's page.
class ErrorDi final : public base::di::ScreenBaseDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("ErrorDi"); }
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;

    [[nodiscard]] static std::shared_ptr<services::errors::ErrorPageExceptionParser>
    errorParser(const base::di::ServiceContainer &container);

    // The error panel of a screen's error state; `retry` may be null.
    [[nodiscard]] static screens::error::CustomError *
    errorView(base::di::ServiceContainer &container, services::errors::ErrorObject error,
              std::function<void()> retry, QWidget *parent = nullptr);

    // The text the user is shown for `error` (never empty).
    [[nodiscard]] static QString shownText(const base::di::ServiceContainer &container,
                                           const std::exception_ptr &error);

    // "Home" on the error panel: signed in, the top route is left (home
    // opens when nothing is open); signed out, the login screen opens.
    static void leaveError(base::di::ServiceContainer &container);
};

} // namespace lirva::app::core::error
