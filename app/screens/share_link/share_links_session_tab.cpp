/*
 * Builds two widgets for the share-links overview: a section title row, and a tab that shows
 * either a start card for joining or creating, or a card for the running session. The tab is
 * driven by render(), which stores new inputs and then shows, hides or rebuilds what depends on
 * them. User presses travel the other way, through the callbacks in actions_. The start card lives
 * as long as the tab, so typed text outlasts a render, while its footer and the session content
 * are thrown away and made anew. Colours are taken when a part is built, so a theme change
 * repaints the lasting parts and rebuilds the rest.
 */
#include "app/screens/share_link/share_links_session_tab.h"

#include "app/base/deep_link/share_link_short_id.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/base_icon_button.h"
#include "app/components/input_base.h"
#include "app/components/lirva_icon.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/join_by_link_card.h"
#include "app/screens/share_link/session_tab_components.h"
#include "app/screens/share_link/share_field_keeper.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_links_style.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

using app::playback::ShareConnectionStatus;
using app::share_link::ShareJoinMode;
using components::AppleInteractiveSurface;
using components::Glyph;
using components::LirvaIcon;
using ui::theme::faded;

// The language comes from the caller's locale and not from a global one; joinSession() passes the
// tab's own.
QString shareLinksNoShortIdMessage(const QLocale &locale) {
    return shareInlineText(locale, QStringLiteral("This is not an invitation link or code."),
                           QStringLiteral("Это не ссылка и не код приглашения."));
}

namespace {

// A card of the session section: a rounded bordered surface holding one
// column.
QVBoxLayout *sessionCardColumn(AppleInteractiveSurface *card) {
    card->setCornerRadius(kShareLinks.cardRadius);
    auto *content = new QWidget(card);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kShareLinks.cardPadding, kShareLinks.cardPadding,
                               kShareLinks.cardPadding, kShareLinks.cardPadding);
    column->setSpacing(kShareLinks.cardGap);
    // The surface already has a layout, and Qt refuses a second one on the same widget, so the
    // column sits on an inner widget that is placed into the surface's layout.
    card->layout()->addWidget(content);
    return column;
}

// Kept apart from sessionCardColumn() so that applyTheme() can recolour the lasting start card
// without building its column again.
void paintSessionCard(AppleInteractiveSurface *card, const ui::theme::AppTheme &t) {
    card->setIdleFill(t.colors.surfaceContainer);
    card->setIdleBorder(t.colors.outlineVariant);
}

// A thin line in the divider colour.
QWidget *sessionRule(const ui::theme::AppTheme &t, QWidget *parent) {
    auto *rule = new QWidget(parent);
    rule->setFixedHeight(kShareLinks.dividerThickness);
    // A plain child widget does not paint its own background unless this is set; without it the
    // palette colour below would not show and the line would be invisible.
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, t.colors.outlineVariant);
    rule->setPalette(palette);
    return rule;
}

QString connectionStatusText(ShareConnectionStatus status) {
    const l10n::CustomLocalization texts;
    switch (status) {
    case ShareConnectionStatus::disconnected:
        return texts.shareStatusDisconnected();
    case ShareConnectionStatus::connecting:
        return texts.shareStatusConnecting();
    case ShareConnectionStatus::connected:
        return texts.shareStatusConnected();
    case ShareConnectionStatus::reconnecting:
        return texts.shareStatusReconnecting();
    case ShareConnectionStatus::error:
        return texts.shareStatusError();
    }
    // Reached only by a value outside the enumerators, which then reads as disconnected. The
    // switch has no default, so a compiler that checks enum switches can point out a newly added
    // status here.
    return texts.shareStatusDisconnected();
}

QColor connectionStatusColor(ShareConnectionStatus status, const ui::theme::AppTheme &t) {
    switch (status) {
    case ShareConnectionStatus::connected:
        return t.colors.tertiary;
    case ShareConnectionStatus::connecting:
    case ShareConnectionStatus::reconnecting:
        return t.colors.primary;
    case ShareConnectionStatus::error:
        return t.colors.error;
    // Disconnected shares the neutral colour below with values outside the enum, so no accent is
    // spent on a session that is not running.
    case ShareConnectionStatus::disconnected:
        break;
    }
    return t.colors.onSurfaceVariant;
}

// The status pill of the session card: its text in the status colour on a
// light tint of it.
QWidget *sessionStatusPill(ui::UiContext ui, ShareConnectionStatus status, QWidget *parent) {
    // The colours are read once and fixed into the pill. It has no theme handling of its own and
    // relies on rebuildSessionCard() making a new one when the theme or the status changes.
    const auto &t = ui.theme.theme();
    const QColor tone = connectionStatusColor(status, t);
    auto *pill = new AppleInteractiveSurface(ui, parent);
    pill->setObjectName(QStringLiteral("share_session_status"));
    pill->setCornerRadius(kShareLinks.pillRadius);
    pill->setInset(QMargins(kShareLinks.pillPaddingX, kShareLinks.pillPaddingY,
                            kShareLinks.pillPaddingX, kShareLinks.pillPaddingY));
    pill->setIdleFill(faded(tone, kShareLinks.pillTint));
    auto *label = new QLabel(connectionStatusText(status), pill);
    label->setTextFormat(Qt::PlainText);
    ui::theme::TextStyle style = t.text.labelMedium;
    style.weight = QFont::DemiBold;
    label->setFont(t.font(style));
    // The text is coloured against the card's surfaceContainer fill, since the pill's own fill is
    // just a tint laid over it. If paintSessionCard() changes its fill, this argument has to
    // follow.
    paintShareLabel(label, ui::theme::AppTheme::accentOn(tone, t.colors.surfaceContainer, true));
    pill->layout()->addWidget(label);
    pill->setSemanticLabel(label->text());
    // Maximum makes the size hint the upper limit for the width, so the pill hugs its text. The
    // stretch after it in the session card's row takes the remaining space.
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

} // namespace

// ---------- section header ----------

ShareOverviewSectionHeader::ShareOverviewSectionHeader(ui::UiContext ui, QWidget *parent)
    : QWidget(parent), ui_(ui) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kShareLinks.headerGap);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("share_overview_header_title"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("share_overview_header_subtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    dot_ = new AppleInteractiveSurface(ui_, this);
    dot_->setObjectName(QStringLiteral("share_overview_active_indicator"));
    dot_->setFixedSize(kShareLinks.activeDot, kShareLinks.activeDot);
    // Half the side turns the square into a circle. Dividing by 2.0 keeps the fraction: a side of
    // 9 would give 4.5, where integer division would give 4.
    dot_->setCornerRadius(kShareLinks.activeDot / 2.0);
    dot_->setAccessibleName(QString());
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    dot_->hide();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        // The tile takes its tone when made.
        delete tile_;
        tile_ = nullptr;
        applyTheme();
    });
}

// Text, accessibility and the dot are updated in place, while the tile is replaced only if its
// glyph or its active state differs. Going from inactive to active with the same glyph therefore
// still makes a new tile, because the tone changes from primary to tertiary. A call that changes
// just the subtitle keeps the tile.
void ShareOverviewSectionHeader::setContent(Glyph glyph, const QString &title,
                                            const QString &subtitle, bool active) {
    const bool tileChanged = !shown_ || glyph != glyph_ || active != active_;
    glyph_ = glyph;
    active_ = active;
    // Must be set before applyTheme() runs, as that makes no tile until content has been given.
    // This keeps the default link glyph from appearing if the theme changes before the first call.
    shown_ = true;
    title_->setText(title);
    subtitle_->setText(subtitle);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    dot_->setVisible(active);
    if (tileChanged) {
        delete tile_;
        tile_ = nullptr;
    }
    applyTheme();
}

// The header takes the widget over: adding it to the layout makes it a child, and a later call
// with another widget or null destroys it. A caller must not keep using the old control after
// replacing it. Passing the current control again is a no-op, which prevents it from being
// scheduled for deletion and then put back.
void ShareOverviewSectionHeader::setTrailing(QWidget *trailing) {
    if (trailing_ == trailing) {
        return;
    }
    if (trailing_ != nullptr) {
        // Its own press may be what replaces it.
        trailing_->hide();
        trailing_->deleteLater();
    }
    trailing_ = trailing;
    if (trailing_ != nullptr) {
        // The cast relies on the constructor having installed a QHBoxLayout. Appending puts the
        // control after the title texts and the dot.
        static_cast<QHBoxLayout *>(layout())->addWidget(trailing_, 0, Qt::AlignVCenter);
        trailing_->show();
    }
}

QString ShareOverviewSectionHeader::title() const {
    return title_->text();
}

QString ShareOverviewSectionHeader::subtitle() const {
    return subtitle_->text();
}

void ShareOverviewSectionHeader::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The labels' alignment is set explicitly in applyTheme(), so it has to be worked out again
    // when the direction flips between left-to-right and right-to-left. The existing tile stays,
    // since its pointer is not cleared here.
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyTheme();
    }
}

void ShareOverviewSectionHeader::applyTheme() {
    const auto &t = ui_.theme.theme();
    const QColor tone = active_ ? t.colors.tertiary : t.colors.primary;
    // Serves both reasons for a missing tile, new content and a changed theme. Callers ask for a
    // new one by deleting tile_ and setting it to null.
    if (tile_ == nullptr && shown_) {
        tile_ = new components::ModernIconBadge(ui_, glyph_, kShareLinks.headerTile, tone,
                                                kShareLinks.headerGlyph, false, this);
        tile_->setObjectName(QStringLiteral("share_overview_header_tile"));
        tile_->setFixedSize(kShareLinks.headerTile, kShareLinks.headerTile);
        // The texts and the dot are already in the row when the tile is made, so it is inserted at
        // index 0 to come first. Top alignment keeps it beside the title when the texts wrap.
        static_cast<QHBoxLayout *>(layout())->insertWidget(0, tile_, 0, Qt::AlignTop);
        tile_->show();
    }
    ui::theme::TextStyle titleStyle = t.text.titleMedium;
    titleStyle.weight = QFont::Black;
    title_->setFont(t.font(titleStyle));
    paintShareLabel(title_, t.colors.onSurface);
    subtitle_->setFont(t.font(t.text.bodySmall));
    paintShareLabel(subtitle_, t.colors.onSurfaceVariant);
    // At most two lines: a longer subtitle is cut at the second.
    subtitle_->setMaximumHeight(subtitle_->fontMetrics().lineSpacing() * kShareLinks.subtitleLines);
    for (QLabel *label : {title_, subtitle_}) {
        label->setAlignment(shareLeadingAlignment(this));
    }
    dot_->setIdleFill(t.colors.tertiary);
}

// ---------- session tab ----------

ShareLinksSessionTab::ShareLinksSessionTab(ui::UiContext ui, ShareSessionTabActions actions,
                                           QWidget *parent)
    : QWidget(parent), ui_(ui), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("share_session_tab"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Both setups must run before applyTheme(), which uses the start card, its labels and the link
    // icon without null checks. The start card goes first, so it stands above the session page in
    // the column.
    setupStartCard();
    setupSessionPage();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        // applyTheme() reaches just the lasting start card. The footer and the session content
        // carry colours from when they were built, so they are rebuilt from the stored inputs,
        // once there has been a render to supply them.
        applyTheme();
        if (rendered_) {
            rebuildStartFooter();
            rebuildSessionCard();
        }
    });
    applyTheme();
}

void ShareLinksSessionTab::setupStartCard() {
    startCard_ = new AppleInteractiveSurface(ui_, this);
    startCard_->setObjectName(QStringLiteral("share_session_start_card"));
    QVBoxLayout *column = sessionCardColumn(startCard_);
    const QLocale here = locale();
    const l10n::CustomLocalization texts;
    // The labels start without a parent. They become children of the card's content widget when
    // the heading layout is added to the column below.
    startTitle_ = new QLabel(shareInlineText(here, QStringLiteral("Join with an invitation"),
                                             QStringLiteral("Подключиться по приглашению")));
    startTitle_->setObjectName(QStringLiteral("share_session_start_title"));
    startTitle_->setWordWrap(true);
    startSubtitle_ = new QLabel(texts.shareEnterLinkOrCode());
    startSubtitle_->setObjectName(QStringLiteral("share_session_start_subtitle"));
    startSubtitle_->setWordWrap(true);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(startTitle_);
    heading->addWidget(startSubtitle_);
    column->addLayout(heading);

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(kShareLinks.buttonGap);
    linkIcon_ = new LirvaIcon(Glyph::link, kShareLinks.fieldGlyph, {});
    fieldRow->addWidget(linkIcon_);
    components::InputBaseOptions options;
    options.hint = texts.shareLinkOrCode();
    options.fieldName = QStringLiteral("share_session_link_field");
    options.clearButtonKey = QStringLiteral("share_session_link_clear");
    // Every change decides whether the join buttons may be pressed.
    options.onChanged = [this](const QString &) { refreshJoinButtons(); };
    options.onCleared = [this]() { refreshJoinButtons(); };
    // Return only ends the typing: joining is always a button's choice.
    options.onSubmitted = [this](const QString &) { input_->field()->clearFocus(); };
    input_ = new components::InputBase(ui_, std::move(options));
    input_->field()->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    input_->field()->setAccessibleName(texts.shareLinkOrCode());
    fieldRow->addWidget(input_, 1);
    column->addLayout(fieldRow);
    new ShareFieldKeeper(ui_, input_->field(),
                         {.delayMs = kShareLinks.fieldScrollDelayMs,
                          .alignment = kShareLinks.fieldScrollAlignment,
                          .durationMs = kShareLinks.fieldScrollMs,
                          .roomBelow = kShareLinks.fieldRoomBelow});

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kShareLinks.buttonGap);
    listen_ = new ShareSoftButton(ui_, Glyph::headphones, texts.shareListen(),
                                  ShareSoftButton::Look{.filled = true});
    listen_->setObjectName(QStringLiteral("share_session_join_listen"));
    listen_->setMinimumHeight(kShareLinks.buttonHeight);
    remote_ =
        new ShareSoftButton(ui_, Glyph::remoteControl, JoinByLinkCard::remoteControlLabel(here),
                            ShareSoftButton::Look{});
    remote_->setObjectName(QStringLiteral("share_session_join_remote"));
    remote_->setMinimumHeight(kShareLinks.buttonHeight);
    buttons->addWidget(listen_, 1);
    buttons->addWidget(remote_, 1);
    column->addLayout(buttons);

    // An empty slot that keeps the footer's place under the buttons. rebuildStartFooter() fills
    // and empties it, so the field above is never touched by a footer change.
    footerColumn_ = new QVBoxLayout;
    footerColumn_->setSpacing(0);
    column->addLayout(footerColumn_);
    column_->addWidget(startCard_);
    // Gives the buttons their first state. The field is empty at this point, so both start without
    // an action.
    refreshJoinButtons();
}

void ShareLinksSessionTab::setupSessionPage() {
    sessionPage_ = new QWidget(this);
    sessionPage_->setObjectName(QStringLiteral("share_session_active"));
    sessionColumn_ = new QVBoxLayout(sessionPage_);
    sessionColumn_->setContentsMargins(0, 0, 0, 0);
    sessionColumn_->setSpacing(0);
    column_->addWidget(sessionPage_);
    // Before the first render the tab shows the start card; render() then keeps exactly one of the
    // two visible.
    sessionPage_->hide();
}

QLineEdit *ShareLinksSessionTab::linkField() const {
    return input_->field();
}

// Equal inputs return at once, which spares the session content from being rebuilt for nothing.
// The first call gets past that check even when its inputs equal the defaults, because rendered_
// is still false. New inputs are stored before any helper runs, since the helpers read inputs_ and
// take no arguments.
void ShareLinksSessionTab::render(const ShareSessionTabInputs &inputs) {
    if (rendered_ && inputs == inputs_) {
        return;
    }
    // A copy is needed because inputs_ is overwritten two lines further on, and the footer check
    // compares old with new.
    const ShareSessionTabInputs previous = inputs_;
    const bool first = !rendered_;
    inputs_ = inputs;
    rendered_ = true;
    const bool inSession = inputs.sessionLink.has_value();
    startCard_->setVisible(!inSession);
    sessionPage_->setVisible(inSession);
    input_->field()->setEnabled(!inputs.isLoading);
    if (input_->clearButton() != nullptr) {
        input_->clearButton()->setEnabled(!inputs.isLoading);
    }
    // The field's text has not changed here, but isLoading may have, and the buttons depend on
    // both.
    refreshJoinButtons();
    // Lists the inputs that the footer's content depends on. An input newly used in
    // rebuildStartFooter() must be added here, or the footer will keep showing its old value.
    // Changes of role, status or canJoin leave the footer alone, so its controls are not replaced
    // for them.
    const bool footerChanged =
        first || previous.linksResolved != inputs.linksResolved ||
        previous.accountRequired != inputs.accountRequired ||
        previous.isSigningIn != inputs.isSigningIn || previous.signInError != inputs.signInError ||
        previous.isLoading != inputs.isLoading || previous.canCreate != inputs.canCreate ||
        previous.canCancelSignIn != inputs.canCancelSignIn;
    if (footerChanged) {
        rebuildStartFooter();
    }
    if (inSession) {
        // Inside a session, a change to any one input rebuilds the whole content; there is no
        // finer comparison as there is for the footer.
        rebuildSessionCard();
    } else if (sessionContent_ != nullptr) {
        // The session has ended, so its content is dropped and not just hidden along with the
        // page. The deletion is deferred because the change may come from a press on Disconnect
        // inside that content.
        sessionContent_->hide();
        sessionContent_->deleteLater();
        sessionContent_ = nullptr;
    }
}

void ShareLinksSessionTab::refreshJoinButtons() {
    if (input_ == nullptr || listen_ == nullptr || remote_ == nullptr) {
        return; // still being made
    }
    // Blank text counts as no text: three spaces trim to nothing and leave both buttons without an
    // action, while a code with spaces around it enables them. An empty handler is how a button is
    // told that it has nothing to do.
    const bool can = !inputs_.isLoading && !input_->field()->text().trimmed().isEmpty();
    listen_->setAction(
        can ? AppleInteractiveSurface::Handler([this] { joinSession(ShareJoinMode::listen); })
            : AppleInteractiveSurface::Handler{});
    remote_->setAction(can ? AppleInteractiveSurface::Handler(
                                 [this] { joinSession(ShareJoinMode::remoteControl); })
                           : AppleInteractiveSurface::Handler{});
}

// Being public, this can be called without a button press, so it checks for blank text itself and
// does not rely on refreshJoinButtons().
void ShareLinksSessionTab::joinSession(ShareJoinMode mode) {
    const QString text = input_->field()->text().trimmed();
    if (text.isEmpty()) {
        return;
    }
    input_->field()->clearFocus();
    // The one reading of a pasted invitation, the same as the share sheet's.
    const std::optional<QString> shortId = base::deep_link::pastedShareLinkShortId(text);
    if (!shortId) {
        // Text that names no invitation: nothing is sent, and the text stays
        // for the user to correct.
        if (actions_.showMessage) {
            actions_.showMessage(shareLinksNoShortIdMessage(locale()));
        }
        return;
    }
    // canJoin is checked here and not in refreshJoinButtons(), which looks only at isLoading and
    // the text. The handler receives the extracted short id, not the pasted text.
    if (actions_.onJoin && inputs_.canJoin) {
        actions_.onJoin(*shortId, mode);
    }
    input_->field()->clear();
    // Run explicitly so that the buttons lose their actions now that the field is empty, whether
    // or not clearing it from code reports a change.
    refreshJoinButtons();
}

// Repeats the conditions under which the footer's card gets its action, because this method is
// public too. The tab creates nothing itself: it hands onCreateLink to the sheet, which is given
// the tab as its anchor.
void ShareLinksSessionTab::createInvitation() {
    if (!inputs_.canCreate || !actions_.onCreateLink || inputs_.isLoading) {
        return;
    }
    input_->field()->clearFocus();
    if (actions_.openCreateSheet) {
        actions_.openCreateSheet(this, actions_.onCreateLink);
    }
}

void ShareLinksSessionTab::rebuildStartFooter() {
    if (footer_ != nullptr) {
        // The old footer may hold the very button whose press led here, such as the one for
        // signing in. Hiding frees its space right away, and deleteLater() leaves the object alive
        // until that press is over.
        footer_->hide();
        footer_->deleteLater();
        footer_ = nullptr;
    }
    // Until it is known whether an account is needed, neither card can be chosen. The old footer
    // is already gone by now, so the slot stays empty, without even the divider.
    if (!inputs_.linksResolved) {
        return;
    }
    const auto &t = ui_.theme.theme();
    const QLocale here = locale();
    footer_ = new QWidget(startCard_);
    footer_->setObjectName(QStringLiteral("share_session_start_footer"));
    auto *column = new QVBoxLayout(footer_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kShareLinks.cardGap);
    auto *divider = new QHBoxLayout;
    divider->setSpacing(kShareLinks.dividerGap);
    auto *orLabel =
        new QLabel(shareInlineText(here, QStringLiteral("or"), QStringLiteral("или")), footer_);
    orLabel->setObjectName(QStringLiteral("share_session_or"));
    orLabel->setFont(t.font(t.text.labelMedium));
    paintShareLabel(orLabel, t.colors.onSurfaceVariant);
    divider->addWidget(sessionRule(t, footer_), 1, Qt::AlignVCenter);
    divider->addWidget(orLabel);
    divider->addWidget(sessionRule(t, footer_), 1, Qt::AlignVCenter);
    column->addLayout(divider);
    if (inputs_.accountRequired) {
        // Stays empty unless a sign-in can be given up and a handler for that exists; the card
        // gets it either way.
        std::function<void()> cancel;
        if (inputs_.canCancelSignIn && actions_.onCancelSignIn) {
            cancel = actions_.onCancelSignIn;
        }
        column->addWidget(new ShareInvitationsSignInCard(ui_, inputs_.isSigningIn,
                                                         inputs_.signInError, actions_.onSignIn,
                                                         footer_, std::move(cancel)));
    } else {
        const bool canCreate = inputs_.canCreate && actions_.onCreateLink && !inputs_.isLoading;
        // While loading, the card is still shown but gets an empty function. isLoading is part of
        // the footer comparison in render(), so the action comes back once loading ends.
        column->addWidget(new CreateInvitationCard(
            ui_,
            canCreate ? std::function<void()>([this] { createInvitation(); })
                      : std::function<void()>{},
            footer_));
    }
    footerColumn_->addWidget(footer_);
    footer_->show();
}

void ShareLinksSessionTab::rebuildSessionCard() {
    // Done before the check for a session, so a call without one also clears away what was shown
    // earlier.
    if (sessionContent_ != nullptr) {
        sessionContent_->hide();
        sessionContent_->deleteLater();
        sessionContent_ = nullptr;
    }
    if (!inputs_.sessionLink) {
        return;
    }
    const auto &t = ui_.theme.theme();
    const l10n::CustomLocalization texts;
    const QLocale here = locale();
    // A reference into inputs_, valid while this method runs but not afterwards, because the next
    // render() overwrites it. Handlers that outlive this call must copy what they need.
    const app::share_link::ShareLinkView &link = *inputs_.sessionLink;
    sessionContent_ = new QWidget(sessionPage_);
    auto *outer = new QVBoxLayout(sessionContent_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(kShareLinks.cardGap);

    auto *card = new AppleInteractiveSurface(ui_, sessionContent_);
    card->setObjectName(QStringLiteral("share_session_card"));
    paintSessionCard(card, t);
    QVBoxLayout *column = sessionCardColumn(card);
    auto *head = new QHBoxLayout;
    head->setSpacing(kShareLinks.cardGap);
    head->addWidget(new ShareIconTile(ui_, Glyph::sensors), 0, Qt::AlignTop);
    auto *headTexts = new QVBoxLayout;
    headTexts->setSpacing(4);
    // A missing name and one made of spaces both fall back to the general text. A real name is
    // shown as it stands, since trimming is used only for the test.
    const QString name =
        link.name && !link.name->trimmed().isEmpty() ? *link.name : texts.shareActiveSession();
    auto *nameLabel = new ShareElidedLabel;
    nameLabel->setObjectName(QStringLiteral("share_session_name"));
    nameLabel->setText(name);
    ui::theme::TextStyle nameStyle = t.text.titleMedium;
    nameStyle.weight = QFont::Bold;
    nameLabel->setFont(t.font(nameStyle));
    paintShareLabel(nameLabel, t.colors.onSurface);
    nameLabel->setAlignment(shareLeadingAlignment(this));
    headTexts->addWidget(nameLabel);
    // The pill shows one status worked out from both the connection and the playback, so a change
    // in either can alter it.
    const ShareConnectionStatus status = app::share_link::effectiveShareConnectionStatus(
        inputs_.connectionStatus, inputs_.playbackStatus);
    auto *pillRow = new QHBoxLayout;
    pillRow->addWidget(sessionStatusPill(ui_, status, card));
    pillRow->addStretch(1);
    headTexts->addLayout(pillRow);
    head->addLayout(headTexts, 1);
    column->addLayout(head);
    column->addWidget(sessionRule(t, card));
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(kShareLinks.cardGap);
    const SessionInfoText role = sessionRoleInfo(inputs_.role);
    auto *roleTile = new SessionInfoTile(ui_, role.glyph, role.label, role.value);
    roleTile->setObjectName(QStringLiteral("share_session_role"));
    const SessionInfoText mode = sessionModeInfo(link.mode);
    auto *modeTile = new SessionInfoTile(ui_, mode.glyph, mode.label, mode.value);
    modeTile->setObjectName(QStringLiteral("share_session_mode"));
    tiles->addWidget(roleTile, 1);
    tiles->addWidget(modeTile, 1);
    column->addLayout(tiles);
    outer->addWidget(card);

    auto *history = new ShareActionButton(ui_, Glyph::history,
                                          shareInlineText(here, QStringLiteral("Playback history"),
                                                          QStringLiteral("История прослушивания")),
                                          ShareActionButton::Kind::outlined,
                                          kShareLinks.buttonHeight, sessionContent_);
    history->setObjectName(QStringLiteral("share_session_playback_history"));
    // Copied into the handler below because link does not outlive this method. A link without a
    // short id passes an empty string on.
    const QString shortId = link.shortId.value_or(QString());
    history->setAction([this, shortId] {
        if (actions_.onShowPlaybackHistory) {
            actions_.onShowPlaybackHistory(shortId);
        }
    });
    outer->addWidget(history);

    // The role is optional, and comparing an empty one with controller gives false, so an unknown
    // role gets no mode section. During loading the section stays in place with its enabled flag
    // off.
    if (inputs_.role == app::share_link::ShareRole::controller) {
        outer->addWidget(new ControllerModeSection(ui_, inputs_.controllerMode, !inputs_.isLoading,
                                                   actions_.onChangeMode, sessionContent_));
    }

    auto *actionsRow = new QHBoxLayout;
    actionsRow->setSpacing(kShareLinks.sessionButtonGap);
    auto *sync = new ShareSoftButton(ui_, Glyph::rotate, texts.shareSync(), ShareSoftButton::Look{},
                                     sessionContent_);
    sync->setObjectName(QStringLiteral("share_session_sync"));
    sync->setMinimumHeight(kShareLinks.buttonHeight);
    auto *leave = new ShareSoftButton(ui_, Glyph::logout, texts.shareDisconnect(),
                                      ShareSoftButton::Look{.destructive = true}, sessionContent_);
    leave->setObjectName(QStringLiteral("share_session_disconnect"));
    leave->setMinimumHeight(kShareLinks.buttonHeight);
    // The handlers are copied into the buttons as they are, so a missing one arrives empty, just
    // like the explicit empty actions of the loading branch. Clearing both during loading keeps a
    // second sync or disconnect from being started on top of the running work.
    if (!inputs_.isLoading) {
        sync->setAction(actions_.onForceSync);
        leave->setAction(actions_.onDisconnect);
    } else {
        sync->setAction({});
        leave->setAction({});
    }
    actionsRow->addWidget(sync, 1);
    actionsRow->addWidget(leave, 1);
    outer->addLayout(actionsRow);
    sessionColumn_->addWidget(sessionContent_);
    // The page is usually visible already when its content is replaced, and a child added to a
    // visible parent does not appear at once by itself.
    sessionContent_->show();
}

// Covers the parts that live as long as the tab. The footer and the session content are left to
// their rebuild methods, which the theme handler calls right after this.
void ShareLinksSessionTab::applyTheme() {
    const auto &t = ui_.theme.theme();
    paintSessionCard(startCard_, t);
    ui::theme::TextStyle titleStyle = t.text.titleSmall;
    titleStyle.weight = QFont::Bold;
    startTitle_->setFont(t.font(titleStyle));
    paintShareLabel(startTitle_, t.colors.onSurface);
    startSubtitle_->setFont(t.font(t.text.bodySmall));
    paintShareLabel(startSubtitle_, t.colors.onSurfaceVariant);
    for (QLabel *label : {startTitle_, startSubtitle_}) {
        label->setAlignment(shareLeadingAlignment(this));
    }
    linkIcon_->setColor(t.hint);
}

} // namespace lirva::app::screens::share_link
