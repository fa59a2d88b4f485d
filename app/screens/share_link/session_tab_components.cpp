/*
 * Builds the cards and tiles of a share session's tab as Qt widgets whose texts are fixed when
 * they are made. The device card, the promo card base and the info tile share one order: create
 * the labels, connect to themeChanged, then call applyTheme once, because applyTheme uses the
 * labels without null checks. The sign-in and create cards fill the promo base through setButton
 * and addNotice, and the base rearranges itself by its width. User actions leave through the
 * callbacks passed in, while the role and mode helpers turn optional values into a glyph with two
 * texts.
 */
#include "app/screens/share_link/session_tab_components.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/lirva_icon.h"
#include "app/components/segmented_control.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/shared_session_modes.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/screens/share_link/share_tabs_style.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::screens::share_link {

using app::playback::ControllerMode;
using components::AppleInteractiveSurface;
using components::Glyph;
using components::LirvaIcon;

// ---------- this device ----------

QString ControllerModeSection::deviceModeTitle(const QLocale &locale) {
    return shareInlineText(locale, QStringLiteral("This device"), QStringLiteral("Это устройство"));
}

// An empty mode compares unequal to controlOnly, so it gets the playing text, as does every mode
// other than controlOnly.
QString ControllerModeSection::deviceModeDescription(const QLocale &locale,
                                                     std::optional<ControllerMode> mode) {
    if (mode == ControllerMode::controlOnly) {
        return shareInlineText(locale,
                               QStringLiteral("Controls the session without playing music here."),
                               QStringLiteral("Управляет сеансом, но не запускает музыку здесь."));
    }
    return shareInlineText(locale,
                           QStringLiteral("Plays music here and stays in sync with the session."),
                           QStringLiteral("Воспроизводит музыку и синхронизируется с сеансом."));
}

QString ControllerModeSection::playHereLabel(const QLocale &locale) {
    return shareInlineText(locale, QStringLiteral("Play"), QStringLiteral("Слушать"));
}

// Stacks title, description and segmented control inside one card. The mode is read only here, for
// the description and the selected segment, and a tap merely reports the new mode through
// onChanged: the description keeps its text until a new section is made.
ControllerModeSection::ControllerModeSection(ui::UiContext ui, std::optional<ControllerMode> mode,
                                             bool enabled,
                                             std::function<void(ControllerMode)> onChanged,
                                             QWidget *parent)
    : QWidget(parent), ui_(ui) {
    setObjectName(QStringLiteral("share_controller_mode_section"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppleInteractiveSurface(ui_, this);
    card_->setCornerRadius(kShareTabs.cardRadius);
    outer->addWidget(card_);
    auto *content = new QWidget(card_);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kShareTabs.cardPadding, kShareTabs.cardPadding,
                               kShareTabs.cardPadding, kShareTabs.cardPadding);
    column->setSpacing(kShareTabs.cardGap);
    const QLocale here = locale();
    title_ = new QLabel(deviceModeTitle(here), content);
    title_->setObjectName(QStringLiteral("share_controller_mode_title"));
    description_ = new QLabel(deviceModeDescription(here, mode), content);
    description_->setObjectName(QStringLiteral("share_controller_mode_description"));
    description_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(description_);
    // Folds the mode to one of the two segments by the same test as deviceModeDescription, so the
    // selected segment and the description agree. With no mode, for example, "Play" is selected
    // above the playing text's meaning.
    const ControllerMode selected = mode == ControllerMode::controlOnly
                                        ? ControllerMode::controlOnly
                                        : ControllerMode::listenLoose;
    // The segment values are the enum's numbers, which the callback below compares against, so
    // both places must keep using the same conversion. The enabled flag goes to both segments
    // alike.
    std::vector<components::LirvaSegment> segments{
        {.value = static_cast<int>(ControllerMode::listenLoose),
         .label = playHereLabel(here),
         .icon = Glyph::headphones,
         .key = QStringLiteral("share_controller_mode_play"),
         .enabled = enabled},
        {.value = static_cast<int>(ControllerMode::controlOnly),
         .label = shareInlineText(here, QStringLiteral("Remote"), QStringLiteral("Пульт")),
         .icon = Glyph::remoteControl,
         .key = QStringLiteral("share_controller_mode_remote"),
         .enabled = enabled},
    };
    control_ = new components::LirvaSegmentedControl(
        ui_, std::move(segments), static_cast<int>(selected),
        [onChanged = std::move(onChanged)](const QVariant &value) {
            // The caller may pass an empty function; calling one would throw
            // std::bad_function_call.
            if (onChanged) {
                // Turns the number back into a mode by comparing instead of casting, so a value
                // that is not controlOnly's becomes listenLoose and no unlisted mode can reach the
                // caller.
                onChanged(value.toInt() == static_cast<int>(ControllerMode::controlOnly)
                              ? ControllerMode::controlOnly
                              : ControllerMode::listenLoose);
            }
        },
        std::nullopt, true, content);
    control_->setFixedHeight(kShareTabs.segmentedHeight);
    column->addWidget(control_);
    card_->layout()->addWidget(content);
    // With `this` as the context object, Qt drops the connection when the section is destroyed, so
    // the lambda cannot run on a dead widget.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

void ControllerModeSection::applyTheme() {
    paintShareCardTexts(ui_, card_, this, title_, {description_},
                        ui_.theme.theme().colors.onSurfaceVariant);
}

// ---------- promo cards ----------

SharePromoCard::SharePromoCard(ui::UiContext ui, Glyph badge, const QString &title,
                               const QString &subtitle, QWidget *parent)
    : QWidget(parent), ui_(ui) {
    // Two nested layouts give the card its shape: main_ holds the text block and the button and
    // changes direction with the width, while column_ holds main_ and below it the notices. The
    // derived cards add their parts after this constructor has run, so button_ is still null here.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppleInteractiveSurface(ui_, this);
    card_->setCornerRadius(kShareTabs.cardRadius);
    outer->addWidget(card_);
    auto *content = new QWidget(card_);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(kShareTabs.cardPadding, kShareTabs.cardPadding,
                                kShareTabs.cardPadding, kShareTabs.cardPadding);
    column_->setSpacing(kShareTabs.cardGap);
    // The starting direction is provisional: arrange sets the real one as soon as a button is
    // added or the card is resized. The layout has no parent until column_ takes it below.
    main_ = new QBoxLayout(QBoxLayout::TopToBottom);
    main_->setSpacing(kShareTabs.cardGap);
    auto *text = new QWidget(content);
    auto *textLine = new QHBoxLayout(text);
    textLine->setContentsMargins(0, 0, 0, 0);
    textLine->setSpacing(kShareTabs.cardGap);
    // Top alignment keeps the badge level with the title when the title or subtitle wraps to
    // several lines.
    textLine->addWidget(new components::ModernIconBadge(ui_, badge, kShareTabs.promoBadge, {},
                                                        kShareTabs.promoGlyph, false, text),
                        0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(title, text);
    title_->setObjectName(QStringLiteral("share_promo_title"));
    title_->setWordWrap(true);
    subtitle_ = new QLabel(subtitle, text);
    subtitle_->setObjectName(QStringLiteral("share_promo_subtitle"));
    subtitle_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    textLine->addLayout(texts, 1);
    // Stretch 1 against the button's 0 gives the spare width to the text when both stand in a row.
    main_->addWidget(text, 1);
    column_->addLayout(main_);
    card_->layout()->addWidget(content);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

// Reads the state back from the layout instead of keeping a flag, so it reflects the last arrange.
// Both horizontal directions count as side by side.
bool SharePromoCard::isSideBySide() const {
    return main_->direction() == QBoxLayout::LeftToRight ||
           main_->direction() == QBoxLayout::RightToLeft;
}

// button_ has to be set before arrange, which applies the size policy and alignment through it.
// Arranging at once matters for a card that already has its size, since no resize event need
// follow. The layout reparents the button to the widget that carries it.
void SharePromoCard::setButton(QWidget *button) {
    button_ = button;
    main_->addWidget(button_, 0);
    arrange(width());
}

// Appends to the outer column, so notices stay under text and button in either arrangement, in the
// order they were added.
void SharePromoCard::addNotice(QWidget *notice) {
    column_->addWidget(notice);
}

// Qt has already stored the new size when it sends this event, so width() is the width to arrange
// for.
void SharePromoCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(width());
}

// The bound is inclusive: a card exactly sideBySideFrom wide uses the row, and one pixel less
// stacks it. Each call sets direction, size policy and alignment together, so switching back and
// forth leaves nothing over from the other form.
void SharePromoCard::arrange(int width) {
    const bool side = width >= kShareTabs.sideBySideFrom;
    // The box follows the widget's reading direction by itself.
    main_->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // A resize can arrive before a derived card has called setButton.
    if (button_ != nullptr) {
        // Beside the text, Maximum keeps the button no wider than its size hint; stacked,
        // Expanding lets it fill the row. The height stays at the hint in both forms.
        button_->setSizePolicy(side ? QSizePolicy::Maximum : QSizePolicy::Expanding,
                               QSizePolicy::Fixed);
        // The empty alignment in the stacked form removes the vertical centring left by an earlier
        // row form.
        main_->setAlignment(button_, side ? Qt::Alignment(Qt::AlignVCenter) : Qt::Alignment());
    }
}

void SharePromoCard::applyTheme() {
    const auto &t = ui_.theme.theme();
    card_->setIdleFill(t.colors.surfaceContainer);
    card_->setIdleBorder(t.colors.outlineVariant);
    ui::theme::TextStyle titleStyle = t.text.titleSmall;
    titleStyle.weight = QFont::Bold;
    title_->setFont(t.font(titleStyle));
    paintShareLabel(title_, t.colors.onSurface);
    subtitle_->setFont(t.font(t.text.bodySmall));
    paintShareLabel(subtitle_, t.colors.onSurfaceVariant);
    for (QLabel *label : {title_, subtitle_}) {
        label->setAlignment(shareLeadingAlignment(this));
    }
}

// The base needs its texts before this widget exists, so its own locale() cannot be asked yet. The
// parent's locale is used, or the default one without a parent; these are also what Qt gives a new
// widget, so the button text chosen in the body matches the title's language.
ShareInvitationsSignInCard::ShareInvitationsSignInCard(ui::UiContext ui, bool signingIn,
                                                       std::optional<QString> error,
                                                       std::function<void()> onSignIn,
                                                       QWidget *parent,
                                                       std::function<void()> onCancel)
    : SharePromoCard(ui, Glyph::accountCircle,
                     shareInlineText(parent ? parent->locale() : QLocale(),
                                     QStringLiteral("Sign in to create invitations"),
                                     QStringLiteral("Войдите, чтобы создавать приглашения")),
                     shareInlineText(parent ? parent->locale() : QLocale(),
                                     QStringLiteral("Invitations are saved to your account and "
                                                    "available on your devices."),
                                     QStringLiteral("Приглашения сохраняются в вашем аккаунте и "
                                                    "доступны на ваших устройствах.")),
                     parent) {
    setObjectName(QStringLiteral("share_session_account_required"));
    const QLocale here = locale();
    // The installed icon set has no brand logos: the sign-in glyph stands in
    // for the Apple logo.
    button_ =
        new ShareSoftButton(ui, Glyph::login,
                            signingIn ? shareInlineText(here, QStringLiteral("Signing in…"),
                                                        QStringLiteral("Выполняется вход…"))
                                      : shareInlineText(here, QStringLiteral("Sign in with Apple"),
                                                        QStringLiteral("Войти с Apple")),
                            ShareSoftButton::Look{.filled = true}, this);
    button_->setObjectName(QStringLiteral("share_session_sign_in"));
    button_->setBusy(signingIn);
    // While a sign-in runs the button gets an empty handler and onSignIn is not installed, so this
    // card cannot start a second one.
    button_->setAction(signingIn ? components::AppleInteractiveSurface::Handler{}
                                 : std::move(onSignIn));
    // The base keeps its own private button_ for the layout; the field of the same name here is
    // separate and keeps the concrete type for button(). Both must point to the same widget.
    setButton(button_);
    // Both conditions are needed: without a running sign-in there is nothing to cancel, and
    // without a callback the button would do nothing. Otherwise cancel_ stays null, which callers
    // of cancelButton() must expect.
    if (signingIn && onCancel) {
        cancel_ = new ShareSoftButton(ui, Glyph::clear, l10n::CustomLocalization().cancel(),
                                      ShareSoftButton::Look{}, this);
        cancel_->setObjectName(QStringLiteral("share_session_sign_in_cancel"));
        cancel_->setAction(std::move(onCancel));
        addNotice(cancel_);
    }
    // Independent of signingIn, so an error can be shown during a sign-in too; it then comes below
    // the cancel button because that was added first.
    if (error) {
        auto *notice = new components::ModernInlineNotice(ui, *error, Glyph::error, true, this);
        notice->setObjectName(QStringLiteral("share_session_sign_in_error"));
        addNotice(notice);
    }
}

CreateInvitationCard::CreateInvitationCard(ui::UiContext ui, std::function<void()> onCreate,
                                           QWidget *parent)
    : SharePromoCard(ui, Glyph::addLink, l10n::CustomLocalization().shareCreateNewInvite(),
                     l10n::CustomLocalization().shareModeDescription(), parent) {
    setObjectName(QStringLiteral("share_session_create_card"));
    button_ = new ShareSoftButton(ui, Glyph::add, l10n::CustomLocalization().shareCreate(),
                                  ShareSoftButton::Look{.filled = true}, this);
    button_->setObjectName(QStringLiteral("share_session_create_invitation"));
    button_->setAction(std::move(onCreate));
    // Without this call the button would be a child of the card but in none of its layouts.
    setButton(button_);
}

// ---------- info tile ----------

SessionInfoTile::SessionInfoTile(ui::UiContext ui, Glyph glyph, const QString &label,
                                 const QString &value, QWidget *parent)
    : QWidget(parent), ui_(ui) {
    // Lays the icon beside a label over its value. The labels are created with the tile as parent,
    // and the nested layout only positions them.
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kShareTabs.cardGap);
    icon_ = new LirvaIcon(glyph, kShareTabs.infoGlyph, {}, this);
    line->addWidget(icon_);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    label_ = new QLabel(label, this);
    // QLabel guesses the format by default, so a text that looks like markup would be rendered as
    // rich text. Plain text shows its characters as they are, here and for the value.
    label_->setTextFormat(Qt::PlainText);
    value_ = new QLabel(value, this);
    value_->setObjectName(QStringLiteral("share_session_info_value"));
    value_->setTextFormat(Qt::PlainText);
    texts->addWidget(label_);
    texts->addWidget(value_);
    line->addLayout(texts, 1);
    // Joins both texts for assistive technology, so a label "Role" with the value "Owner" is
    // announced as "Role: Owner" for the tile as a whole.
    setAccessibleName(label + QStringLiteral(": ") + value);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

QString SessionInfoTile::value() const {
    return value_->text();
}

void SessionInfoTile::applyTheme() {
    const auto &t = ui_.theme.theme();
    // The accent is derived against surfaceContainer, so this assumes the tile stands on a surface
    // of that colour.
    icon_->setColor(ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surfaceContainer));
    label_->setFont(t.font(t.text.labelSmall));
    paintShareLabel(label_, t.colors.onSurfaceVariant);
    ui::theme::TextStyle valueStyle = t.text.bodyMedium;
    valueStyle.weight = QFont::Medium;
    value_->setFont(t.font(valueStyle));
    paintShareLabel(value_, t.colors.onSurface);
    for (QLabel *label : {label_, value_}) {
        label->setAlignment(shareLeadingAlignment(this));
    }
}

// A missing role is reported as unknown instead of being given a default role.
SessionInfoText sessionRoleInfo(const std::optional<app::share_link::ShareRole> &role) {
    const l10n::CustomLocalization texts;
    if (!role) {
        return {Glyph::person, texts.shareRole(), texts.shareUnknown()};
    }
    switch (*role) {
    case app::share_link::ShareRole::owner:
        return {Glyph::star, texts.shareRole(), texts.shareOwner()};
    case app::share_link::ShareRole::controller:
        return {Glyph::touchApp, texts.shareRole(), texts.shareController()};
    case app::share_link::ShareRole::listener:
        return {Glyph::headphones, texts.shareRole(), texts.shareListener()};
    }
    // Reached when the stored number matches none of the cases. As the switch has no default,
    // compilers can warn when a new role is added without a case.
    return {Glyph::person, texts.shareRole(), texts.shareUnknown()};
}

// Unlike the role there is no unknown text: a missing mode, like every mode other than control, is
// shown as listening.
SessionInfoText sessionModeInfo(const std::optional<app::share_link::ShareLinkMode> &mode) {
    const l10n::CustomLocalization texts;
    if (mode == app::share_link::ShareLinkMode::control) {
        return {Glyph::touchApp, texts.shareMode(), texts.shareControl()};
    }
    return {Glyph::headphones, texts.shareMode(), texts.shareListen()};
}

} // namespace lirva::app::screens::share_link
