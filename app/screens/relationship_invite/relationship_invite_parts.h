#pragma once

#include "app/components/glyph.h"
#include "app/share_link/views/relationship_views.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace lirva::app::components {
class LinkActionButton;
}

namespace lirva::app::screens::relationship_invite {

// A filled button of the screen: its glyph and label (the glyph turns into a
// busy mark while busy), as wide as its label needs, disabled without an
// action.
[[nodiscard]] components::LinkActionButton *inviteActionButton(ui::UiContext ui,
                                                               const QString &label,
                                                               components::Glyph glyph,
                                                               QWidget *parent);

// The panel's glyph, title and message for where the screen is.
struct InvitePanelLook {
    components::Glyph glyph;
    QString title;
    // Empty once the invitation is accepted.
    QString message;
};

[[nodiscard]] InvitePanelLook
invitePanelLook(bool accepted,
                const std::optional<app::share_link::RelationshipInvitePreviewView> &preview,
                bool russian);

// Whether the preview is of a family invitation (false without one).
[[nodiscard]] bool
inviteIsFamily(const std::optional<app::share_link::RelationshipInvitePreviewView> &preview);

// The preview's headline: who invites to what.
[[nodiscard]] QString inviteHeadline(const app::share_link::RelationshipInvitePreviewView &preview,
                                     bool russian);

struct InvitePreviewActions {
    // The acceptance is running: the button shows a busy mark and is disabled.
    bool accepting = false;
    std::function<void()> accept;
};

// The column the state view centres: as high as its content needs at the
// width it is given. (A centred child of a box layout is otherwise sized for
// the box's whole width, and wrapped lines lose their room.)
class InviteColumnHost final : public QWidget {
    Q_OBJECT

public:
    explicit InviteColumnHost(QWidget *parent = nullptr) : QWidget(parent) {}

    [[nodiscard]] bool hasHeightForWidth() const override { return false; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    [[nodiscard]] int neededHeight() const;

    int lastNeeded_ = -1;
};

// The box that shows a previewed invitation: the headline, what it grants,
// and the accept button, or why it cannot be accepted any more.
class InvitePreviewBox final : public QWidget {
    Q_OBJECT

public:
    InvitePreviewBox(ui::UiContext ui,
                     const app::share_link::RelationshipInvitePreviewView &preview, bool russian,
                     InvitePreviewActions actions, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
};

} // namespace lirva::app::screens::relationship_invite
