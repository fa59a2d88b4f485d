/*
 * Shows the last connection as a card with its name and time, two pills and one or two buttons
 * that join it again. quickReconnectTexts settles the wording and the join modes from a history
 * entry without touching widgets, and render() copies the result into the widgets the constructor
 * made. setItem, setLoading and a change of locale or layout direction lead to render(), which
 * does nothing until an item has been set. Colours and fonts take a separate path: applyTheme()
 * runs at construction and again on themeChanged.
 */
#include "app/screens/share_link/quick_reconnect_card.h"

#include "app/components/lirva_icon.h"
#include "app/components/pill_flow_layout.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_sheet_style.h"
#include "app/share_link/links/connection_history_reconnect.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

namespace {

using app::share_link::ConnectionHistoryView;
using app::share_link::ShareJoinMode;
using components::Glyph;
using components::LirvaIcon;

QString joinModeLabel(const QLocale &locale, ShareJoinMode mode) {
    return mode == ShareJoinMode::remoteControl
               ? shareInlineText(locale, QStringLiteral("Remote"), QStringLiteral("Пульт"))
               : l10n::CustomLocalization().shareListen();
}

// One small shaded capsule: a glyph and a label, both muted.
class QuickReconnectPill final : public components::AppleInteractiveSurface {
public:
    QuickReconnectPill(ui::UiContext ui, QWidget *parent) : AppleInteractiveSurface(ui, parent) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kShareSheet.pillGap / 2);
        icon_ = new LirvaIcon(Glyph::headphones, kShareSheet.pillGlyph, {}, row);
        label_ = new QLabel(row);
        line->addWidget(icon_);
        line->addWidget(label_);
        setChild(row);
        setInset(QMargins(kShareSheet.pillPaddingX, kShareSheet.pillPaddingY,
                          kShareSheet.pillPaddingX, kShareSheet.pillPaddingY));
        setCornerRadius(kShareSheet.pillRadius);
        // The pill follows theme changes itself, so its card needn't repaint it. With `this` as
        // context the connection ends with the pill; the signal reports later changes only, hence
        // the direct call that follows.
        connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
        applyTheme();
    }

    // The accessible label is set along with the visible text, so the two can't drift apart.
    void set(Glyph glyph, const QString &label) {
        icon_->setGlyph(glyph);
        label_->setText(label);
        setSemanticLabel(label);
    }

private:
    void applyTheme() {
        const auto &t = ui().theme.theme();
        setIdleFill(t.colors.surfaceContainerHighest);
        icon_->setColor(t.colors.onSurfaceVariant);
        ui::theme::TextStyle style = t.text.labelSmall;
        style.weight = QFont::DemiBold;
        label_->setFont(t.font(style));
        paintShareLabel(label_, t.colors.onSurfaceVariant);
    }

    LirvaIcon *icon_ = nullptr;
    QLabel *label_ = nullptr;
};

// An active entry wins over its time, and without a time a general phrase is used. An entry
// connected on 5 March at 14:07 reads "Connected 05.03 14:07" in English; the year isn't shown.
QString connectedAtLabel(const QLocale &locale, const ConnectionHistoryView &item) {
    if (item.active) {
        return shareInlineText(locale, QStringLiteral("Active now"),
                               QStringLiteral("Сейчас активно"));
    }
    if (!item.connectedAt) {
        return shareInlineText(locale, QStringLiteral("Recent session"),
                               QStringLiteral("Недавняя сессия"));
    }
    // As the server wrote it: no conversion to this computer's zone.
    const QString when = item.connectedAt->toString(QStringLiteral("dd.MM HH:mm"));
    return shareInlineText(locale, QStringLiteral("Connected "), QStringLiteral("Подключались ")) +
           when;
}

} // namespace

// The join modes are settled first and the labels follow from them. An entry that supports remote
// control but prefers listening gets `remoteControl` as its alternative, the control-mode pill,
// the listen label on the first button and "Remote" on the second.
QuickReconnectTexts quickReconnectTexts(const QLocale &locale, const ConnectionHistoryView &item) {
    const l10n::CustomLocalization texts;
    QuickReconnectTexts result;
    result.title = shareInlineText(locale, QStringLiteral("Last connection"),
                                   QStringLiteral("Последнее подключение"));
    if (item.linkName) {
        result.name = *item.linkName;
    } else if (item.name) {
        result.name = *item.name;
    } else {
        result.name = texts.shareUnknownLink();
    }
    result.connectedAt = connectedAtLabel(locale, item);
    result.supportsRemoteControl = app::share_link::supportsRemoteControl(item);
    result.preferred = app::share_link::preferredJoinMode(item);
    if (result.supportsRemoteControl) {
        result.alternative = result.preferred == ShareJoinMode::listen
                                 ? ShareJoinMode::remoteControl
                                 : ShareJoinMode::listen;
    }
    // This pill names what the entry supports, not what the first button does, so it can speak of
    // control while the preferred mode is listening.
    result.modePill =
        result.supportsRemoteControl ? texts.shareControlMode() : texts.shareListenMode();
    result.quickPill = shareInlineText(locale, QStringLiteral("Quick reconnect"),
                                       QStringLiteral("Быстро подключиться"));
    result.primaryLabel = joinModeLabel(locale, result.preferred);
    if (result.alternative) {
        result.secondaryLabel = joinModeLabel(locale, *result.alternative);
    }
    return result;
}

// Builds the widgets once. The name, time, pill texts, button labels and actions stay blank until
// the first render(), so the card needs setItem() before it is useful.
QuickReconnectCard::QuickReconnectCard(ui::UiContext ui, Reconnect onReconnect, QWidget *parent)
    : QWidget(parent), ui_(ui), onReconnect_(std::move(onReconnect)) {
    setObjectName(QStringLiteral("share_quick_reconnect_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *section =
        new ShareSheetSection(ui_,
                              shareInlineText(locale(), QStringLiteral("Last connection"),
                                              QStringLiteral("Последнее подключение")),
                              this);
    section_ = section;
    outer->addWidget(section);

    auto *head = new QWidget;
    auto *headLine = new QHBoxLayout(head);
    headLine->setContentsMargins(0, 0, 0, 0);
    headLine->setSpacing(kShareSheet.modeGap);
    tile_ = new ShareIconTile(ui_, Glyph::headphones, head);
    headLine->addWidget(tile_);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    name_ = new ShareElidedLabel(head);
    name_->setObjectName(QStringLiteral("share_quick_reconnect_name"));
    // The name comes from the history entry. As plain text, angle brackets in it show as typed,
    // where a QLabel's default would guess at rich text.
    name_->setTextFormat(Qt::PlainText);
    // Ignored drops the label's own wish for width, so a long name can't widen the card and gets
    // the room the row has left.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connectedAt_ = new ShareElidedLabel(head);
    connectedAt_->setObjectName(QStringLiteral("share_quick_reconnect_time"));
    connectedAt_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name_);
    texts->addWidget(connectedAt_);
    headLine->addLayout(texts, 1);
    section->addChild(head);

    auto *pills = new QWidget;
    auto *flow = new components::PillFlowLayout(kShareSheet.pillGap, pills);
    auto *modePill = new QuickReconnectPill(ui_, pills);
    modePill->setObjectName(QStringLiteral("share_quick_reconnect_mode_pill"));
    auto *quickPill = new QuickReconnectPill(ui_, pills);
    quickPill->setObjectName(QStringLiteral("share_quick_reconnect_quick_pill"));
    flow->addWidget(modePill);
    flow->addWidget(quickPill);
    // Kept for render(), which casts both pointers back to QuickReconnectPill, so whatever is
    // stored here must be of that type.
    modePill_ = modePill;
    quickPill_ = quickPill;
    section->addChild(pills);

    auto *buttons = new QWidget;
    auto *buttonLine = new QHBoxLayout(buttons);
    buttonLine->setContentsMargins(0, 0, 0, 0);
    buttonLine->setSpacing(kShareSheet.actionGap);
    primary_ = new ShareActionButton(ui_, std::nullopt, QString(), ShareActionButton::Kind::filled,
                                     kShareSheet.reconnectMinHeight, buttons);
    primary_->setObjectName(QStringLiteral("share_quick_reconnect_primary"));
    secondary_ =
        new ShareActionButton(ui_, std::nullopt, QString(), ShareActionButton::Kind::tinted,
                              kShareSheet.reconnectMinHeight, buttons);
    secondary_->setObjectName(QStringLiteral("share_quick_reconnect_secondary"));
    // Equal stretch shares the row between the buttons; when the second one is hidden, the first
    // takes the full width.
    buttonLine->addWidget(primary_, 1);
    buttonLine->addWidget(secondary_, 1);
    section->addChild(buttons);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

// The entry is copied, so later changes of locale or loading can be rendered without asking the
// caller again.
void QuickReconnectCard::setItem(const ConnectionHistoryView &item) {
    item_ = item;
    render();
}

// May come before setItem(): the flag is kept, and the first render with an item takes it up.
void QuickReconnectCard::setLoading(bool loading) {
    loading_ = loading;
    render();
}

void QuickReconnectCard::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The wording follows locale() and the labels' alignment follows the layout direction, so
    // either change needs a new render.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange) {
        render();
    }
}

void QuickReconnectCard::render() {
    if (!item_) {
        return;
    }
    texts_ = quickReconnectTexts(locale(), *item_);
    tile_->setGlyph(texts_.supportsRemoteControl ? Glyph::remoteControl : Glyph::headphones);
    name_->setText(texts_.name);
    connectedAt_->setText(texts_.connectedAt);
    name_->setAlignment(shareLeadingAlignment(this));
    connectedAt_->setAlignment(shareLeadingAlignment(this));
    static_cast<QuickReconnectPill *>(modePill_)->set(
        texts_.supportsRemoteControl ? Glyph::touchApp : Glyph::headphones, texts_.modePill);
    // This glyph follows the preferred mode, unlike the mode pill's. With remote control supported
    // but listening preferred, it shows headphones while the mode pill shows the touch glyph.
    static_cast<QuickReconnectPill *>(quickPill_)
        ->set(texts_.preferred == ShareJoinMode::remoteControl ? Glyph::remoteControl
                                                               : Glyph::headphones,
              texts_.quickPill);
    primary_->setLabel(texts_.primaryLabel);
    const ShareJoinMode preferred = texts_.preferred;
    // The action is set anew on every render that has an item. While loading, an empty handler
    // takes its place, so a press can't ask for a second join. The mode is captured by value
    // because the handler runs after render() has returned.
    primary_->setAction(loading_ ? components::AppleInteractiveSurface::Handler{}
                                 : [this, preferred]() {
                                       if (onReconnect_) {
                                           onReconnect_(preferred);
                                       }
                                   });
    // Without an alternative the button is hidden and the block below is skipped; with one,
    // loading gates its action in the same way as the first button's.
    secondary_->setVisible(texts_.alternative.has_value());
    if (texts_.alternative) {
        const ShareJoinMode other = *texts_.alternative;
        secondary_->setLabel(texts_.secondaryLabel.value_or(QString()));
        secondary_->setAction(loading_ ? components::AppleInteractiveSurface::Handler{}
                                       : [this, other]() {
                                             if (onReconnect_) {
                                                 onReconnect_(other);
                                             }
                                         });
    }
}

// Styles the two labels the card paints itself; the pills look after their own colours. Both
// labels must exist by now, which is why the constructor calls this last.
void QuickReconnectCard::applyTheme() {
    const auto &t = ui_.theme.theme();
    ui::theme::TextStyle nameStyle = t.text.titleSmall;
    nameStyle.weight = QFont::Bold;
    name_->setFont(t.font(nameStyle));
    paintShareLabel(name_, t.colors.onSurface);
    connectedAt_->setFont(t.font(t.text.bodySmall));
    paintShareLabel(connectedAt_, t.hint);
}

} // namespace lirva::app::screens::share_link
