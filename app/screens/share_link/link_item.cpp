/*
 * Builds one entry of the link chooser: a line with mode icon and name, a box with the address and
 * its copy and share buttons, and a button that makes the link active. The constructor takes all
 * it needs from the link, wires the three buttons and then paints the entry through applyTheme,
 * which runs again on each theme change. The link is not kept; afterwards the address lives in a
 * member and the name only in its label. Copy and share work on the address alone, while
 * activation is left to the caller's function.
 */
#include "app/screens/share_link/link_item.h"

#include "app/components/base_icon_button.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/share_link_clipboard.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_sheet_style.h"
#include "app/share_link/share_link_session.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

using app::share_link::ShareLinkMode;
using components::Glyph;

namespace {

// A small icon button of a card: copy or share.
components::BaseIconButton *compactButton(ui::UiContext ui, Glyph glyph, const QString &label,
                                          const QString &key, bool tooltip,
                                          std::function<void()> action, QWidget *parent) {
    // The key, look and action travel in the options, so they must be filled in before the button
    // is constructed from them. The action is moved in, as this function has no further use for
    // it.
    components::IconButtonOptions options;
    options.key = key;
    options.showShadow = false;
    options.showTooltip = tooltip;
    options.size = kShareSheet.compactGlyph;
    options.action = std::move(action);
    auto *button = new components::BaseIconButton(ui, glyph, label, options, parent);
    // The button's own minimum extent and the widget's fixed size are set to the same square, so
    // the two limits cannot disagree.
    button->setMinimumExtent(QSize(kShareSheet.compactButton, kShareSheet.compactButton));
    button->setFixedSize(kShareSheet.compactButton, kShareSheet.compactButton);
    return button;
}

} // namespace

// The address is computed in the initialiser list, before the body shows it and hands it to the
// buttons. The parameter onMakeActive is taken by value and moved on to the button at the end.
LinkItem::LinkItem(ui::UiContext ui, const app::share_link::ShareLinkView &link,
                   const QString &webHost, std::function<void()> onMakeActive, QWidget *parent)
    : QWidget(parent), ui_(ui), address_(app::share_link::shareUrl(link, webHost)) {
    const l10n::CustomLocalization texts;
    // A missing short id becomes an empty string, so the object names below then end in their bare
    // prefix. With the id abc the copy button is called share_link_copy_abc.
    const QString shortId = link.shortId.value_or(QString());
    setObjectName(QStringLiteral("share_link_item_") + shortId);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new components::AppleInteractiveSurface(ui_, this);
    card_->setCornerRadius(kShareSheet.sectionRadius);
    outer->addWidget(card_);
    auto *content = new QWidget(card_);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kShareSheet.sectionPadding, kShareSheet.sectionPadding,
                               kShareSheet.sectionPadding, kShareSheet.sectionPadding);
    column->setSpacing(kShareSheet.sectionGap);
    card_->layout()->addWidget(content);

    auto *head = new QHBoxLayout;
    head->setSpacing(kShareSheet.actionGap);
    modeIcon_ = new components::LirvaIcon(link.mode == ShareLinkMode::control ? Glyph::touchApp
                                                                              : Glyph::headphones,
                                          kShareSheet.actionGlyph, {}, content);
    name_ = new ShareElidedLabel(content);
    // Only a missing name is replaced by the untitled text; a name that is present but empty stays
    // empty. Plain text format keeps a name with HTML-like tags from being rendered as rich text.
    name_->setText(link.name.value_or(texts.shareUntitled()));
    name_->setTextFormat(Qt::PlainText);
    // Ignoring the width hint lets a long name shrink with the entry instead of widening it; the
    // stretch of 1 below then gives the label all the space the icon leaves.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(modeIcon_);
    head->addWidget(name_, 1);
    column->addLayout(head);

    addressBox_ = new components::AppleInteractiveSurface(ui_, content);
    addressBox_->setCornerRadius(kShareSheet.tileRadius);
    auto *addressRow = new QWidget(addressBox_);
    auto *addressLine = new QHBoxLayout(addressRow);
    // Only the left side is padded, for the text; the square buttons supply the room on the other
    // sides.
    addressLine->setContentsMargins(kShareSheet.addressPadding, 0, 0, 0);
    addressLine->setSpacing(0);
    addressLabel_ = new ShareElidedLabel(addressRow);
    addressLabel_->setText(address_);
    addressLabel_->setObjectName(QStringLiteral("share_link_item_address"));
    addressLabel_->setTextFormat(Qt::PlainText);
    addressLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addressLine->addWidget(addressLabel_, 1);
    // The lambdas hold copies of this string and do not capture the entry itself.
    const QString address = address_;
    addressLine->addWidget(compactButton(
        ui_, Glyph::copy, texts.shareCopy(), QStringLiteral("share_link_copy_") + shortId, false,
        [address]() { copyShareAddress(address); }, addressRow));
    addressLine->addWidget(compactButton(
        ui_, Glyph::share, texts.shareShare(), QStringLiteral("share_link_share_") + shortId, false,
        [address]() { shareAddress(address); }, addressRow));
    addressBox_->layout()->addWidget(addressRow);
    column->addWidget(addressBox_);

    auto *makeActive = new ShareActionButton(ui_, Glyph::play, texts.shareMakeActive(),
                                             ShareActionButton::Kind::filled,
                                             kShareSheet.actionMinHeight, content);
    makeActive->setObjectName(QStringLiteral("share_link_make_active_") + shortId);
    // The button is created whether or not there is something to call; without a function it
    // simply gets an empty action.
    makeActive->setAction(onMakeActive ? std::move(onMakeActive) : std::function<void()>{});
    column->addWidget(makeActive);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

// Reads back what the label was given, so a link without a name reports the untitled text, not an
// empty string.
QString LinkItem::name() const {
    return name_->text();
}

// Needs all the widgets, hence the call at the very end of the constructor. The icon sits directly
// on the card, so its accent is worked out against the card's fill, surfaceContainer; changing
// that fill means changing the second argument of accentOn too.
void LinkItem::applyTheme() {
    const auto &t = ui_.theme.theme();
    card_->setIdleFill(t.colors.surfaceContainer);
    card_->setIdleBorder(t.colors.outlineVariant);
    addressBox_->setIdleFill(t.colors.surfaceContainerHighest);
    modeIcon_->setColor(ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surfaceContainer));
    ui::theme::TextStyle nameStyle = t.text.titleSmall;
    nameStyle.weight = QFont::DemiBold;
    name_->setFont(t.font(nameStyle));
    paintShareLabel(name_, t.colors.onSurface);
    name_->setAlignment(shareLeadingAlignment(this));
    addressLabel_->setFont(t.font(t.text.bodySmall));
    paintShareLabel(addressLabel_, t.colors.onSurfaceVariant);
}

} // namespace lirva::app::screens::share_link
