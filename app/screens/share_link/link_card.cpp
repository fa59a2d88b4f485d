/*
 * Builds the card for one share link and paints it for its state. The constructor copies the
 * address and the active and revoked flags out of the link, stacks a header, an address row and an
 * action row, and paints once at the end. The two flags never change afterwards; they decide the
 * badge, the buttons offered and the colours. Later events only restyle: a theme or direction
 * change runs applyTheme again, and a resize picks one of two prebuilt action rows. The order
 * matters, since the setup helpers read the flags and add to the content's layout, and applyTheme
 * uses the widgets they make.
 */
#include "app/screens/share_link/link_card.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_link_clipboard.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/screens/share_link/share_tabs_style.h"
#include "app/share_link/share_link_session.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <optional>
#include <tuple>

namespace lirva::app::screens::share_link {

using app::share_link::ShareLinkMode;
using components::AppleInteractiveSurface;
using components::Glyph;

// The action row of a card: below 480 wide the primary button on a line of
// its own above the icon actions, else all on one line. Both forms are
// built once; the width decides which one shows.
class LinkCard::ActionsRow final : public QWidget {
public:
    // Takes over both forms: adding them to the layout makes them children of this row. Both must
    // be non-null and already built, because the first choice is made here, before any resize
    // event arrives.
    ActionsRow(QWidget *compact, QWidget *wide, QWidget *parent)
        : QWidget(parent), compact_(compact), wide_(wide) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(compact_);
        column->addWidget(wide_);
        // The horizontal hint is ignored so that the wide form's natural width cannot hold the
        // card open. The row takes the width it is given, and that width alone decides the form;
        // swapping forms therefore does not feed back into the width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        choose(width());
    }

    // Reads the hidden flag rather than isVisible(), which would be false for both forms as long
    // as the card itself is not on screen.
    [[nodiscard]] bool isCompact() const { return !compact_->isHidden(); }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        choose(width());
    }

private:
    // Shows exactly one form. The comparison is strict: with the limit of 480 named above, 479
    // gives the stacked form and 480 the single line.
    void choose(int width) {
        const bool compact = width < kShareTabs.compactActionsBelow;
        // Skips the work when the right form already shows, which is the usual case while a window
        // is being dragged. The second test covers the first call: both forms then have the same
        // hidden state, so isCompact() means nothing yet and the choice has to be applied.
        if (compact == isCompact() && compact_->isHidden() != wide_->isHidden()) {
            return;
        }
        compact_->setVisible(compact);
        wide_->setVisible(!compact);
    }

    QWidget *compact_;
    QWidget *wide_;
};

// The link is read only during construction and no reference to it is kept. The flags are set in
// the initialiser list because setupHeader, makePrimary and makeIconActions branch on them.
LinkCard::LinkCard(ui::UiContext ui, const app::share_link::ShareLinkView &link,
                   const QString &webHost, bool isActive, LinkCardActions actions, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , actions_(std::move(actions))
    , address_(app::share_link::shareUrl(link, webHost))
    , active_(isActive)
    , revoked_(link.revoked) {
    const QString shortId = link.shortId.value_or(QString());
    // A link without a short id is named share_link_card_unknown; an id that is present but empty
    // leaves the bare prefix.
    setObjectName(QStringLiteral("share_link_card_") +
                  (link.shortId ? shortId : QStringLiteral("unknown")));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppleInteractiveSurface(ui_, this);
    card_->setCornerRadius(kShareTabs.cardRadius);
    outer->addWidget(card_);
    auto *content = new QWidget(card_);
    auto *column = new QVBoxLayout(content);
    // No side or top margin here, so the header's fill reaches the card's edges. The address and
    // action rows bring their own side padding; only the bottom padding is shared.
    column->setContentsMargins(0, 0, 0, kShareTabs.cardPadding);
    column->setSpacing(kShareTabs.cardGap);
    card_->layout()->addWidget(content);
    setupHeader(content, link);
    setupAddress(content, shortId);

    // Each form needs its own buttons, since a widget can have only one parent. The same object
    // names therefore occur twice under the card, once in each form, and a lookup by name has to
    // start from the compact or the wide container to be unambiguous.
    auto *compact = new QWidget(content);
    compact->setObjectName(QStringLiteral("share_link_actions_compact"));
    auto *compactColumn = new QVBoxLayout(compact);
    compactColumn->setContentsMargins(0, 0, 0, 0);
    compactColumn->setSpacing(kShareTabs.cardGap / 2);
    // Null means this link has no primary button; nothing is added then, so no empty line is left
    // above the icons. The leading alignment keeps the button at its own width instead of
    // stretching it over the line.
    if (QWidget *primary = makePrimary(compact)) {
        compactColumn->addWidget(primary, 0, Qt::AlignLeading);
    }
    auto *compactIcons = new QHBoxLayout;
    compactIcons->addStretch(1);
    compactIcons->addWidget(makeIconActions(compact, true));
    compactColumn->addLayout(compactIcons);

    auto *wide = new QWidget(content);
    wide->setObjectName(QStringLiteral("share_link_actions_wide"));
    auto *wideLine = new QHBoxLayout(wide);
    wideLine->setContentsMargins(0, 0, 0, 0);
    if (QWidget *primary = makePrimary(wide)) {
        wideLine->addWidget(primary);
    }
    wideLine->addStretch(1);
    wideLine->addWidget(makeIconActions(wide, false));

    actionsRow_ = new ActionsRow(compact, wide, content);
    auto *actionsLine = new QHBoxLayout;
    actionsLine->setContentsMargins(kShareTabs.cardPadding, 0, kShareTabs.cardPadding, 0);
    actionsLine->addWidget(actionsRow_);
    column->addLayout(actionsLine);
    // With this card as the context object, the connection ends when the card is destroyed, so the
    // lambda cannot run on a dead card.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

// The empty result is a signal to setupHeader to leave out the separator too. The pattern is fixed
// and does not follow the locale: 5 March 2024 gives 05.03.2024.
QString LinkCard::createdText(const app::share_link::ShareLinkView &link) {
    if (!link.createdAt) {
        return {};
    }
    return link.createdAt->toString(QStringLiteral("dd.MM.yyyy"));
}

bool LinkCard::isCompact() const {
    return actionsRow_->isCompact();
}

// Adds the header to the content's layout, so it must run before setupAddress to stay on top. The
// header is a surface of its own because an active link fills it with a different colour from the
// rest of the card.
void LinkCard::setupHeader(QWidget *content, const app::share_link::ShareLinkView &link) {
    const l10n::CustomLocalization texts;
    header_ = new AppleInteractiveSurface(ui_, content);
    header_->setCornerRadius(kShareTabs.cardRadius);
    auto *row = new QWidget(header_);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(kShareTabs.cardPadding, kShareTabs.cardPadding, kShareTabs.cardPadding,
                             kShareTabs.cardPadding);
    line->setSpacing(kShareTabs.cardGap);
    const bool control = link.mode == ShareLinkMode::control;
    modeTile_ = new AppleInteractiveSurface(ui_, row);
    modeTile_->setCornerRadius(kShareTabs.modeTileRadius);
    modeTile_->setFixedSize(kShareTabs.modeTile, kShareTabs.modeTile);
    modeIcon_ = new components::LirvaIcon(control ? Glyph::touchApp : Glyph::headphones,
                                          kShareTabs.modeGlyph, {}, modeTile_);
    modeTile_->setChild(modeIcon_);
    line->addWidget(modeTile_);
    auto *textsColumn = new QVBoxLayout;
    textsColumn->setSpacing(0);
    name_ = new ShareElidedLabel(row);
    name_->setObjectName(QStringLiteral("share_link_card_name"));
    name_->setText(link.name.value_or(QString()));
    subtitle_ = new ShareElidedLabel(row);
    subtitle_->setObjectName(QStringLiteral("share_link_card_subtitle"));
    // A link the backend sent without its creation time reads as its mode
    // alone, not with a separator that leads to nothing.
    const QString created = createdText(link);
    subtitle_->setText((control ? texts.shareControl() : texts.shareListen()) +
                       (created.isEmpty() ? QString() : QStringLiteral(" • ") + created));
    textsColumn->addWidget(name_);
    textsColumn->addWidget(subtitle_);
    line->addLayout(textsColumn, 1);
    // An idle link gets no badge, and badgeBox_ and badge_ stay null; code that touches them has
    // to check first, as applyTheme does. When both flags are set, the active text wins, and
    // applyTheme picks the badge colours by the same rule.
    if (active_ || revoked_) {
        badgeBox_ = new AppleInteractiveSurface(ui_, row);
        badgeBox_->setCornerRadius(kShareTabs.badgeRadius);
        badgeBox_->setInset(QMargins(kShareTabs.badgePaddingX, kShareTabs.badgePaddingY,
                                     kShareTabs.badgePaddingX, kShareTabs.badgePaddingY));
        badge_ = new QLabel(active_ ? texts.shareActive() : texts.shareRevoked(), badgeBox_);
        badge_->setObjectName(QStringLiteral("share_link_card_badge"));
        badge_->setTextFormat(Qt::PlainText);
        badgeBox_->setChild(badge_);
        line->addWidget(badgeBox_, 0, Qt::AlignVCenter);
    }
    header_->layout()->addWidget(row);
    content->layout()->addWidget(header_);
}

void LinkCard::setupAddress(QWidget *content, const QString &shortId) {
    const l10n::CustomLocalization texts;
    auto *row = new QWidget(content);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(kShareTabs.cardPadding, 0, kShareTabs.cardPadding, 0);
    line->setSpacing(kShareTabs.actionGap / 2);
    addressLabel_ = new ShareElidedLabel(row);
    addressLabel_->setObjectName(QStringLiteral("share_link_card_address"));
    addressLabel_->setText(address_);
    line->addWidget(addressLabel_, 1);
    // The buttons capture a copy of the address, not the card, so their actions do not depend on
    // the card's members. They hand over the whole address however much of it the label has room
    // to show.
    const QString address = address_;
    auto *copy = new ShareIconAction(
        ui_, Glyph::copy, texts.shareCopy(), [address]() { copyShareAddress(address); }, false,
        row);
    copy->setObjectName(QStringLiteral("share_link_card_copy_") + shortId);
    auto *share = new ShareIconAction(
        ui_, Glyph::share, texts.shareShare(), [address]() { shareAddress(address); }, false, row);
    share->setObjectName(QStringLiteral("share_link_card_share_") + shortId);
    line->addWidget(copy);
    line->addWidget(share);
    content->layout()->addWidget(row);
}

// Picks the primary button or returns null, which callers must handle. Disconnect is tested first,
// so an active link with that action never reaches the make-active branch; a revoked link is not
// offered activation. It runs once for each form, so the handlers are copied from actions_ and
// must not be moved out.
QWidget *LinkCard::makePrimary(QWidget *parent) {
    const l10n::CustomLocalization texts;
    if (active_ && actions_.onDisconnect) {
        auto *button = new ShareCardTextButton(ui_, Glyph::logout, texts.shareDisconnect(),
                                               actions_.onDisconnect, true, parent);
        button->setObjectName(QStringLiteral("share_link_card_disconnect"));
        return button;
    }
    if (revoked_ || !actions_.onMakeActive) {
        return nullptr;
    }
    auto *button = new ShareCardTextButton(ui_, Glyph::play, texts.shareMakeActive(),
                                           actions_.onMakeActive, false, parent);
    button->setObjectName(QStringLiteral("share_link_card_make_active"));
    return button;
}

// Builds the icon line in a fixed order: history, the restore or revoke toggle if there is one,
// rename, delete. Like makePrimary it runs once for each form and copies the handlers. The compact
// flag changes only the toggle's widget, an icon there and a text button in the wide form.
QWidget *LinkCard::makeIconActions(QWidget *parent, bool compact) {
    const l10n::CustomLocalization texts;
    auto *box = new QWidget(parent);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kShareTabs.actionGap / 2);
    auto *history =
        new ShareIconAction(ui_, Glyph::history,
                            shareInlineText(locale(), QStringLiteral("Playback history"),
                                            QStringLiteral("История прослушивания")),
                            actions_.onShowPlaybackHistory, false, box);
    history->setObjectName(QStringLiteral("share_link_card_history"));
    line->addWidget(history);
    // A disabled invitation can be restored; an idle one disabled; the
    // running session's invitation offers neither.
    std::optional<std::tuple<Glyph, QString, std::function<void()>, QString>> toggle;
    if (revoked_) {
        toggle.emplace(Glyph::refresh, texts.shareRestore(), actions_.onRestore,
                       QStringLiteral("share_link_card_restore"));
    } else if (!active_) {
        toggle.emplace(Glyph::block, texts.shareRevoke(), actions_.onRevoke,
                       QStringLiteral("share_link_card_revoke"));
    }
    // The toggle is empty only for a link that is active and not revoked. Otherwise the chosen
    // tuple feeds one shared construction path, so both cases get the same widget type and
    // position. The cast gives the two branches of the conditional a common pointer type.
    if (toggle) {
        auto &[glyph, label, action, key] = *toggle;
        QWidget *button =
            compact
                ? static_cast<QWidget *>(new ShareIconAction(ui_, glyph, label, action, false, box))
                : new ShareCardTextButton(ui_, glyph, label, action, false, box);
        button->setObjectName(key);
        line->addWidget(button);
    }
    auto *rename = new ShareIconAction(
        ui_, Glyph::edit,
        shareInlineText(locale(), QStringLiteral("Rename"), QStringLiteral("Переименовать")),
        actions_.onRename, false, box);
    rename->setObjectName(QStringLiteral("share_link_card_rename"));
    line->addWidget(rename);
    auto *remove =
        new ShareIconAction(ui_, Glyph::trash, texts.shareDelete(), actions_.onDelete, true, box);
    remove->setObjectName(QStringLiteral("share_link_card_delete"));
    line->addWidget(remove);
    return box;
}

// Label alignment is computed from the layout direction and stored in the labels, so switching
// between left-to-right and right-to-left needs a new pass.
void LinkCard::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyTheme();
    }
}

// Sets every state-dependent colour and font from the current theme. It can be repeated at will,
// as it derives everything afresh from the theme and the two flags, but it needs the header and
// address widgets to exist.
void LinkCard::applyTheme() {
    const auto &t = ui_.theme.theme();
    card_->setIdleFill(t.colors.surfaceContainer);
    card_->setIdleBorder(active_ ? t.colors.primary : t.colors.outlineVariant);
    header_->setIdleFill(active_ ? t.colors.primaryContainer : QColor(Qt::transparent));
    // An idle header is transparent, so what lies behind the icon is the card's own fill. accentOn
    // is given that real ground colour, not the transparent one, to work out the icon's colour.
    const QColor headerGround = active_ ? t.colors.primaryContainer : t.colors.surfaceContainer;
    if (revoked_) {
        modeTile_->setIdleFill(t.colors.surfaceContainerHighest);
        modeIcon_->setColor(t.colors.outline);
    } else {
        modeTile_->setIdleFill(ui::theme::faded(t.colors.primary, kShareTabs.infoTint));
        modeIcon_->setColor(ui::theme::AppTheme::accentOn(t.colors.primary, headerGround));
    }
    // The style is copied before its weight is changed, so the shared theme stays as it is.
    // Strike-out is set on the finished font and marks a revoked link's name.
    ui::theme::TextStyle nameStyle = t.text.titleSmall;
    nameStyle.weight = active_ ? QFont::Bold : QFont::DemiBold;
    QFont nameFont = t.font(nameStyle);
    nameFont.setStrikeOut(revoked_);
    name_->setFont(nameFont);
    paintShareLabel(name_, active_ ? t.colors.onPrimaryContainer : t.colors.onSurface);
    subtitle_->setFont(t.font(t.text.bodySmall));
    paintShareLabel(subtitle_, active_ ? t.colors.onPrimaryContainer : t.colors.onSurfaceVariant);
    for (QLabel *label : {name_, subtitle_}) {
        label->setAlignment(shareLeadingAlignment(this));
    }
    if (badge_ != nullptr) {
        ui::theme::TextStyle badgeStyle = t.text.labelSmall;
        badgeStyle.weight = QFont::DemiBold;
        badge_->setFont(t.font(badgeStyle));
        // A disabled invitation: orange on a light orange ground.
        badgeBox_->setIdleFill(active_ ? t.colors.primary
                                       : ui::theme::UiKitRolesB::warningBadgeFill(t));
        paintShareLabel(badge_,
                        active_ ? t.colors.onPrimary : ui::theme::UiKitRolesB::warningBadgeText(t));
    }
    addressLabel_->setFont(t.font(t.text.bodySmall));
    paintShareLabel(addressLabel_, t.colors.onSurfaceVariant);
    addressLabel_->setAlignment(shareLeadingAlignment(this));
}

} // namespace lirva::app::screens::share_link
