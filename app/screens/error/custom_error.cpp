/*
 * Turns one thrown object into the error panel. The constructor paints the background and hands
 * the parser's result to setupPanel, which rethrows it to sort it by type. That step leaves the
 * text and the network flag in the object, and both have to be set before the panel is built,
 * because they decide its wording and its glyph.
 */
#include "app/screens/error/custom_error.h"

#include "app/components/kit_button.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/services/network/https/https_exception.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::error {

using services::network::HttpsException;
using services::network::ServerException;

// A detail that is present wins over the title even when it is an empty string, since value_or
// looks only at presence. With no detail and the title "Not found" the fallback is "Not found";
// with neither it is empty.
QString serverErrorText(const ServerException &server) {
    // The body's human parts stand in for a message the catalogue cannot
    // resolve; its status and code are for the log.
    const QString human = server.detail().value_or(server.title().value_or(QString()));
    return server.message().value(std::nullopt, {}, human).trimmed();
}

CustomError::CustomError(ui::UiContext ui, services::errors::ErrorObject error, Actions actions,
                         const services::errors::ErrorPageExceptionParser &parser, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("custom_error"));
    // It fills the screen on the page's own background.
    setAutoFillBackground(true);
    // The palette holds a copy of the colour, so a theme change needs this run again. The widget
    // is the connection's context, so Qt drops the connection when the widget goes.
    const auto paintBackground = [this, &theme = ui.theme] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, theme.theme().scaffoldBackground);
        setPalette(palette);
    };
    paintBackground();
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, paintBackground);
    setupPanel(ui, parser.parseObject(error), std::move(actions));
}

void CustomError::setupPanel(ui::UiContext ui, const std::exception_ptr &parsed, Actions actions) {
    const l10n::CustomLocalization texts;
    // Handlers are tried from the top, so an error that fits both named types counts as a network
    // one.
    try {
        std::rethrow_exception(parsed);
    } catch (const HttpsException &network) {
        network_ = true;
        if (const auto &server = network.serverException()) {
            shownText_ = serverErrorText(*server);
        } else {
            shownText_ = network.message().value().trimmed();
        }
    } catch (const utils::BaseException &known) {
        shownText_ = known.message().value().trimmed();
    } catch (...) {
        // The parser gives only in-house exceptions.
        shownText_ = texts.unknown_error();
    }

    std::vector<QWidget *> buttons;
    // The callback is tested before it is moved into the button; after the move its state is
    // unspecified.
    if (actions.retry) {
        auto *retry = new components::KitButton(ui, texts.error_load_again(),
                                                components::KitButton::Kind::filled,
                                                std::move(actions.retry));
        retry->setObjectName(QStringLiteral("error_retry_button"));
        buttons.push_back(retry);
    }
    auto *home = new components::KitButton(
        ui, texts.main_page(), components::KitButton::Kind::outlined, std::move(actions.home));
    home->setObjectName(QStringLiteral("error_home_button"));
    buttons.push_back(home);

    // A server's empty answer leaves the glyph alone above the buttons.
    auto *panel = new components::ModernStatePanel(
        ui, network_ ? components::Glyph::wifiOff : components::Glyph::error, shownText_, {},
        nullptr, std::move(buttons), false);
    panel->setObjectName(QStringLiteral("custom_error_panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new components::ModernStateView(ui.theme, panel, this));
}

} // namespace lirva::app::screens::error
