#pragma once

#include "app/components/list_load_slot.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/share_link/links/share_links_bloc.h"
#include "app/share_link/share_link_state.h"
#include "app/share_link/views/share_link_views.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace lirva::app::screens::share_link {

class LinkCard;

// What the invitations section shows.
struct MyLinksTabInputs {
    // The user's invitations in list order; none until the first list came.
    std::optional<std::vector<app::share_link::ShareLinkView>> links{};
    // The overview is busy.
    bool isLoading = false;
    // The invitations need a signed-in account.
    bool accountRequired = false;
    // The text of a failed load of the list, to show with a retry.
    std::optional<QString> loadError{};
    // The current session's link.
    std::optional<QString> activeShortId{};
    // Whether an invitation may be joined now (there is no session).
    bool canJoin = true;
    // The host of share addresses.
    QString webHost{};

    friend bool operator==(const MyLinksTabInputs &, const MyLinksTabInputs &) = default;
};

// What the section's controls do; each is given by the screen. A missing
// management action shows the cards' control disabled.
struct MyLinksTabActions {
    std::function<void(const QString &shortId)> onRevoke{};
    std::function<void(const QString &shortId)> onRestore{};
    // Called only after the user confirmed the deletion.
    std::function<void(const QString &shortId)> onDelete{};
    std::function<void(const QString &shortId, const QString &name)> onRename{};
    std::function<void(const QString &shortId)> onShowPlaybackHistory{};
    std::function<void(const QString &shortId, app::share_link::ShareJoinMode mode)> onJoin{};
    std::function<void()> onDisconnect{};
    // Loads the list again after a failed load.
    std::function<void()> onRetry{};
    // Opens the rename sheet over `anchor` with the link's current name; the
    // sheet calls `save` with the new, checked name.
    std::function<void(QWidget *anchor, const QString &currentName,
                       std::function<void(const QString &name)> save)>
        openRenameSheet{};
};

// The question before an invitation is deleted: "Cancel" closes it, "Delete"
// runs the deletion and closes it.
class DeleteShareLinkDialog final : public QDialog {
    Q_OBJECT

public:
    DeleteShareLinkDialog(ui::UiContext ui, const std::optional<QString> &linkName,
                          std::function<void()> onDelete, QWidget *parent = nullptr);

    [[nodiscard]] QString message() const;

private:
    void applyTheme();

    ui::UiContext ui_;
    QLabel *title_ = nullptr;
    QLabel *message_ = nullptr;
};

// The invitations section of the share-links overview: a thin bar while the
// first list loads, the error of a failed load with a retry, the
// sign-in-needed and empty notes, or one card per invitation. It does not
// scroll by itself: the overview's list does. The section decides which
// actions each card gets.
class MyLinksTab final : public QWidget {
    Q_OBJECT

public:
    MyLinksTab(ui::UiContext ui, MyLinksTabActions actions, QWidget *parent = nullptr);

    // Shows `inputs`; the cards are made anew when they change (the same
    // inputs again keep the cards, their focus and hover).
    void render(const MyLinksTabInputs &inputs);
    [[nodiscard]] std::vector<LinkCard *> cards() const;

private:
    QWidget *makeContent(const MyLinksTabInputs &inputs);
    QWidget *makeList(const MyLinksTabInputs &inputs);
    void confirmDelete(const app::share_link::ShareLinkView &link);
    void showRenameSheet(const app::share_link::ShareLinkView &link);

    ui::UiContext ui_;
    MyLinksTabActions actions_;
    // A failed load stays shown until a list comes or the user retries.
    components::ListLoadSlotOf<MyLinksTabInputs> load_;
};

// The section's inputs from the bloc's state and its invitations: the
// links-load failure is the state's error when it starts with
// `linksLoadErrorPrefix`.
[[nodiscard]] MyLinksTabInputs myLinksTabInputs(const app::share_link::ShareLinkState &state,
                                                const app::share_link::ShareLinksState &links,
                                                const QString &linksLoadErrorPrefix,
                                                const QString &webHost);

} // namespace lirva::app::screens::share_link
