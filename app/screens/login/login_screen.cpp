/*
 * Builds the login page once and afterwards changes what is visible, its texts and its error
 * details as sign-in states arrive. The setup steps depend on their order: the scroll area yields
 * the column, the column holds the card, and the card's body is filled from top to bottom by the
 * later steps. render() reduces a state to failed, busy or idle and shows the matching widgets,
 * using two flags from the previous call to tell a transition from a repeat. applyTheme() and
 * applyMetrics() look after colours and spacing apart from the sign-in state, so either can run
 * again at any time once setup is done.
 */
#include "app/screens/login/login_screen.h"

#include "app/auth/sign_in/apple_connect_exception.h"
#include "app/components/branding/lirva_logo.h"
#include "app/components/leading_edge.h"
#include "app/components/onboarding/action_button.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/components/onboarding/heading_label.h"
#include "app/components/onboarding/surface_card.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/login/login_help_section.h"
#include "app/screens/login/login_recovery_panel.h"
#include "app/screens/login/login_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_styles_d.h"
#include "app/ui/widget_palette.h"
#include "utils/base_exception.h"
#include "utils/spawn.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::login {

using auth::sign_in::AppleConnectException;
using auth::sign_in::AppleMusicConnectionIssue;
using components::onboarding::ActionButton;

namespace {

// The type of a stored exception can be examined only by rethrowing it into a catch. The pointer
// must not be null, since rethrowing a null one is undefined behaviour; render() calls this only
// after its own check for an error.
AppleMusicConnectionIssue loginIssueOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppleConnectException &failure) {
        return failure.issue();
    } catch (...) {
    }
    return AppleMusicConnectionIssue::unknown;
}

void loginSetColor(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

// The parent owns the label. Word wrap lets long translations grow downwards instead of widening
// the card, which matters because the page has no horizontal scroll bar.
QLabel *loginLabel(const QString &name, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

LoginScreen::LoginScreen(ui::UiContext ui, LoginScreenActions actions, QWidget *parent)
    : QWidget(parent), ui_(ui), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("login_screen"));
    // Makes the widget paint the Window colour that applyTheme() puts in its palette; a child
    // widget is otherwise transparent.
    setAutoFillBackground(true);
    setupScroll();
    setupCard();
    setupConnect();
    setupNotes();
    // Both calls use widgets from all four setup steps, so they cannot move above them.
    applyTheme();
    applyMetrics();
    // Applied before any outside state arrives; without it the connecting row, the connect button
    // and the recovery panel would all be visible together.
    render(auth::sign_in::LoginState::initial(true));
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
}

LoginScreen::~LoginScreen() = default;

// A null error gives a null string, so the function may be called without a failure.
QString LoginScreen::errorMessage(const std::exception_ptr &error) {
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const utils::BaseException &failure) {
        return failure.message().value();
    } catch (...) {
    }
    // Reached for types other than BaseException: the catch-all above swallows the rethrown copy,
    // while the pointer still holds the exception for this description.
    return utils::describeException(error);
}

void LoginScreen::setupScroll() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = ui::plainScrollArea(this);
    scroll_->setObjectName(QStringLiteral("login_scroll"));
    // The content follows the viewport's width, so text wraps to fit; with the horizontal bar
    // switched off, anything wider would be cut off.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("login_content"));
    auto *centre = new QHBoxLayout(content_);
    column_ = new QWidget(content_);
    column_->setMaximumWidth(LoginStyle::kMaxWidth);
    auto *columnLayout = new QVBoxLayout(column_);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    // The upper of two stretches. setupNotes() adds the lower one after the card, and together
    // they centre the logo and the card vertically.
    columnLayout->addStretch(1);
    logo_ =
        new components::branding::LirvaFullLogo(LoginStyle::kLogoHeight, Qt::AlignCenter, column_);
    logo_->setObjectName(QStringLiteral("login_logo"));
    columnLayout->addWidget(logo_);
    centre->addStretch(1);
    // A stretch of 100 against 1 on either side gives the column nearly all the width until its
    // maximum stops it. With 936 pixels between the margins, the column takes 520 and each side
    // gets 208.
    centre->addWidget(column_, 100);
    centre->addStretch(1);
    // Comes after the layout is in place, as QScrollArea requires, and hands the parentless
    // content widget to the scroll area, which then owns it.
    scroll_->setWidget(content_);
}

void LoginScreen::setupCard() {
    const l10n::CustomLocalization texts;
    card_ = new components::onboarding::SurfaceCard(
        ui_, components::onboarding::SurfaceCard::Tone::raised, {}, column_);
    card_->setObjectName(QStringLiteral("login_connection_card"));
    // The cast holds because setupScroll() gave the column a QVBoxLayout.
    static_cast<QVBoxLayout *>(column_->layout())->addWidget(card_);
    providerRow_ = new QWidget(card_);
    providerRow_->setObjectName(QStringLiteral("login_provider"));
    auto *row = ui::marginlessRow(providerRow_, LoginStyle::kIconGap);
    row->addWidget(new components::ModernIconBadge(ui_, components::Glyph::musicNote,
                                                   LoginStyle::kProviderTile, std::nullopt,
                                                   LoginStyle::kProviderGlyph, true, providerRow_));
    // The service's own name, the same in every language.
    providerName_ = new QLabel(QStringLiteral("Apple Music"), providerRow_);
    row->addWidget(providerName_);
    row->addStretch(1);
    card_->body()->addWidget(providerRow_);
    title_ = new components::onboarding::HeadingLabel(texts.loginConnectTitle(), card_);
    title_->setObjectName(QStringLiteral("login_title"));
    body_ = loginLabel(QStringLiteral("login_body"), card_);
    body_->setText(texts.loginUse());
    card_->body()->addWidget(title_);
    card_->body()->addWidget(body_);
    // Sits between the body text and the subscription note, so when render() hides the heading and
    // the body, the panel appears in their place.
    recovery_ = new LoginRecoveryPanel(ui_, actions_.openMusic, actions_.openSettings, card_);
    card_->body()->addWidget(recovery_);
    subscriptionNote_ = loginLabel(QStringLiteral("login_subscription_note"), card_);
    subscriptionNote_->setText(texts.loginSubscriptionNote());
    card_->body()->addWidget(subscriptionNote_);
}

void LoginScreen::setupConnect() {
    const l10n::CustomLocalization texts;
    connecting_ = new QWidget(card_);
    connecting_->setObjectName(QStringLiteral("login_connecting"));
    // The name is set on the row itself because render() announces the row, not the label inside
    // it.
    connecting_->setAccessibleName(texts.connectingAppleMusic());
    auto *row = ui::marginlessRow(connecting_, LoginStyle::kIconGap);
    spinner_ = new components::onboarding::BusyIndicator(ui_, connecting_);
    connectingText_ = new QLabel(texts.connectingAppleMusic(), connecting_);
    row->addStretch(1);
    row->addWidget(spinner_);
    row->addWidget(connectingText_);
    row->addStretch(1);
    // The row and the large connect button replace each other in render(); the matching minimum
    // height keeps the card from jumping when they swap.
    connecting_->setMinimumHeight(ui::theme::kit::actionButton.large);
    card_->body()->addWidget(connecting_);
    connect_ = new ActionButton(ui_, texts.loginContinue(), ActionButton::Variant::filled,
                                ActionButton::Size::large, card_);
    connect_->setObjectName(QStringLiteral("login_connect"));
    connect_->setGlyph(components::Glyph::musicNote);
    connect_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The same handler serves the first attempt and the retry; render() changes just the label.
    connect_->setHandler(actions_.connect);
    card_->body()->addWidget(connect_);
}

void LoginScreen::setupNotes() {
    const l10n::CustomLocalization texts;
    // Created without text, since render() picks it by state. The note is centred, which is why
    // applyTheme() leaves it out of the loop that aligns the paragraphs.
    note_ = loginLabel(QStringLiteral("login_note"), card_);
    note_->setAlignment(Qt::AlignCenter);
    card_->body()->addWidget(note_);
    trial_ = new ActionButton(ui_, texts.loginTryFree(), ActionButton::Variant::tonal,
                              ActionButton::Size::medium, card_);
    trial_->setObjectName(QStringLiteral("login_start_trial"));
    trial_->setGlyph(components::Glyph::gift);
    trial_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    trial_->setHandler(actions_.startTrial);
    card_->body()->addWidget(trial_);
    help_ = new LoginHelpSection(
        ui_, LoginHelpActions{actions_.openMusic, actions_.openSettings, actions_.contactSupport},
        card_);
    card_->body()->addWidget(help_);
    // Closes the pair of stretches opened in setupScroll(), so it has to be the last item added to
    // the column.
    static_cast<QVBoxLayout *>(column_->layout())->addStretch(1);
}

void LoginScreen::render(const auth::sign_in::LoginState &state) {
    const l10n::CustomLocalization texts;
    const std::exception_ptr error = state.error();
    const bool failed = error != nullptr;
    // A failure wins over everything else. Otherwise the page is busy while loading, without data,
    // or when already signed in: a finished state with isSignedIn true keeps the connecting row
    // and hides the button. The test for missing data must stay before the dereference.
    const bool busy = !failed && (state.isLoading() || !state.data() || state.data()->isSignedIn);
    const AppleMusicConnectionIssue issue =
        failed ? loginIssueOf(error) : AppleMusicConnectionIssue::unknown;

    title_->setVisible(!failed);
    body_->setVisible(!failed);
    recovery_->setVisible(failed);
    if (failed) {
        recovery_->setIssue(issue);
        // The panel is announced on the step into failure, after it has been shown and given its
        // issue. A second failed state in a row updates it silently; a state without an error in
        // between makes the next failure count as new.
        if (!wasRecovering_) {
            components::onboarding::announceLiveRegion(recovery_);
        }
    }
    wasRecovering_ = failed;
    subscriptionNote_->setVisible(!failed && !busy);
    connecting_->setVisible(busy);
    // Same rule as for the panel: repeated busy states do not announce the row again.
    if (busy && !wasBusy_) {
        components::onboarding::announceLiveRegion(connecting_);
    }
    wasBusy_ = busy;
    connect_->setVisible(!busy);
    connect_->setLabel(failed ? texts.loginRetry() : texts.loginContinue());
    note_->setVisible(!failed);
    note_->setText(busy ? texts.loginWaitingNote() : texts.loginPermissionNote());
    // When idle the trial is offered; after a failure it stays only if the issue is the
    // subscription; while busy it is hidden. A failed state with an unknown issue therefore shows
    // the retry without the trial.
    trial_->setVisible(!busy && (!failed || issue == AppleMusicConnectionIssue::subscription));
    help_->setVisible(!busy);
    // Passing nullopt clears the details left by an earlier failure.
    help_->setErrorDetails(failed ? std::optional<QString>(errorMessage(error)) : std::nullopt);
}

void LoginScreen::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The alignment in applyTheme() is computed from the layout direction, so it has to be worked
    // out again when that flips. The palette change that applyTheme() itself causes also arrives
    // here and is ignored, which prevents a loop.
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyTheme();
    }
}

void LoginScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyMetrics();
}

void LoginScreen::applyMetrics() {
    const bool narrow = width() < LoginStyle::kNarrowBelow;
    const bool shortScreen = height() < LoginStyle::kShortBelow;
    // Either a small width or a small height makes the layout compact, but height alone hides the
    // logo and the provider row. A window of 500 by 700 gets the tight margins and keeps its logo;
    // one of 800 by 400 gets the tight margins and loses it.
    compact_ = narrow || shortScreen;
    short_ = shortScreen;
    const int margin = compact_ ? LoginStyle::kCompactMargin : LoginStyle::kMargin;
    const int gap = compact_ ? LoginStyle::kCompactGap : LoginStyle::kGap;
    content_->layout()->setContentsMargins(margin, margin, margin, margin);
    column_->layout()->setSpacing(gap);
    card_->setCompact(compact_);
    card_->body()->setSpacing(compact_ ? LoginStyle::kCompactCardGap : LoginStyle::kCardGap);
    logo_->setVisible(!short_);
    providerRow_->setVisible(!short_);
    // The column fills the view at least, so its content can centre in it.
    content_->setMinimumHeight(std::max(0, scroll_->viewport()->height()));
}

void LoginScreen::applyTheme() {
    const auto &theme = ui_.theme.theme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.scaffoldBackground);
    setPalette(palette);
    scroll_->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns this on for its widget, so it is turned off again to let the
    // screen's own background show through.
    content_->setAutoFillBackground(false);
    // Paragraphs start at the reading edge of the layout.
    const Qt::Alignment leading = components::leadingAlignment(layoutDirection());
    // The cast gives the list a single element type, as the heading is a class derived from
    // QLabel.
    for (QLabel *label : {static_cast<QLabel *>(title_), body_, subscriptionNote_}) {
        label->setAlignment(leading);
    }
    title_->setFont(LoginStyle::titleFont(theme));
    loginSetColor(title_, theme.colors.onSurface);
    providerName_->setFont(LoginStyle::labelFont(theme));
    loginSetColor(providerName_, theme.colors.onSurface);
    for (QLabel *label : {body_, subscriptionNote_}) {
        label->setFont(LoginStyle::bodyFont(theme));
        loginSetColor(label, theme.colors.onSurfaceVariant);
    }
    for (QLabel *label : {note_, connectingText_}) {
        label->setFont(LoginStyle::noteFont(theme));
        loginSetColor(label, theme.colors.onSurfaceVariant);
    }
}

} // namespace lirva::app::screens::login
