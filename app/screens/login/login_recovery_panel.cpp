/*
 * Shows a card with a heading, an explanation and at most one button, all chosen by the connection
 * issue. The constructor builds the widgets once, and setIssue() then refills the same ones for
 * each new issue. Both callbacks are kept as members, because the button switches between them as
 * the issue changes. Fonts, colours and alignment are handled apart from the texts, in
 * applyTheme().
 */
#include "app/screens/login/login_recovery_panel.h"

#include "app/components/leading_edge.h"
#include "app/components/onboarding/action_button.h"
#include "app/components/onboarding/heading_label.h"
#include "app/components/onboarding/surface_card.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/login/login_style.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::login {

using auth::sign_in::AppleMusicConnectionIssue;
using components::onboarding::ActionButton;

LoginRecoveryPanel::LoginRecoveryPanel(ui::UiContext ui, std::function<void()> openMusic,
                                       std::function<void()> openSettings, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , openMusic_(std::move(openMusic))
    , openSettings_(std::move(openSettings)) {
    setObjectName(QStringLiteral("login_recovery"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new components::onboarding::SurfaceCard(
        ui_, components::onboarding::SurfaceCard::Tone::tinted, ui::theme::UiKitRolesD::brand(),
        this);
    outer->addWidget(card_);
    // The card supplies its own body layout; the three parts are added to it further down, in
    // their order from top to bottom.
    card_->body()->setSpacing(LoginStyle::kTextGap);
    title_ = new components::onboarding::HeadingLabel(QString(), card_);
    title_->setObjectName(QStringLiteral("login_recovery_title"));
    text_ = new QLabel(card_);
    text_->setObjectName(QStringLiteral("login_recovery_text"));
    text_->setWordWrap(true);
    action_ = new ActionButton(ui_, QString(), ActionButton::Variant::plain,
                               ActionButton::Size::small, card_);
    action_->setObjectName(QStringLiteral("login_recovery_action"));
    action_->setFlush(true);
    auto *actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(action_);
    actionRow->addStretch(1);
    card_->body()->addWidget(title_);
    card_->body()->addWidget(text_);
    card_->body()->addLayout(actionRow);
    // Fills the still empty heading, text and button from the default issue, unknown, so the panel
    // is complete even before a caller sets one.
    setIssue(issue_);
    applyTheme();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
}

// Can be called repeatedly, in any order of issues. Neither switch has a default, so a new enum
// value needs a case in both; without one, the previous issue's texts and button would stay.
void LoginRecoveryPanel::setIssue(AppleMusicConnectionIssue issue) {
    issue_ = issue;
    const l10n::CustomLocalization texts;
    switch (issue) {
    case AppleMusicConnectionIssue::unknown:
        title_->setHeading(texts.loginErrorTitle());
        text_->setText(texts.auth_music());
        break;
    case AppleMusicConnectionIssue::subscription:
        title_->setHeading(texts.loginSubscriptionTitle());
        text_->setText(texts.auth_music());
        break;
    case AppleMusicConnectionIssue::permissionDenied:
        title_->setHeading(texts.loginPermissionTitle());
        text_->setText(texts.skCloudServiceAuthorizationStatusDenied());
        break;
    case AppleMusicConnectionIssue::restricted:
        title_->setHeading(texts.loginRestrictedTitle());
        text_->setText(texts.skCloudServiceAuthorizationStatusRestricted());
        break;
    }
    // The accessible names are built from the labels, so this must follow the first switch. The
    // panel's own name joins both parts as "heading. text", letting a screen reader give the whole
    // message at once.
    text_->setAccessibleName(text_->text());
    setAccessibleName(title_->text() + QStringLiteral(". ") + text_->text());
    switch (issue) {
    case AppleMusicConnectionIssue::unknown:
    case AppleMusicConnectionIssue::subscription:
        action_->setLabel(texts.loginOpenMusic());
        action_->setGlyph(components::Glyph::openInNew);
        // The member is passed without a move, since a later call may need it again.
        action_->setHandler(openMusic_);
        // Needed after restricted, which hides the button: going from restricted to unknown would
        // otherwise leave the new action out of sight.
        action_->show();
        break;
    case AppleMusicConnectionIssue::permissionDenied:
        action_->setLabel(texts.loginSettings());
        action_->setGlyph(components::Glyph::settings);
        action_->setHandler(openSettings_);
        action_->show();
        break;
    case AppleMusicConnectionIssue::restricted:
        // No action helps here, so the handler of the previous issue is dropped as well as the
        // button being hidden.
        action_->setHandler(nullptr);
        action_->hide();
        break;
    }
}

void LoginRecoveryPanel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The alignment depends on the layout direction, so it is set again when the direction
    // changes, not only with the theme.
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyTheme();
    }
}

// Touches only the look, never the texts, so it can run at any time once the constructor has
// created title_ and text_.
void LoginRecoveryPanel::applyTheme() {
    const auto &theme = ui_.theme.theme();
    title_->setAlignment(components::leadingAlignment(layoutDirection()));
    text_->setAlignment(components::leadingAlignment(layoutDirection()));
    title_->setFont(LoginStyle::labelFont(theme));
    text_->setFont(LoginStyle::noteFont(theme));
    ui::setTextColor(*title_, theme.colors.onSurface);
    ui::setTextColor(*text_, theme.colors.onSurfaceVariant);
}

} // namespace lirva::app::screens::login
