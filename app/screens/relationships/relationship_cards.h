#pragma once

#include "app/share_link/relationships/relationships_screen_model.h"
#include "app/share_link/relationships/relationships_section.h"
#include "app/ui/ui_context.h"

#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;

namespace lirva::app::components {
class ModernStatePanel;
}

namespace lirva::app::screens::relationships {

using app::share_link::relationships::FriendLibraryView;
using app::share_link::relationships::RelationshipsSection;

// The head of a section: its badge, title and explanation, and either a
// refresh button beside the title or, when the section has items, the row
// of refresh, "Enter code" and invite actions (beside the title from 680
// pixels on, under it below that).
class RelationshipsIntro final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onInvite{};
        std::function<void()> onEnterCode{};
        std::function<void()> onRefresh{};
    };
    RelationshipsIntro(ui::UiContext ui, RelationshipsSection section, bool showActions,
                       Actions actions, QWidget *parent = nullptr);

    // Whether the actions stand on the title's row.
    [[nodiscard]] bool actionsBesideTitle() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    QBoxLayout *box_ = nullptr;
    QWidget *actions_ = nullptr;
};

// The account-required panel ("relationships_account_required") with its
// Sign in with Apple button, busy while signing in, and the sign-in error.
[[nodiscard]] components::ModernStatePanel *
relationshipsSignInState(ui::UiContext ui, RelationshipsSection section, bool signingIn,
                         std::function<void()> onSignIn, const std::optional<QString> &error,
                         QWidget *parent);

// The empty panel of a section ("relationships_<section>_empty") with its
// own invite and enter-code buttons.
[[nodiscard]] components::ModernStatePanel *
emptyRelationships(ui::UiContext ui, RelationshipsSection section, std::function<void()> onInvite,
                   std::function<void()> onEnterCode, QWidget *parent);

// A family member: their name, a menu to change them to a friend or remove
// them, and their playback devices, each with "Control" (busy while this
// computer connects to it) or "Controlling" for the one it controls.
class FamilyCard final : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        app::share_link::RelationshipView relationship{};
        std::vector<app::share_link::FamilyDeviceView> devices{};
        QSet<QString> busyIds{};
        std::optional<QString> activeFamilyRelationshipId{};
        std::optional<QString> activeFamilyDeviceId{};
    };
    struct Actions {
        std::function<void(const QString &deviceId)> onConnect{};
        std::function<void()> onDowngrade{};
        std::function<void()> onRemove{};
    };
    FamilyCard(ui::UiContext ui, const Inputs &inputs, Actions actions, QWidget *parent = nullptr);

    // The entries of the card's menu, as the menu offers them.
    void chooseMenuEntry(const QString &value);

private:
    Actions actions_;
};

// A friend (or a family member on the friends section): the name, what is
// shared, a remove button (a spinner while busy), and, once expanded, the
// friend's playlists and recent likes.
class FriendCard final : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        app::share_link::RelationshipView relationship{};
        std::optional<FriendLibraryView> library{};
        bool busy = false;
        bool expanded = false;
    };
    struct Actions {
        // Expanded (true) or collapsed (false) by the user.
        std::function<void(bool expanded)> onToggle{};
        std::function<void()> onRemove{};
    };
    FriendCard(ui::UiContext ui, const Inputs &inputs, Actions actions, QWidget *parent = nullptr);

    [[nodiscard]] bool isExpanded() const { return expanded_; }
    void toggle();

private:
    Actions actions_;
    bool expanded_ = false;
};

// An invitation this user created: its kind, status (and who accepted it),
// and "Revoke" while it is still active.
class InviteCard final : public QWidget {
    Q_OBJECT

public:
    InviteCard(ui::UiContext ui, const app::share_link::RelationshipInviteView &invite, bool busy,
               std::function<void()> onRevoke, QWidget *parent = nullptr);
};

} // namespace lirva::app::screens::relationships
