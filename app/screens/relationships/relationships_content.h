#pragma once

#include "app/share_link/relationships/relationships_screen_model.h"
#include "app/share_link/relationships/relationships_section.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace lirva::app::ui {
class CustomRefresher;
}

namespace lirva::app::screens::relationships {

using app::share_link::relationships::FriendLibraryView;
using app::share_link::relationships::RelationshipsSection;

// Everything one section shows.
struct RelationshipsContentInputs {
    RelationshipsSection section = RelationshipsSection::family;
    std::vector<app::share_link::RelationshipView> relationships{};
    std::vector<app::share_link::RelationshipInviteView> invites{};
    std::map<QString, std::vector<app::share_link::FamilyDeviceView>> familyDevices{};
    std::map<QString, FriendLibraryView> libraries{};
    QSet<QString> busyIds{};
    bool loading = true;
    bool accountRequired = false;
    bool signingIn = false;
    std::optional<QString> error{};
    std::optional<QString> activeFamilyRelationshipId{};
    std::optional<QString> activeFamilyDeviceId{};
    friend bool operator==(const RelationshipsContentInputs &,
                           const RelationshipsContentInputs &) = default;
};

// What the section's controls do; the ids are the records' trimmed ids.
struct RelationshipsContentActions {
    std::function<void()> onRefresh{};
    std::function<void()> onInvite{};
    std::function<void()> onEnterCode{};
    std::function<void()> onSignIn{};
    std::function<void(const QString &relationshipId)> onLoadLibrary{};
    std::function<void(const QString &relationshipId, const QString &deviceId)> onConnectDevice{};
    std::function<void(const QString &relationshipId)> onRemove{};
    std::function<void(const QString &relationshipId)> onDowngrade{};
    std::function<void(const QString &inviteId)> onRevokeInvite{};
};

// The scrolling page of one relationships section
// ("relationships_<section>_list", pulled or F5 to refresh): the intro, on
// the family section the shared session panel when there is one, then the
// progress indicator, the sign-in panel, the empty panel or the cards,
// a thin bar while a reload runs over shown cards, and the error notice
// ("relationships_error"). It keeps nothing of its own but which friend
// cards are open.
class RelationshipsContent final : public QWidget {
    Q_OBJECT

public:
    RelationshipsContent(ui::UiContext ui, RelationshipsContentActions actions,
                         QWidget *parent = nullptr);
    ~RelationshipsContent() override;

    // Nothing is made again when `inputs` equal what is shown: a refresh
    // that found nothing new leaves open menus and focus alone.
    void render(const RelationshipsContentInputs &inputs);
    // The session panel shown on the family section; the content takes it
    // (nothing: none, the one shown before is deleted).
    void setSessionPanel(QWidget *panel);
    [[nodiscard]] QWidget *sessionPanel() const { return panel_; }
    [[nodiscard]] const RelationshipsContentInputs &inputs() const { return inputs_; }

private:
    void rebuild();
    [[nodiscard]] std::vector<QWidget *> makeCards(QWidget *parent);

    ui::UiContext ui_;
    RelationshipsContentActions actions_;
    RelationshipsContentInputs inputs_;
    QSet<QString> expanded_;
    QScrollArea *scroll_ = nullptr;
    ui::CustomRefresher *refresher_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QPointer<QWidget> panel_;
    std::vector<QPointer<QWidget>> shown_;
    bool rendered_ = false;
};

} // namespace lirva::app::screens::relationships
