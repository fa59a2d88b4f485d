#pragma once

#include "app/services/errors/error_page_exception_parser.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace lirva::app::services::network {
class ServerException;
}

namespace lirva::app::screens::error {

// The text of one parsed server error body: its message in the user's
// language, the body's detail (else its title) standing in where the
// catalogue has none; empty when the body says nothing a user can read.
[[nodiscard]] QString serverErrorText(const services::network::ServerException &server);

// The error panel: what went wrong, "Please try again" when the screen can
// try again, and "Home", which leaves the error. A network failure shows
// the no-connection glyph and, when the server said why, the server's
// words. The error is parsed each time the panel is made, so any thrown
// object shows as an in-house message.
class CustomError final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // Null: no retry button.
        std::function<void()> retry;
        // Leaves the error (home, or the login screen when signed out).
        std::function<void()> home;
    };

    CustomError(ui::UiContext ui, services::errors::ErrorObject error, Actions actions,
                const services::errors::ErrorPageExceptionParser &parser,
                QWidget *parent = nullptr);

    // The text the panel shows for the error (empty: the glyph only).
    [[nodiscard]] QString shownText() const { return shownText_; }
    [[nodiscard]] bool isNetworkError() const { return network_; }

private:
    void setupPanel(ui::UiContext ui, const std::exception_ptr &parsed, Actions actions);

    QString shownText_;
    bool network_ = false;
};

} // namespace lirva::app::screens::error
