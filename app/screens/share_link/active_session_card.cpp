/*
 * Shows the running share session as one card with its name, access, address and two compact
 * buttons. The constructor builds the widgets without any session data, and setLink fills them and
 * may be called again whenever the link changes. The share address is kept in one field that the
 * label, the accessor and both buttons draw on, so they agree after each update.
 */
#include "app/screens/share_link/active_session_card.h"

#include "app/components/base_icon_button.h"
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

ActiveSessionCard::ActiveSessionCard(ui::UiContext ui, const QString &webHost, QWidget *parent)
    : QWidget(parent), ui_(ui), webHost_(webHost) {
    const l10n::CustomLocalization texts;
    setObjectName(QStringLiteral("share_active_session_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new components::AppleInteractiveSurface(ui_, this);
    card_->setCornerRadius(kShareSheet.sectionRadius);
    outer->addWidget(card_);
    auto *row = new QWidget(card_);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(kShareSheet.sectionPadding, kShareSheet.sectionPadding,
                             kShareSheet.sectionPadding, kShareSheet.sectionPadding);
    line->setSpacing(kShareSheet.modeGap);
    tile_ = new ShareIconTile(ui_, Glyph::headphones, row);
    line->addWidget(tile_, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    name_ = new ShareElidedLabel(row);
    name_->setObjectName(QStringLiteral("share_active_session_name"));
    access_ = new QLabel(row);
    access_->setObjectName(QStringLiteral("share_active_session_access"));
    addressLabel_ = new ShareElidedLabel(row);
    addressLabel_->setObjectName(QStringLiteral("share_active_session_address"));
    // The session name is free text, so plain format keeps markup in it from being rendered. The
    // ignored horizontal policy lets a long name or address shrink with the card instead of
    // widening it.
    for (QLabel *label : {name_, access_, addressLabel_}) {
        label->setTextFormat(Qt::PlainText);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(label);
    }
    line->addLayout(column, 1);
    auto *actions = new QVBoxLayout;
    actions->setSpacing(0);
    // Makes one small square action button; the key tells the copy and share buttons apart.
    const auto compact = [this, row](Glyph glyph, const QString &label, const QString &key,
                                     std::function<void()> action) {
        components::IconButtonOptions options;
        options.key = key;
        options.showShadow = false;
        options.size = kShareSheet.compactGlyph;
        options.action = std::move(action);
        auto *button = new components::BaseIconButton(ui_, glyph, label, options, row);
        button->setMinimumExtent(QSize(kShareSheet.compactButton, kShareSheet.compactButton));
        button->setFixedSize(kShareSheet.compactButton, kShareSheet.compactButton);
        return button;
    };
    // Both actions read address_ at the moment of the tap, not now, so they follow later setLink
    // calls. Until the first of these the address is empty.
    actions->addWidget(compact(Glyph::copy, texts.shareCopy(),
                               QStringLiteral("share_active_session_copy"),
                               [this]() { copyShareAddress(address_); }));
    actions->addWidget(compact(Glyph::share, texts.shareShare(),
                               QStringLiteral("share_active_session_share"),
                               [this]() { shareAddress(address_); }));
    line->addLayout(actions);
    card_->layout()->addWidget(row);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

// Control mode gets the touch glyph and the control text, any other mode the headphones and the
// listening text. The fallback name is used only when the link has no name at all; a name that is
// present but empty stays empty.
void ActiveSessionCard::setLink(const app::share_link::ShareLinkView &link) {
    const l10n::CustomLocalization texts;
    const bool control = link.mode == ShareLinkMode::control;
    address_ = app::share_link::shareUrl(link, webHost_);
    tile_->setGlyph(control ? Glyph::touchApp : Glyph::headphones);
    name_->setText(link.name.value_or(texts.shareActiveSession()));
    access_->setText(control ? texts.shareControlAccess() : texts.shareScreenTitle());
    addressLabel_->setText(address_);
    applyTheme();
}

QString ActiveSessionCard::name() const {
    return name_->text();
}

// Reads the text back from the label, so the result is the localized wording and not the mode.
QString ActiveSessionCard::access() const {
    return access_->text();
}

// Runs once at the end of the constructor, on each theme change and after each setLink, so it
// needs all the labels to exist.
void ActiveSessionCard::applyTheme() {
    paintShareCardTexts(ui_, card_, this, name_, {access_, addressLabel_}, ui_.theme.theme().hint);
}

} // namespace lirva::app::screens::share_link
