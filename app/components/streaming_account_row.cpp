/*
 * Shows whether the streaming account is connected and starts the connection on a tap. The
 * account's state is not stored here: refresh() asks deps_ for it and sets the subtitle, the
 * action label and the enabled state together. It runs at the end of construction, on the watch
 * callback, when the row is shown and after a connection attempt, so these paths cannot disagree.
 * The tap runs connectAccount() as a coroutine that may outlive the widget.
 */
#include "app/components/streaming_account_row.h"

#include "app/components/settings_list.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/navigation_accents.h"
#include "utils/color_extensions.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components {
namespace {

QColor streamingAccountAccent() {
    return utils::MapStringToColor::toRColor(
        QString::fromLatin1(ui::theme::kit::navigationAccents.spotifyText));
}

// Starts from the label's own palette so that just the text colour changes. It has to run again on
// a theme change, as both the font and the card colour come from the theme.
void streamingAccountActionTheme(QLabel *label, const ui::theme::CustomTheme &theme) {
    label->setFont(SettingsListRow::actionFont(theme.theme()));
    QPalette palette = label->palette();
    // The service's green as text, in its tone that reads on the card.
    palette.setColor(
        QPalette::WindowText,
        ui::theme::AppTheme::accentOn(streamingAccountAccent(), theme.theme().groupedCard, true));
    label->setPalette(palette);
}

} // namespace

StreamingAccountRow::StreamingAccountRow(ui::UiContext ui, StreamingAccountDeps deps,
                                         QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("spotify_account_row"));
    const l10n::CustomLocalization texts;
    action_ = new QLabel(texts.loginStart());
    action_->setObjectName(QStringLiteral("spotify_account_action"));
    action_->setWordWrap(false);
    streamingAccountActionTheme(action_, ui_.theme);
    row_ = new SettingsListRow(ui_,
                               {.title = QStringLiteral("Spotify"),
                                .subtitle = texts.spotifyAuthStatusNotConnected(),
                                .glyph = Glyph::person,
                                .tint = streamingAccountAccent(),
                                .trailing = action_,
                                .onTap = [this]() { utils::spawn(connectAccount()); }},
                               this);
    row_->setObjectName(QStringLiteral("spotify_account"));
    auto *layout = ui::marginlessColumn(this);
    layout->addWidget(row_);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, action_,
            [this]() { streamingAccountActionTheme(action_, ui_.theme); });
    // Set up after row_ and action_ exist, because the callback's refresh() uses both.
    if (deps_.watch) {
        deps_.watch(this, [this]() { refresh(); });
    }
    refresh();
}

StreamingAccountRow::~StreamingAccountRow() = default;

void StreamingAccountRow::refresh() {
    const l10n::CustomLocalization texts;
    // Without a way to ask, the account counts as not connected.
    const bool connected = deps_.connected && deps_.connected();
    row_->setSubtitle(connected ? texts.spotifyAuthStatusConnected()
                                : texts.spotifyAuthStatusNotConnected());
    action_->setVisible(!connected);
    // A connected row is disabled and takes no more taps; connectAccount() checks the state once
    // more by itself.
    row_->setEnabled(!connected);
}

void StreamingAccountRow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Back from the browser: the callback may have connected the account.
    refresh();
}

QCoro::Task<void> StreamingAccountRow::connectAccount() {
    // Nothing to start once the account is connected.
    if (!deps_.connect || (deps_.connected && deps_.connected())) {
        co_return;
    }
    // Taken before the coroutine suspends: the page may close while the browser is open, and then
    // no member may be touched afterwards. The result of connect is dropped because refresh()
    // reads the actual state.
    const QPointer<StreamingAccountRow> self(this);
    (void)co_await deps_.connect();
    if (!self) {
        co_return;
    }
    refresh();
}

} // namespace lirva::app::components
