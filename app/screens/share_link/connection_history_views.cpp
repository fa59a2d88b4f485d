/*
 * Lists past share-link connections as cards and lets the user join one again. historyTabInputs
 * condenses the share state into plain inputs, HistoryTab::render turns these into a placeholder,
 * an empty note or a list of cards, and a card's buttons call back with the short id and the join
 * mode. The tab is used embedded or inside a bottom sheet. The sheet packs the choice into its
 * result, and runHistorySheet calls the reconnect callback only after the awaited sheet has
 * returned. A card keeps the texts it was built with; later only colours, fonts and alignment are
 * refreshed.
 */
#include "app/screens/share_link/connection_history_views.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/lirva_icon.h"
#include "app/components/pill_flow_layout.h"
#include "app/components/sheet/bottom_sheet.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/screens/share_link/share_tabs_style.h"
#include "app/share_link/links/connection_history_reconnect.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "utils/spawn.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace lirva::app::screens::share_link {

using app::share_link::ConnectionHistoryView;
using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkMode;
using app::share_link::ShareRole;
using components::AppleInteractiveSurface;
using components::Glyph;
using components::LirvaIcon;
using ui::theme::faded;

// ---------- texts ----------

QString shareHistoryRemoteLabel(const QLocale &locale) {
    return shareInlineText(locale, QStringLiteral("Remote"), QStringLiteral("Пульт"));
}

QString shareHistoryActivityLabel(const QLocale &locale, const ConnectionHistoryView &item) {
    const bool active = item.active;
    return active
               ? shareInlineText(locale, QStringLiteral("Active now"),
                                 QStringLiteral("Сейчас активно"))
               : shareInlineText(locale, QStringLiteral("Not active"), QStringLiteral("Неактивно"));
}

// Uses the same supportsRemoteControl test that decides on the Remote button in setupActions, so
// the sentence and the buttons agree on whether Remote exists for this link.
QString shareHistoryModeDescription(const QLocale &locale, const ConnectionHistoryView &item) {
    if (app::share_link::supportsRemoteControl(item)) {
        return shareInlineText(
            locale,
            QStringLiteral("Control invitation: listen on this device or use Remote without "
                           "local playback."),
            QStringLiteral("Ссылка управления: можно слушать здесь или открыть только пульт без "
                           "локального воспроизведения."));
    }
    return shareInlineText(
        locale,
        QStringLiteral("Listen invitation: plays the shared session on this device. Remote is "
                       "not available for this link."),
        QStringLiteral("Ссылка прослушивания: подключает это устройство к общему "
                       "воспроизведению. Пульт для этой ссылки недоступен."));
}

// The role of the connection wins over the item's own role, and the result is empty only when both
// are missing. With role owner and connectionRole controller the result is controller: the role
// pill then says controller while the badge, drawn from item.role, keeps the owner's star.
std::optional<ShareRole> shareHistoryEffectiveRole(const ConnectionHistoryView &item) {
    return item.connectionRole ? item.connectionRole : item.role;
}

// An empty optional equals no role, so a missing role needs no check of its own and falls through
// to the listener text.
QString shareHistoryRoleLabel(const std::optional<ShareRole> &role) {
    const l10n::CustomLocalization texts;
    if (role == ShareRole::owner) {
        return texts.shareOwner();
    }
    if (role == ShareRole::controller) {
        return texts.shareController();
    }
    return texts.shareListener();
}

// The order of the tests matters: signs of control come first, and ownership is named only when
// the mode is unknown. An owner's item without a mode reads as owner unless it is remote-only,
// while the same owner with a mode other than control reads as a listen invitation.
QString shareHistoryInviteLabel(const ConnectionHistoryView &item) {
    const l10n::CustomLocalization texts;
    const std::optional<ShareLinkMode> mode = item.mode;
    const std::optional<ShareRole> role = shareHistoryEffectiveRole(item);
    if (mode == ShareLinkMode::control || role == ShareRole::controller) {
        return texts.shareControlMode();
    }
    if (app::share_link::isRemoteOnly(item)) {
        return texts.shareControlMode();
    }
    if (!mode && role == ShareRole::owner) {
        return texts.shareOwner();
    }
    return texts.shareListenMode();
}

// A missing time gives an empty string. The pattern is numeric and fixed, so the text is the same
// in both languages; no time zone conversion is done here.
QString shareHistoryConnectedAt(const ConnectionHistoryView &item) {
    if (!item.connectedAt) {
        return {};
    }
    return item.connectedAt->toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

namespace {

// Follows the same cases as shareHistoryRoleLabel, with a missing role treated as a listener. A
// new role has to be added to both.
Glyph historyRoleGlyph(const std::optional<ShareRole> &role) {
    if (role == ShareRole::owner) {
        return Glyph::star;
    }
    if (role == ShareRole::controller) {
        return Glyph::touchApp;
    }
    return Glyph::headphones;
}

// A rounded pill of a past connection: a dot (the activity) or a glyph, and
// a one-line text.
class HistoryPill final : public AppleInteractiveSurface {
public:
    // The kind selects which accent a switched-on pill takes in applyTheme; a switched-off pill
    // looks the same for both kinds.
    enum class Kind {
        activity,
        info
    };

    HistoryPill(ui::UiContext ui, Kind kind, std::optional<Glyph> glyph, const QString &text,
                bool on, QWidget *parent)
        : AppleInteractiveSurface(ui, parent), kind_(kind), on_(on) {
        setCornerRadius(kShareTabs.pillRadius);
        setInset(QMargins(kShareTabs.pillPaddingX, kShareTabs.pillPaddingY, kShareTabs.pillPaddingX,
                          kShareTabs.pillPaddingY));
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kShareTabs.pillGap);
        // Exactly one of icon_ and dot_ is created, and the other stays null for the life of the
        // pill. That is why applyTheme tests each of them before colouring.
        if (glyph) {
            icon_ = new LirvaIcon(*glyph, kShareTabs.pillGlyph, {}, row);
            line->addWidget(icon_);
        } else {
            dot_ = new AppleInteractiveSurface(ui, row);
            dot_->setFixedSize(kShareTabs.pillDot, kShareTabs.pillDot);
            // Half the side as the radius turns the square into a circle.
            dot_->setCornerRadius(kShareTabs.pillDot / 2.0);
            line->addWidget(dot_, 0, Qt::AlignVCenter);
        }
        label_ = new QLabel(text, row);
        label_->setTextFormat(Qt::PlainText);
        line->addWidget(label_);
        setChild(row);
        setSemanticLabel(text);
        connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
        applyTheme();
    }

private:
    // Starts from the neutral colours and overrides them only for a pill that is on, so each call
    // computes the full look again and nothing is left over from the previous theme.
    void applyTheme() {
        const auto &t = ui().theme.theme();
        QColor content = t.colors.onSurfaceVariant;
        QColor ground = t.colors.surfaceContainerHighest;
        ui::theme::TextStyle style = t.text.labelSmall;
        style.weight = QFont::DemiBold;
        if (kind_ == Kind::activity && on_) {
            // A theme may come without a tertiary colour; secondary then marks the active
            // connection.
            const QColor accent =
                t.colors.tertiary.isValid() ? t.colors.tertiary : t.colors.secondary;
            ground = faded(accent, kShareTabs.activityTint);
            content = ui::theme::AppTheme::accentOn(accent, t.colors.surfaceContainer, true);
        } else if (kind_ == Kind::info && on_) {
            ground = faded(t.colors.primary, kShareTabs.infoTint);
            content =
                ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surfaceContainer, true);
            // Only an info pill that is on becomes fully bold; an active activity pill stays at
            // the demi-bold set above.
            style.weight = QFont::Bold;
        }
        setIdleFill(ground);
        if (icon_ != nullptr) {
            icon_->setColor(content);
        }
        // The dot is a surface rather than an icon, so it takes the content colour as its fill.
        if (dot_ != nullptr) {
            dot_->setIdleFill(content);
        }
        label_->setFont(t.font(style));
        paintShareLabel(label_, content);
    }

    Kind kind_;
    bool on_;
    LirvaIcon *icon_ = nullptr;
    AppleInteractiveSurface *dot_ = nullptr;
    QLabel *label_ = nullptr;
};

} // namespace

// ---------- card ----------

HistoryCard::HistoryCard(ui::UiContext ui, const ConnectionHistoryView &item,
                         bool blockedByActiveSession, std::function<void()> onListen,
                         std::function<void()> onRemote, QWidget *parent)
    : QWidget(parent), ui_(ui), reconnectable_(app::share_link::isReconnectable(item)) {
    // Items without a short id all get the bare prefix as their name, so a lookup by object name
    // is unique only for cards whose id is present and distinct.
    setObjectName(QStringLiteral("share_history_card_") + item.shortId.value_or(QString()));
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
    card_->layout()->addWidget(content);
    // The three setups append to the column in this order, which is the order on screen. They must
    // run before applyTheme, which uses the badge, the title, the description and the meta labels
    // without null checks.
    setupHead(content, item);
    setupPills(content, item);
    setupActions(content, item, blockedByActiveSession, std::move(onListen), std::move(onRemote));
    // With the card as the context object, the connection ends when the card is destroyed.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

// Appends to the layout of content, so that layout must be set before the call; the same holds for
// setupPills and setupActions.
void HistoryCard::setupHead(QWidget *content, const ConnectionHistoryView &item) {
    auto *row = new QWidget(content);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kShareTabs.cardGap);
    badge_ = new AppleInteractiveSurface(ui_, row);
    badge_->setObjectName(QStringLiteral("share_history_role_badge"));
    badge_->setCornerRadius(kShareTabs.roleBadgeRadius);
    badge_->setFixedSize(kShareTabs.roleBadge, kShareTabs.roleBadge);
    // The badge tells the item's own role, the pills the effective one.
    badgeIcon_ = new LirvaIcon(historyRoleGlyph(item.role), kShareTabs.roleGlyph, {}, badge_);
    badge_->setChild(badgeIcon_);
    line->addWidget(badge_, 0, Qt::AlignTop);
    title_ = new ShareElidedLabel(row);
    title_->setObjectName(QStringLiteral("share_history_title"));
    // The fallback title covers a missing name only; an empty name is shown as it is.
    title_->setText(item.linkName.value_or(l10n::CustomLocalization().shareUnknownLink()));
    line->addWidget(title_, 1);
    content->layout()->addWidget(row);
}

// Builds everything between the title and the buttons: the wrapping pills, the mode description
// and the line with the time and the short id. None of these texts is written again after this
// call.
void HistoryCard::setupPills(QWidget *content, const ConnectionHistoryView &item) {
    const QLocale here = locale();
    const QString shortId = item.shortId.value_or(QString());
    auto *pills = new QWidget(content);
    auto *flow = new components::PillFlowLayout(kShareTabs.pillGap, pills);
    // No glyph is passed, which makes this the one pill with a dot.
    auto *activity = new HistoryPill(ui_, HistoryPill::Kind::activity, std::nullopt,
                                     shareHistoryActivityLabel(here, item), item.active, pills);
    activity->setObjectName(QStringLiteral("share_history_activity_") + shortId);
    // The invite pill is tinted only when the item can be reconnected, like the badge. Its glyph
    // depends on supportsRemoteControl while its text comes from shareHistoryInviteLabel, so a
    // change to what counts as control has to consider both.
    auto *invite = new HistoryPill(
        ui_, HistoryPill::Kind::info,
        app::share_link::supportsRemoteControl(item) ? Glyph::remoteControl : Glyph::headphones,
        shareHistoryInviteLabel(item), reconnectable_, pills);
    invite->setObjectName(QStringLiteral("share_history_invite_pill"));
    // The role is plain information, so this pill is never switched on and keeps the neutral
    // colours.
    auto *role =
        new HistoryPill(ui_, HistoryPill::Kind::info, Glyph::person,
                        shareHistoryRoleLabel(shareHistoryEffectiveRole(item)), false, pills);
    role->setObjectName(QStringLiteral("share_history_role_pill"));
    flow->addWidget(activity);
    flow->addWidget(invite);
    flow->addWidget(role);
    content->layout()->addWidget(pills);

    description_ = new QLabel(shareHistoryModeDescription(here, item), content);
    description_->setObjectName(QStringLiteral("share_history_mode_description"));
    description_->setTextFormat(Qt::PlainText);
    description_->setWordWrap(true);
    content->layout()->addWidget(description_);

    auto *meta = new QWidget(content);
    auto *metaLine = new QHBoxLayout(meta);
    metaLine->setContentsMargins(0, 0, 0, 0);
    metaLine->setSpacing(kShareTabs.pillGap);
    auto *clock = new LirvaIcon(Glyph::schedule, kShareTabs.metaGlyph, {}, meta);
    connectedAt_ = new ShareElidedLabel(meta);
    connectedAt_->setObjectName(QStringLiteral("share_history_connected_at"));
    connectedAt_->setText(shareHistoryConnectedAt(item));
    auto *tag = new LirvaIcon(Glyph::tag, kShareTabs.metaGlyph, {}, meta);
    shortId_ = new ShareElidedLabel(meta);
    shortId_->setObjectName(QStringLiteral("share_history_short_id"));
    // A missing id shows a dash beside the tag icon, whereas a missing time leaves its label
    // empty.
    shortId_->setText(item.shortId.value_or(QStringLiteral("-")));
    metaLine->addWidget(clock);
    metaLine->addWidget(connectedAt_, 1);
    metaLine->addWidget(tag);
    metaLine->addWidget(shortId_, 1);
    // Kept so that applyTheme can recolour both icons, which are created without a colour.
    metaIcons_ = {clock, tag};
    content->layout()->addWidget(meta);
}

// Ends the card either with a box that explains why joining is not possible or with one or two
// buttons, never with both.
void HistoryCard::setupActions(QWidget *content, const ConnectionHistoryView &item,
                               bool blockedByActiveSession, std::function<void()> onListen,
                               std::function<void()> onRemote) {
    const l10n::CustomLocalization texts;
    const QString shortId = item.shortId.value_or(QString());
    // The item must allow reconnecting and the caller must offer at least one way to do it. An
    // item with canReconnect set but two empty callbacks, as makeList passes while a session is
    // active, still gets the box.
    const bool available = item.canReconnect && (onListen || onRemote);
    if (!available) {
        unavailableBox_ = new AppleInteractiveSurface(ui_, content);
        unavailableBox_->setObjectName(QStringLiteral("share_history_unavailable"));
        unavailableBox_->setCornerRadius(kShareTabs.actionRadius);
        unavailableBox_->setFixedHeight(kShareTabs.actionHeight);
        // The blocked flag changes only the wording. It has no effect when callbacks were given
        // and the item allows reconnecting, because this branch is then not reached.
        unavailable_ = new QLabel(
            blockedByActiveSession
                ? shareInlineText(locale(),
                                  QStringLiteral("Disconnect from the current session first."),
                                  QStringLiteral("Сначала отключитесь от текущей сессии."))
                : texts.shareUnavailable(),
            unavailableBox_);
        unavailable_->setTextFormat(Qt::PlainText);
        unavailable_->setAlignment(Qt::AlignCenter);
        unavailableBox_->setChild(unavailable_);
        unavailableBox_->setSemanticLabel(unavailable_->text());
        content->layout()->addWidget(unavailableBox_);
        return;
    }
    auto *row = new QWidget(content);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kShareTabs.actionGap);
    auto *listen = new ShareSoftButton(ui_, Glyph::headphones, texts.shareListen(),
                                       ShareSoftButton::Look{.filled = true}, row);
    listen->setObjectName(QStringLiteral("share_history_listen_") + shortId);
    listen->setAction(std::move(onListen));
    line->addWidget(listen, 1);
    // The Remote button depends on the item and not on whether onRemote is set, so a caller that
    // offers joining must supply onRemote for each such item. makeList does so by applying the
    // same test.
    if (app::share_link::supportsRemoteControl(item)) {
        auto *remote =
            new ShareSoftButton(ui_, Glyph::remoteControl, shareHistoryRemoteLabel(locale()),
                                ShareSoftButton::Look{.filled = false}, row);
        remote->setObjectName(QStringLiteral("share_history_remote_") + shortId);
        remote->setAction(std::move(onRemote));
        line->addWidget(remote, 1);
    }
    content->layout()->addWidget(row);
}

// An empty string means that the card shows its buttons instead of the box.
QString HistoryCard::unavailableText() const {
    return unavailable_ != nullptr ? unavailable_->text() : QString();
}

// The leading side of the labels depends on the layout direction, so a switch between
// left-to-right and right-to-left needs their alignment computed again. applyTheme does this along
// with the colours.
void HistoryCard::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyTheme();
    }
}

// Restyles the whole card from the current theme and from reconnectable_, which is fixed at
// construction. It can be repeated at will, since it sets each property outright and adds nothing.
void HistoryCard::applyTheme() {
    const auto &t = ui_.theme.theme();
    card_->setIdleFill(t.colors.surfaceContainer);
    card_->setIdleBorder(t.colors.outlineVariant);
    const QColor accent =
        ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surfaceContainer);
    badge_->setIdleFill(reconnectable_ ? faded(t.colors.primary, kShareTabs.infoTint)
                                       : t.colors.surfaceContainerHighest);
    badgeIcon_->setColor(reconnectable_ ? accent : t.colors.onSurfaceVariant);
    ui::theme::TextStyle titleStyle = t.text.titleSmall;
    titleStyle.weight = QFont::Bold;
    QFont titleFont = t.font(titleStyle);
    // An item that cannot be reconnected has its title struck out as well as dimmed, so the state
    // does not rest on colour alone.
    titleFont.setStrikeOut(!reconnectable_);
    title_->setFont(titleFont);
    paintShareLabel(title_, reconnectable_ ? t.colors.onSurface : t.colors.onSurfaceVariant);
    description_->setFont(t.font(t.text.bodySmall));
    paintShareLabel(description_, t.colors.onSurfaceVariant);
    for (QLabel *label : {connectedAt_, shortId_}) {
        label->setFont(t.font(t.text.labelSmall));
        paintShareLabel(label, t.colors.onSurfaceVariant);
    }
    for (LirvaIcon *icon : metaIcons_) {
        icon->setColor(t.colors.onSurfaceVariant);
    }
    for (QLabel *label : {title_, description_, connectedAt_, shortId_}) {
        label->setAlignment(shareLeadingAlignment(this));
    }
    // The box exists only on cards without buttons; its label is created together with it, so one
    // check covers both.
    if (unavailableBox_ != nullptr) {
        unavailableBox_->setIdleFill(t.colors.surfaceContainerHighest);
        unavailable_->setFont(t.font(t.text.labelMedium));
        paintShareLabel(unavailable_, t.colors.onSurfaceVariant);
    }
}

// ---------- list ----------

HistoryTab::HistoryTab(ui::UiContext ui, HistoryTabActions actions, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , actions_(std::move(actions))
    , load_(ui, this,
            {.loadingKey = QStringLiteral("share_history_loading"),
             .errorKey = QStringLiteral("share_history_error"),
             .onRetry = actions_.onRetry}) {
    // load_ has by now read onRetry out of actions_, which needs actions_ to be declared before
    // load_ in the class, since members are initialised in declaration order.
    setObjectName(QStringLiteral("share_history_tab"));
}

// Passes on whether the items are there and any load error, together with a callback that builds
// the content. The builder works on the inputs handed to it, not on the ones captured here.
void HistoryTab::render(const HistoryTabInputs &inputs) {
    load_.render(inputs, inputs.items.has_value(), inputs.loadError,
                 [this](const HistoryTabInputs &next) { return makeContent(next); });
}

std::vector<HistoryCard *> HistoryTab::cards() const {
    return load_.shown<HistoryCard>();
}

// A missing list and an empty one are different cases: without a value the placeholder of load_ is
// shown, while a list with no entries gets the empty note.
QWidget *HistoryTab::makeContent(const HistoryTabInputs &inputs) {
    if (!inputs.items) {
        return load_.placeholder(this);
    }
    if (inputs.items->empty()) {
        return makeEmpty(inputs);
    }
    return makeList(inputs);
}

// Both variants carry the same object name, so a lookup finds the empty state whichever way the
// tab is used.
QWidget *HistoryTab::makeEmpty(const HistoryTabInputs &inputs) {
    const l10n::CustomLocalization texts;
    if (inputs.embedded) {
        auto *note = new ShareTabEmptyState(ui_, Glyph::historyOff, texts.shareHistoryEmptyTitle(),
                                            texts.shareHistoryEmptySubtitle(), this);
        note->setObjectName(QStringLiteral("share_history_empty"));
        return note;
    }
    // In the sheet: centred under a large history glyph, without a box.
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("share_history_empty"));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(kShareTabs.emptyGap);
    // This stretch and the equal one after the labels share the spare height, which centres the
    // glyph and the texts vertically.
    column->addStretch(1);
    auto *icon = new LirvaIcon(Glyph::history, kShareTabs.emptySheetGlyph,
                               ui_.theme.theme().colors.onSurfaceVariant, box);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    const auto &t = ui_.theme.theme();
    // The flag marks the title, which gets the larger bold style and the stronger colour; the
    // subtitle goes through the same code without them.
    for (const auto &[text, bold] : {std::pair{texts.shareHistoryEmptyTitle(), true},
                                     std::pair{texts.shareHistoryEmptySubtitle(), false}}) {
        auto *label = new QLabel(text, box);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        ui::theme::TextStyle style = bold ? t.text.titleSmall : t.text.bodySmall;
        if (bold) {
            style.weight = QFont::Bold;
        }
        label->setFont(t.font(style));
        paintShareLabel(label, bold ? t.colors.onSurface : t.colors.onSurfaceVariant);
        column->addWidget(label);
    }
    column->addStretch(1);
    return box;
}

QWidget *HistoryTab::makeList(const HistoryTabInputs &inputs) {
    // Made inside the tab, so that the cards write in its language.
    auto *list = new QWidget(this);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kShareTabs.cardGap);
    // The items are taken in the order given, with no sorting or removal of duplicates here.
    for (const ConnectionHistoryView &item : *inputs.items) {
        const bool reconnectable = app::share_link::isReconnectable(item);
        // Three conditions must hold: the item can be reconnected, the inputs permit it now and a
        // reconnect action is set. The last one also guards the callbacks below, because calling
        // an empty std::function throws.
        const bool canOffer =
            reconnectable && inputs.canReconnect && static_cast<bool>(actions_.reconnect);
        // Only an item that could otherwise be joined is called blocked. During an active session
        // it asks the user to disconnect first, while an item that cannot be reconnected keeps the
        // general unavailable text, as disconnecting would not help it.
        const bool blocked = inputs.hasActiveSession && reconnectable;
        const QString shortId = item.shortId.value_or(QString());
        std::function<void()> onListen;
        std::function<void()> onRemote;
        if (canOffer) {
            // The short id is captured by value because the item belongs to the inputs, which the
            // card outlives. The tab itself may be captured by pointer, since the cards are its
            // descendants. An item without an id passes an empty string on.
            onListen = [this, shortId] { actions_.reconnect(shortId, ShareJoinMode::listen); };
            if (app::share_link::supportsRemoteControl(item)) {
                onRemote = [this, shortId] {
                    actions_.reconnect(shortId, ShareJoinMode::remoteControl);
                };
            }
        }
        column->addWidget(
            new HistoryCard(ui_, item, blocked, std::move(onListen), std::move(onRemote), list));
    }
    // The embedded list is returned bare, at its natural height and without a scroll area of its
    // own.
    if (inputs.embedded) {
        list->setObjectName(QStringLiteral("share_history_embedded_list"));
        return list;
    }
    // The stretch takes up the spare height, so a few cards stay at the top of the viewport
    // instead of spreading out.
    column->addStretch(1);
    auto *scroll = ui::plainScrollArea(this);
    scroll->setObjectName(QStringLiteral("share_history_list"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the list here and becomes its ancestor in place of the
    // tab alone.
    scroll->setWidget(list);
    return scroll;
}

// Leaves items empty until the history has arrived, which HistoryTab reads as not loaded rather
// than as no connections.
HistoryTabInputs historyTabInputs(const app::share_link::ShareLinkState &state,
                                  const app::share_link::ShareLinksState &links,
                                  const QString &historyLoadErrorPrefix, bool embedded) {
    HistoryTabInputs inputs;
    inputs.items = links.connectionHistory;
    inputs.embedded = embedded;
    // Either an active public invitation or an active session counts, and each of them rules out
    // joining.
    inputs.hasActiveSession = state.activePublicInvitation || state.activeSession;
    // Joining waits until there is no session; the sheet also while busy.
    inputs.canReconnect = !inputs.hasActiveSession && (embedded || !state.isLoading);
    // The state holds one error for several purposes, so only one that starts with the history
    // prefix is passed on. With the prefix "History:" the error "History: timeout" is taken and
    // "Join failed" is not. The test for an empty prefix is needed because each string starts with
    // the empty one.
    if (state.error && !historyLoadErrorPrefix.isEmpty() &&
        state.error->startsWith(historyLoadErrorPrefix)) {
        inputs.loadError = state.error;
    }
    return inputs;
}

// ---------- sheet ----------

namespace {

// Builds the sheet's header and a tab that is rendered once, so the sheet shows the history as it
// was when opened. The content is created without a parent and returned to the sheet's builder.
QWidget *historySheetContent(ui::UiContext ui, components::sheet::BottomSheet &sheet,
                             bool hasActiveSession, std::vector<ConnectionHistoryView> items,
                             bool offersReconnect) {
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("share_history_sheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kShareTabs.cardPadding, 0, kShareTabs.cardPadding,
                               kShareTabs.cardPadding);
    column->setSpacing(kShareTabs.cardGap);
    const auto &t = ui.theme.theme();
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(l10n::CustomLocalization().shareTabHistory(), content);
    ui::theme::TextStyle titleStyle = t.text.titleMedium;
    titleStyle.weight = QFont::Bold;
    title->setFont(t.font(titleStyle));
    paintShareLabel(title, t.colors.onSurface);
    header->addWidget(title, 1);
    // The guarded pointer becomes null when the sheet is destroyed, so a late tap on close or on a
    // card does nothing instead of reaching a dead object.
    const QPointer<components::sheet::BottomSheet> owner(&sheet);
    auto *close = new ShareIconAction(
        ui, Glyph::clear,
        shareInlineText(content->locale(), QStringLiteral("Close"), QStringLiteral("Закрыть")),
        [owner] {
            if (owner) {
                owner->dismiss();
            }
        },
        false, content);
    close->setObjectName(QStringLiteral("share_history_sheet_close"));
    header->addWidget(close);
    column->addLayout(header);
    HistoryTabActions actions;
    // Without this action the tab's reconnect stays empty, and makeList then gives no card any
    // buttons.
    if (offersReconnect) {
        // The sheet closes with the choice; the join runs once it is gone.
        actions.reconnect = [owner](const QString &shortId, ShareJoinMode mode) {
            if (owner) {
                // The result travels as a QVariant, so the choice is packed into two strings: the
                // short id and the number of the join mode. runHistorySheet unpacks them in the
                // same order, and both places must change together.
                owner->finish(QVariant::fromValue(
                    QStringList{shortId, QString::number(static_cast<int>(mode))}));
            }
        };
    }
    auto *tab = new HistoryTab(ui, std::move(actions), content);
    HistoryTabInputs inputs;
    inputs.items = std::move(items);
    inputs.embedded = false;
    inputs.hasActiveSession = hasActiveSession;
    tab->render(inputs);
    column->addWidget(tab, 1);
    return content;
}

// The parameters are taken by value because the coroutine keeps them across the await, long after
// its caller has returned. The widget is held by a guarded pointer for the same reason.
QCoro::Task<void> runHistorySheet(QPointer<QWidget> context, ui::UiContext ui,
                                  bool hasActiveSession, std::vector<ConnectionHistoryView> items,
                                  ShareHistoryReconnect reconnect) {
    if (!context) {
        co_return;
    }
    components::sheet::BottomSheetOptions options;
    options.heightFraction = kShareTabs.historySheetFraction;
    options.accessibleName = l10n::CustomLocalization().shareTabHistory();
    // The content needs to know only whether joining is offered; the callback itself stays in this
    // coroutine and is called at the end.
    const bool offersReconnect = static_cast<bool>(reconnect);
    // The builder holds its own copy of the items and copies them again for each build, so
    // building the content leaves the captured list intact.
    components::sheet::BottomSheetBuilder builder =
        [ui, hasActiveSession, items, offersReconnect](components::sheet::BottomSheet &sheet) {
            return historySheetContent(ui, sheet, hasActiveSession, items, offersReconnect);
        };
    const std::optional<QVariant> result =
        co_await components::sheet::openBottomSheet(context, ui, std::move(options), builder);
    // A sheet closed without a choice gives no result to act on, and without a callback there is
    // nothing to call.
    if (!result || !reconnect) {
        co_return;
    }
    const QStringList choice = result->toStringList();
    // Anything but the id and mode pair written by historySheetContent is ignored, which also
    // makes the two index accesses below valid.
    if (choice.size() != 2) {
        co_return;
    }
    // The number is compared with the one known value instead of being cast, so a number that
    // matches no mode ends as listening and never as an invalid enum value.
    reconnect(choice.at(0), choice.at(1).toInt() == static_cast<int>(ShareJoinMode::remoteControl)
                                ? ShareJoinMode::remoteControl
                                : ShareJoinMode::listen);
}

} // namespace

// Returns no outcome to the caller: the task goes to utils::spawn, and the user's choice is
// reported through reconnect alone. If the sheet is dismissed, reconnect is not called.
void showShareConnectionHistory(QWidget *context, ui::UiContext ui, bool hasActiveSession,
                                std::vector<ConnectionHistoryView> items,
                                ShareHistoryReconnect reconnect) {
    utils::spawn(runHistorySheet(QPointer<QWidget>(context), ui, hasActiveSession, std::move(items),
                                 std::move(reconnect)));
}

} // namespace lirva::app::screens::share_link
