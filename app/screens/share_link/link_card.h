#pragma once

#include "app/share_link/views/share_link_views.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace lirva::app::components {
class AppleInteractiveSurface;
class LirvaIcon;
} // namespace lirva::app::components

namespace lirva::app::screens::share_link {

class ShareElidedLabel;

// What a link card's controls do. A missing management action shows its
// control disabled; a missing make-active or disconnect action hides its
// button. Playback history is always offered.
struct LinkCardActions {
    std::function<void()> onRevoke{};
    std::function<void()> onRestore{};
    std::function<void()> onDelete{};
    std::function<void()> onRename{};
    std::function<void()> onShowPlaybackHistory{};
    std::function<void()> onMakeActive{};
    std::function<void()> onDisconnect{};
};

// One of the user's invitations in the overview: its mode, name, creation
// date and state (active, disabled), its share address with copy and share,
// and the actions the tab grants it. Immutable: the tab makes a new card
// for each new list.
class LinkCard final : public QWidget {
    Q_OBJECT

public:
    // `webHost` is the host of share addresses; `isActive` says that the
    // link is the current session's.
    LinkCard(ui::UiContext ui, const app::share_link::ShareLinkView &link, const QString &webHost,
             bool isActive, LinkCardActions actions, QWidget *parent = nullptr);

    [[nodiscard]] QString address() const { return address_; }
    [[nodiscard]] bool isActive() const { return active_; }
    [[nodiscard]] bool isRevoked() const { return revoked_; }
    // Whether the actions below the address are stacked (narrow card).
    [[nodiscard]] bool isCompact() const;

    // The date under the name: "dd.MM.yyyy" as the backend wrote it, no
    // conversion to this computer's zone; empty without a date.
    [[nodiscard]] static QString createdText(const app::share_link::ShareLinkView &link);

protected:
    void changeEvent(QEvent *event) override;

private:
    class ActionsRow;

    void setupHeader(QWidget *content, const app::share_link::ShareLinkView &link);
    void setupAddress(QWidget *content, const QString &shortId);
    QWidget *makeIconActions(QWidget *parent, bool compact);
    QWidget *makePrimary(QWidget *parent);
    void applyTheme();

    ui::UiContext ui_;
    LinkCardActions actions_;
    QString address_;
    bool active_ = false;
    bool revoked_ = false;
    components::AppleInteractiveSurface *card_ = nullptr;
    components::AppleInteractiveSurface *header_ = nullptr;
    components::AppleInteractiveSurface *modeTile_ = nullptr;
    components::LirvaIcon *modeIcon_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *subtitle_ = nullptr;
    components::AppleInteractiveSurface *badgeBox_ = nullptr;
    QLabel *badge_ = nullptr;
    QLabel *addressLabel_ = nullptr;
    ActionsRow *actionsRow_ = nullptr;
};

} // namespace lirva::app::screens::share_link
