#pragma once

#include "app/ui/ui_context.h"
#include "utils/scheduler.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <exception>
#include <functional>
#include <optional>

namespace lirva::app::components {

// The app-wide messenger: at most one floating snack bar over the window's
// bottom edge. A new bar replaces the old one at once; a bar leaves after
// its time, on its close button, or on a tap on an error text.
class SnackBarMessenger final : public QObject {
    Q_OBJECT

public:
    SnackBarMessenger(ui::UiContext ui, QWidget *window, QObject *parent = nullptr);

    // Turns an error into its text (by default `userText`); a tap on it
    // opens the error page.
    using ErrorText = std::function<QString(std::exception_ptr)>;
    using OpenError = std::function<void(std::exception_ptr)>;
    void setErrorHandling(ErrorText text, OpenError open);

    void showMessage(const QString &text, std::optional<int> secondsDuration = std::nullopt);
    // Shows the error's message in the user's language (the localised
    // "something went wrong" for an error without one); the error itself,
    // cause and all, goes to the log.
    void showError(std::exception_ptr error);
    // The text an error is shown as, unless the error handling says other.
    [[nodiscard]] static QString userText(const std::exception_ptr &error);
    void hideCurrent();

    [[nodiscard]] QWidget *current() const { return current_; }

protected:
    // Keeps the bar on the window's bottom edge while the window resizes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(QWidget *content, int seconds);
    void placeCurrent();

    ui::UiContext ui_;
    QPointer<QWidget> window_;
    QPointer<QWidget> current_;
    utils::Timer timer_;
    ErrorText errorText_;
    OpenError openError_;
};

// The static entry points; they reach the messenger the app page installs.
class CustomSnackBar {
public:
    static void install(SnackBarMessenger *messenger);
    // The error handling of the installed messenger and of every messenger
    // installed later.
    static void setErrorHandling(SnackBarMessenger::ErrorText text,
                                 SnackBarMessenger::OpenError open);
    static void showMessage(const QString &text, std::optional<int> secondsDuration = std::nullopt);
    static void showError(std::exception_ptr error);
};

} // namespace lirva::app::components
