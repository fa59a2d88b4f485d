/*
 * Shows the Apple ID row and lets a tap link or unlink the account. The stored user id is the only
 * source for the row's state: it is read once at construction and again after each attempt to
 * change it, and the row is redrawn from it. Unlinking first passes through a confirmation,
 * linking does not. The work runs in coroutines that may outlast the widget, so they hold a
 * guarded pointer and check it after waiting before they touch members. A busy flag swaps the
 * action text for a spinner and turns further taps away.
 */
#include "app/screens/settings/account_section.h"

#include "app/components/kit_button.h"
#include "app/components/settings_list.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/components/streaming_account_row.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/settings_rows.h"
#include "app/screens/settings/settings_style.h"
#include "app/ui/adaptive_modal.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {
namespace {

// The trailing action text of the account row.
QLabel *accountActionLabel(ui::UiContext ui, QWidget *parent) {
    // The colour is set once here; the section that owns the label sets it again when the theme
    // changes.
    auto *label = new QLabel(parent);
    label->setFont(components::SettingsListRow::actionFont(ui.theme.theme()));
    // The brand colour as text, in its tone that reads on the card.
    settingsTextColor(label, ui.theme.theme().primaryText);
    return label;
}

// The question before the account link goes: "Cancel" (the default, also on
// Escape or a click beside it) or the destructive action.
QCoro::Task<bool> accountConfirm(QWidget *host, ui::UiContext ui, QString title, QString action) {
    ui::AdaptiveModalOptions options;
    options.background = ui.theme.colors().surface;
    options.expand = false;
    // Builds the sheet's content when the modal asks for it; the theme context and both texts are
    // captured by value, so the builder carries what it needs.
    const ui::AdaptiveModalBuilder builder = [ui, title, action](ui::AdaptiveModal &modal) {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("settings_confirm"));
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(SettingsStyle::kSheetPadding, SettingsStyle::kSheetPadding,
                                   SettingsStyle::kSheetPadding, SettingsStyle::kSheetPadding);
        column->setSpacing(SettingsStyle::kSheetGap);
        auto *heading = new QLabel(title, content);
        heading->setFont(SettingsStyle::sheetTitleFont(ui.theme.theme()));
        settingsTextColor(heading, ui.theme.colors().onSurface);
        column->addWidget(heading);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        // The buttons hold the modal through a guarded pointer, so a press that arrives after the
        // sheet has been destroyed does nothing.
        QPointer<ui::AdaptiveModal> sheet(&modal);
        auto *cancel = new components::KitButton(
            ui, l10n::CustomLocalization().cancel(), components::KitButton::Kind::outlined,
            [sheet]() {
                if (sheet) {
                    sheet->close(false);
                }
            },
            content);
        cancel->setObjectName(QStringLiteral("settings_confirm_cancel"));
        auto *yes = new components::KitButton(
            ui, action, components::KitButton::Kind::filled,
            [sheet]() {
                if (sheet) {
                    sheet->close(true);
                }
            },
            content);
        yes->setObjectName(QStringLiteral("settings_confirm_yes"));
        buttons->addWidget(cancel);
        buttons->addWidget(yes);
        column->addLayout(buttons);
        // Keyboard focus starts on the choice that changes nothing, not on the destructive one.
        cancel->setFocus();
        return content;
    };
    const QVariant answer = co_await ui::showAdaptiveModalPageAsync(host, ui, options, builder);
    // Only a valid answer that reads as true confirms; a false answer and a sheet closed without a
    // value both count as no.
    co_return answer.isValid() && answer.toBool();
}

} // namespace

AccountSection::AccountSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(deps) {
    const l10n::CustomLocalization texts;
    auto *trailing = new QWidget;
    auto *row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    busy_ =
        new components::skeletons::LoadingHeart(SettingsStyle::kBusyMark, std::nullopt, trailing);
    action_ = accountActionLabel(ui_, trailing);
    action_->setObjectName(QStringLiteral("settings_account_action"));
    row->addWidget(busy_);
    row->addWidget(action_);
    row_ = new components::SettingsListRow(ui_, {.title = QStringLiteral("Apple ID"),
                                                 .subtitle = texts.spotifyAuthStatusNotConnected(),
                                                 .glyph = components::Glyph::person,
                                                 .trailing = trailing,
                                                 .onTap = [this]() { utils::spawn(tap()); }});
    row_->setObjectName(QStringLiteral("settings_account"));
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, action_,
            [this]() { settingsTextColor(action_, ui_.theme.theme().primaryText); });
    // No id has been read yet, so the row first shows as not connected, until the load started at
    // the end of the constructor redraws it.
    render();
    std::vector<QWidget *> rows{row_};
    // The second streaming service's account, where it can be connected
    // (the build names the app's client id with that service).
    if (deps_.streamingAccount.connect) {
        rows.push_back(new components::StreamingAccountRow(ui_, deps_.streamingAccount));
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new components::SettingsListSection(
        ui_, std::move(rows), texts.settingsAccount(), settingsSectionMargins(), this));
    utils::spawn(load());
}

// Reads the user id and redraws the row. With no reader set, or when the reader throws a standard
// exception, the id ends up empty and the row shows as not connected, even if an id was known
// before.
QCoro::Task<void> AccountSection::load() {
    const QPointer<AccountSection> self(this);
    std::optional<QString> userId;
    if (deps_.accountUserId) {
        try {
            userId = co_await deps_.accountUserId();
        } catch (const std::exception &) {
            settingsPageLogger().w(QStringLiteral("Unable to parse Lirva auth token"),
                                   QString::fromLatin1(kSettingsTag));
        }
    }
    // The section may have been destroyed during the wait; the result is kept in a local until
    // this check, and members are written only after it.
    if (!self) {
        co_return;
    }
    userId_ = userId;
    render();
}

// Draws the row from the user id and the busy flag alone, so it can be called again after either
// changes.
void AccountSection::render() {
    const l10n::CustomLocalization texts;
    // An id that is present but empty counts as not connected, the same as no id at all.
    const bool connected = userId_ && !userId_->isEmpty();
    row_->setSubtitle(connected ? texts.spotifyAuthStatusConnected()
                                : texts.spotifyAuthStatusNotConnected());
    action_->setText(connected ? texts.spotifyDisconnect() : texts.loginStart());
    action_->setVisible(!working_);
    busy_->setVisible(working_);
    row_->setEnabled(!working_);
}

// Runs one link or unlink from start to end: question if connected, busy state, the call, a fresh
// read of the id, then idle again.
QCoro::Task<void> AccountSection::tap() {
    if (working_) {
        co_return;
    }
    const QPointer<AccountSection> self(this);
    // Decided once, before the question, so that the action carried out is the one the user was
    // asked about even if the id is reloaded meanwhile.
    const bool connected = userId_ && !userId_->isEmpty();
    const l10n::CustomLocalization texts;
    if (connected) {
        const bool yes =
            deps_.confirm
                ? co_await deps_.confirm(QStringLiteral("Apple ID"), texts.spotifyDisconnect())
                : co_await accountConfirm(window(), ui_, QStringLiteral("Apple ID"),
                                          texts.spotifyDisconnect());
        // The busy flag is not set until after this point, so declining can leave at once with
        // nothing to undo.
        if (!self || !yes) {
            co_return;
        }
    }
    working_ = true;
    render();
    try {
        // If the callback for the wanted direction is not set, nothing is called and the flow goes
        // straight on to the reload.
        if (connected && deps_.unlinkAccount) {
            co_await deps_.unlinkAccount();
        } else if (!connected && deps_.linkAccount) {
            co_await deps_.linkAccount();
        }
    } catch (...) {
        // The exception is taken as a pointer inside the handler, because that lets showError
        // receive it whatever its type.
        const std::exception_ptr error = std::current_exception();
        settingsPageLogger().w(QStringLiteral("Unable to update Apple ID account state"),
                               QString::fromLatin1(kSettingsTag));
        if (self && deps_.showError) {
            deps_.showError(error);
        }
    }
    if (!self) {
        co_return;
    }
    // The id is read again after failure as well as success, so the row shows what is stored and
    // not what the call was expected to do.
    co_await load();
    if (!self) {
        co_return;
    }
    // The flag stays set through the reload, so the redraw in there still shows the spinner. After
    // an unlink that leaves no id, this second redraw is the one that hides the spinner and shows
    // the login text.
    working_ = false;
    render();
}

} // namespace lirva::app::screens::settings
