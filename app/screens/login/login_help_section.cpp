/*
 * Builds a collapsible help block: a toggle button over a body with guidance, link buttons and the
 * text of a failure. The constructor lays everything out once; afterwards only visibility, glyphs,
 * text and styling change. The toggles and the details setter store their state in flags and then
 * call refresh(), which derives the visible parts from them. Because the details sit inside the
 * body, they can be seen only while the body is open.
 */
#include "app/screens/login/login_help_section.h"

#include "app/components/leading_edge.h"
#include "app/components/onboarding/action_button.h"
#include "app/components/onboarding/hairline.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/login/login_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::login {

using components::Glyph;
using components::onboarding::ActionButton;

namespace {

// The trailing stretch takes the spare width, so the button keeps to the leading edge instead of
// filling the column. The row has no parent yet; the layout it is added to takes ownership.
QHBoxLayout *loginHelpRow(QWidget *widget) {
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(widget);
    row->addStretch(1);
    return row;
}

} // namespace

// The order matters: setupToggle() and setupBody() append to the column through layout(), and
// refresh() and applyTheme() dereference widgets that those two create.
LoginHelpSection::LoginHelpSection(ui::UiContext ui, LoginHelpActions actions, QWidget *parent)
    : QWidget(parent), ui_(ui) {
    setObjectName(QStringLiteral("login_help"));
    auto *column = ui::marginlessColumn(this, LoginStyle::kTextGap);
    column->addWidget(new components::onboarding::Hairline(ui_, this));
    setupToggle();
    setupBody(std::move(actions));
    refresh();
    applyTheme();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
}

void LoginHelpSection::setupToggle() {
    const l10n::CustomLocalization texts;
    toggle_ = new ActionButton(ui_, texts.loginHelp(), ActionButton::Variant::plain,
                               ActionButton::Size::small, this);
    toggle_->setObjectName(QStringLiteral("login_help_toggle"));
    toggle_->setFlush(true);
    toggle_->setHandler([this]() { setExpanded(!expanded_); });
    static_cast<QVBoxLayout *>(layout())->addLayout(loginHelpRow(toggle_));
}

void LoginHelpSection::setupBody(LoginHelpActions actions) {
    const l10n::CustomLocalization texts;
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("login_help_body"));
    auto *column = ui::marginlessColumn(body_, LoginStyle::kTextGap);
    steps_ = new QLabel(texts.auth_music(), body_);
    steps_->setWordWrap(true);
    returnNote_ = new QLabel(texts.loginReturn(), body_);
    returnNote_->setWordWrap(true);
    column->addWidget(steps_);
    column->addWidget(returnNote_);
    // Each handler is moved into its button, so actions is spent after the three calls below. The
    // calls' order is the order on screen.
    const auto action = [this, column](const QString &label, Glyph glyph, const QString &key,
                                       std::function<void()> handler) {
        auto *button = new ActionButton(ui_, label, ActionButton::Variant::plain,
                                        ActionButton::Size::small, body_);
        button->setObjectName(key);
        button->setFlush(true);
        button->setGlyph(glyph);
        button->setHandler(std::move(handler));
        column->addLayout(loginHelpRow(button));
    };
    action(texts.loginOpenMusic(), Glyph::openInNew, QStringLiteral("login_help_open_music"),
           std::move(actions.openMusic));
    action(texts.loginSettings(), Glyph::settings, QStringLiteral("login_help_settings"),
           std::move(actions.openSettings));
    action(texts.loginContactSupport(), Glyph::mail, QStringLiteral("login_help_support"),
           std::move(actions.contactSupport));
    // Creates details_, so it has to run before the next line; adding it last places it below the
    // link buttons.
    setupDetails();
    column->addWidget(details_);
    static_cast<QVBoxLayout *>(layout())->addWidget(body_);
}

void LoginHelpSection::setupDetails() {
    const l10n::CustomLocalization texts;
    details_ = new QWidget(body_);
    details_->setObjectName(QStringLiteral("login_error_details"));
    auto *column = ui::marginlessColumn(details_, LoginStyle::kTextGap);
    detailsToggle_ = new ActionButton(ui_, texts.loginDetails(), ActionButton::Variant::plain,
                                      ActionButton::Size::small, details_);
    detailsToggle_->setObjectName(QStringLiteral("login_error_details_toggle"));
    detailsToggle_->setFlush(true);
    detailsToggle_->setHandler([this]() { setDetailsExpanded(!detailsExpanded_); });
    detailsText_ = new QLabel(details_);
    detailsText_->setObjectName(QStringLiteral("login_error_details_text"));
    detailsText_->setWordWrap(true);
    detailsText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Error text may contain angle brackets; as plain text they are shown literally, where
    // QLabel's automatic detection could take them for markup.
    detailsText_->setTextFormat(Qt::PlainText);
    column->addLayout(loginHelpRow(detailsToggle_));
    column->addWidget(detailsText_);
}

// An empty string still counts as details and shows their toggle; only nullopt hides it.
// detailsExpanded_ is left alone, so details that were open stay open for the next error.
void LoginHelpSection::setErrorDetails(const std::optional<QString> &details) {
    hasDetails_ = details.has_value();
    detailsText_->setText(details.value_or(QString()));
    detailsText_->setAccessibleName(detailsText_->text());
    refresh();
}

void LoginHelpSection::setExpanded(bool expanded) {
    expanded_ = expanded;
    refresh();
}

void LoginHelpSection::setDetailsExpanded(bool expanded) {
    detailsExpanded_ = expanded;
    refresh();
}

// Works from the flags alone, so it can be called after any change. With expanded_ false but
// hasDetails_ and detailsExpanded_ true, nothing of the body is seen, yet opening it shows the
// error text at once.
void LoginHelpSection::refresh() {
    toggle_->setGlyph(expanded_ ? Glyph::chevronUp : Glyph::chevronDown);
    body_->setVisible(expanded_);
    details_->setVisible(hasDetails_);
    detailsToggle_->setGlyph(detailsExpanded_ ? Glyph::chevronUp : Glyph::chevronDown);
    detailsText_->setVisible(detailsExpanded_);
}

void LoginHelpSection::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The alignment is computed from the direction at the time of the call, so a switch between
    // left-to-right and right-to-left needs it worked out again.
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyTheme();
    }
}

void LoginHelpSection::applyTheme() {
    const auto &theme = ui_.theme.theme();
    for (QLabel *label : {steps_, returnNote_, detailsText_}) {
        label->setAlignment(components::leadingAlignment(layoutDirection()));
    }
    // detailsText_ is left out because it takes its own font below.
    for (QLabel *label : {steps_, returnNote_}) {
        label->setFont(LoginStyle::noteFont(theme));
        ui::setTextColor(*label, theme.colors.onSurfaceVariant);
    }
    detailsText_->setFont(LoginStyle::detailsFont(theme));
    ui::setTextColor(*detailsText_, theme.colors.onSurfaceVariant);
}

} // namespace lirva::app::screens::login
