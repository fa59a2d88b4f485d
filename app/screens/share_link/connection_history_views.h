#pragma once

#include "app/components/list_load_slot.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/share_link/links/share_links_bloc.h"
#include "app/share_link/share_link_state.h"
#include "app/share_link/views/history_views.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLocale;
class QVBoxLayout;

namespace lirva::app::components {
class AppleInteractiveSurface;
class LirvaIcon;
} // namespace lirva::app::components

namespace lirva::app::screens::share_link {

class ShareSoftButton;

// Joins the invitation `shortId` again in `mode`.
using ShareHistoryReconnect =
    std::function<void(const QString &shortId, app::share_link::ShareJoinMode mode)>;

// The texts of a past connection, in `locale`'s language.
[[nodiscard]] QString shareHistoryRemoteLabel(const QLocale &locale);
[[nodiscard]] QString shareHistoryActivityLabel(const QLocale &locale,
                                                const app::share_link::ConnectionHistoryView &item);
[[nodiscard]] QString
shareHistoryModeDescription(const QLocale &locale,
                            const app::share_link::ConnectionHistoryView &item);
[[nodiscard]] QString shareHistoryRoleLabel(const std::optional<app::share_link::ShareRole> &role);
[[nodiscard]] QString shareHistoryInviteLabel(const app::share_link::ConnectionHistoryView &item);
// The connection's own role when it has one, else the item's.
[[nodiscard]] std::optional<app::share_link::ShareRole>
shareHistoryEffectiveRole(const app::share_link::ConnectionHistoryView &item);
// "dd.MM.yyyy HH:mm" as the backend wrote it, no conversion to this
// computer's zone; empty without a time.
[[nodiscard]] QString shareHistoryConnectedAt(const app::share_link::ConnectionHistoryView &item);

// One past connection: which invitation, whether it is active, what it
// offers and this user's role, when it was made, and "Listen" (and
// "Remote" where the invitation allows it) to join it again. The view key
// of its reconnect buttons ends with the short id.
class HistoryCard final : public QWidget {
    Q_OBJECT

public:
    HistoryCard(ui::UiContext ui, const app::share_link::ConnectionHistoryView &item,
                bool blockedByActiveSession, std::function<void()> onListen,
                std::function<void()> onRemote, QWidget *parent = nullptr);

    // The text of the box shown instead of the buttons; empty with buttons.
    [[nodiscard]] QString unavailableText() const;
    [[nodiscard]] bool isReconnectable() const { return reconnectable_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void setupHead(QWidget *content, const app::share_link::ConnectionHistoryView &item);
    void setupPills(QWidget *content, const app::share_link::ConnectionHistoryView &item);
    void setupActions(QWidget *content, const app::share_link::ConnectionHistoryView &item,
                      bool blockedByActiveSession, std::function<void()> onListen,
                      std::function<void()> onRemote);
    void applyTheme();

    ui::UiContext ui_;
    bool reconnectable_ = false;
    components::AppleInteractiveSurface *card_ = nullptr;
    components::AppleInteractiveSurface *badge_ = nullptr;
    components::LirvaIcon *badgeIcon_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *description_ = nullptr;
    QLabel *connectedAt_ = nullptr;
    QLabel *shortId_ = nullptr;
    std::vector<components::LirvaIcon *> metaIcons_;
    components::AppleInteractiveSurface *unavailableBox_ = nullptr;
    QLabel *unavailable_ = nullptr;
};

// What the history list shows.
struct HistoryTabInputs {
    // The past connections in the order given; none until the first load.
    std::optional<std::vector<app::share_link::ConnectionHistoryView>> items{};
    // Inside the overview (its list scrolls) rather than in a sheet.
    bool embedded = true;
    // This user has an active invitation or session.
    bool hasActiveSession = false;
    // The text of a failed load of the history, to show with a retry.
    std::optional<QString> loadError{};
    // Whether a past connection may be joined now; without it no card
    // offers to reconnect.
    bool canReconnect = true;

    friend bool operator==(const HistoryTabInputs &, const HistoryTabInputs &) = default;
};

struct HistoryTabActions {
    // None: no card offers to reconnect.
    ShareHistoryReconnect reconnect{};
    // Loads the history again after a failed load.
    std::function<void()> onRetry{};
};

// The user's past connections: a bar while the first load runs, its error
// with a retry, the empty note, or one card per connection. Embedded, it
// lays the cards out in a plain column; in the sheet, in a scrolling list.
class HistoryTab final : public QWidget {
    Q_OBJECT

public:
    HistoryTab(ui::UiContext ui, HistoryTabActions actions, QWidget *parent = nullptr);

    // Shows `inputs`; the same inputs again keep the cards.
    void render(const HistoryTabInputs &inputs);
    [[nodiscard]] std::vector<HistoryCard *> cards() const;

private:
    QWidget *makeContent(const HistoryTabInputs &inputs);
    QWidget *makeEmpty(const HistoryTabInputs &inputs);
    QWidget *makeList(const HistoryTabInputs &inputs);

    ui::UiContext ui_;
    HistoryTabActions actions_;
    components::ListLoadSlotOf<HistoryTabInputs> load_;
};

// The history list's inputs from the bloc's state and the user's past
// connections: the load failure is the state's error when it starts with
// `historyLoadErrorPrefix`.
[[nodiscard]] HistoryTabInputs historyTabInputs(const app::share_link::ShareLinkState &state,
                                                const app::share_link::ShareLinksState &links,
                                                const QString &historyLoadErrorPrefix,
                                                bool embedded);

// Opens the history in a sheet over `context`'s window (85 % of its height)
// and returns at once. A reconnect closes the sheet first and then joins;
// without a reconnect action no card offers one.
void showShareConnectionHistory(QWidget *context, ui::UiContext ui, bool hasActiveSession,
                                std::vector<app::share_link::ConnectionHistoryView> items,
                                ShareHistoryReconnect reconnect);

} // namespace lirva::app::screens::share_link
