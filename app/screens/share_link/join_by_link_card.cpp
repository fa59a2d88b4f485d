/*
 * Lets the user paste or type an invitation link and join it by listening or by remote control.
 * Typing, clearing and setLoading() all lead to refresh(), which derives the state of the field
 * and both buttons from two facts: the text and `loading_`. A button press goes through submit(),
 * which hands the raw text and the chosen mode to the owner's callback. The card neither parses
 * the link nor starts loading by itself; the owner reports progress back through setLoading().
 */
#include "app/screens/share_link/join_by_link_card.h"

#include "app/components/input_base.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/share_field_keeper.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_sheet_style.h"
#include "app/ui/theme/custom_theme.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

using app::share_link::ShareJoinMode;
using components::Glyph;

// The order matters: both setups add their row to `section_`, and refresh() uses the field and
// both buttons, so it has to come last. That first call leaves the buttons without an action, as
// the field starts empty.
JoinByLinkCard::JoinByLinkCard(ui::UiContext ui, const QString &webHost, Submit onSubmit,
                               QWidget *parent)
    : QWidget(parent), ui_(ui), onSubmit_(std::move(onSubmit)) {
    setObjectName(QStringLiteral("share_join_by_link_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    section_ = new ShareSheetSection(ui_, l10n::CustomLocalization().shareJoinSession(), this);
    outer->addWidget(section_);
    setupField(webHost);
    setupButtons();
    refresh();
}

void JoinByLinkCard::setupField(const QString &webHost) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kShareSheet.actionGap);
    linkIcon_ = new components::LirvaIcon(Glyph::link, kShareSheet.actionGlyph, {}, row);
    line->addWidget(linkIcon_);
    components::InputBaseOptions options;
    // The host is joined as given: `host` shows as `host/share/abc123`, so it should come without
    // a trailing slash.
    options.hint = webHost + QStringLiteral("/share/abc123");
    options.fieldName = QStringLiteral("share_join_link_field");
    options.clearButtonKey = QStringLiteral("share_join_link_clear");
    // Each edit re-evaluates the buttons, so they gain their actions with the first character that
    // isn't a space and lose them when the last one goes.
    options.onChanged = [this](const QString &) { refresh(); };
    options.onCleared = [this]() { refresh(); };
    // Return only ends the typing: joining is always a button's choice.
    options.onSubmitted = [this](const QString &) {
        input_->field()->clearFocus();
        refresh();
    };
    input_ = new components::InputBase(ui_, std::move(options), row);
    // These are hints to an on-screen keyboard, not a filter: pasted text can still hold spaces or
    // other characters.
    input_->field()->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    // A screen reader names the field by the card's title, not by the
    // example link it shows while empty.
    input_->field()->setAccessibleName(l10n::CustomLocalization().shareJoinSession());
    // While it has the focus the field stays in view above the keyboard.
    new ShareFieldKeeper(ui_, input_->field(),
                         {.delayMs = kShareSheet.fieldScrollDelayMs,
                          .alignment = kShareSheet.fieldScrollAlignment,
                          .durationMs = kShareSheet.fieldScrollMs,
                          .roomBelow = kShareSheet.fieldRoomBelow});
    line->addWidget(input_, 1);
    section_->addChild(row);
    // Captures only `this`, so the copy kept by the connection stays valid after this method
    // returns.
    const auto applyIcon = [this]() { linkIcon_->setColor(ui_.theme.theme().hint); };
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, applyIcon);
    applyIcon();
}

void JoinByLinkCard::setupButtons() {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kShareSheet.actionGap);
    listen_ =
        new ShareActionButton(ui_, Glyph::headphones, l10n::CustomLocalization().shareListen(),
                              ShareActionButton::Kind::filled, kShareSheet.actionMinHeight, row);
    listen_->setObjectName(QStringLiteral("share_join_listen"));
    remote_ =
        new ShareActionButton(ui_, Glyph::remoteControl, remoteControlLabel(locale()),
                              ShareActionButton::Kind::tinted, kShareSheet.actionMinHeight, row);
    remote_->setObjectName(QStringLiteral("share_join_remote"));
    // Equal stretch factors share the row's width between both buttons, whatever the length of
    // their labels.
    line->addWidget(listen_, 1);
    line->addWidget(remote_, 1);
    section_->addChild(row);
}

// The wording depends on the locale passed in, so changeEvent() asks for it again when the
// widget's locale changes.
QString JoinByLinkCard::remoteControlLabel(const QLocale &locale) {
    return shareInlineText(locale, QStringLiteral("Remote"), QStringLiteral("Пульт"));
}

// Leaves the typed text alone, so after a failed join the user can try again without retyping.
void JoinByLinkCard::setLoading(bool loading) {
    loading_ = loading;
    refresh();
}

QString JoinByLinkCard::text() const {
    return input_->field()->text();
}

// The single rule for both refresh() and submit(). Text of three spaces trims to nothing and is
// refused; " abc123 " passes, but not while loading.
bool JoinByLinkCard::canSubmit() const {
    return !text().trimmed().isEmpty() && !loading_;
}

// Can be called at any time after construction, as it sets everything anew. With "abc123" typed,
// loading disables the field, marks both buttons busy and takes their actions away; when loading
// ends, the same text gives them back.
void JoinByLinkCard::refresh() {
    input_->field()->setEnabled(!loading_);
    const bool can = canSubmit();
    listen_->setBusy(loading_);
    remote_->setBusy(loading_);
    // An empty handler is how a button is left without an action.
    listen_->setAction(can ? [this]() { submit(ShareJoinMode::listen); }
                           : components::AppleInteractiveSurface::Handler{});
    remote_->setAction(can ? [this]() { submit(ShareJoinMode::remoteControl); }
                           : components::AppleInteractiveSurface::Handler{});
}

void JoinByLinkCard::submit(ShareJoinMode mode) {
    // Checked again at the press itself, so a call that comes while loading or with a blank field
    // never reaches the owner.
    if (!canSubmit()) {
        return;
    }
    input_->field()->clearFocus();
    // As typed, spaces included: the owner reads the short id out of it.
    const QString typed = text();
    if (onSubmit_) {
        onSubmit_(typed, mode);
    }
}

// The base class sees the event first. Only the remote button's label is built from the widget's
// own locale, so it is the one renewed here.
void JoinByLinkCard::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        remote_->setLabel(remoteControlLabel(locale()));
    }
}

} // namespace lirva::app::screens::share_link
