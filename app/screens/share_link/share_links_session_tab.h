#pragma once

#include "app/components/glyph.h"
#include "app/screens/share_link/share_link_name_sheets.h"
#include "app/share_link/share_link_state.h"
#include "app/share_link/views/share_link_views.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace lirva::app::components {
class AppleInteractiveSurface;
class InputBase;
class LirvaIcon;
} // namespace lirva::app::components

namespace lirva::app::screens::share_link {

class ShareSoftButton;

// "This is not an invitation link or code." in `locale`'s language: what a
// text without a short id is told (the overview's field reads what was
// pasted with base::deep_link::pastedShareLinkShortId, as the share sheet
// does).
[[nodiscard]] QString shareLinksNoShortIdMessage(const QLocale &locale);

// The title row of a section of the share-links overview: a tinted tile
// with the section's glyph (the tertiary accent while the section is
// active), the title in a heavy weight, the subtitle muted in at most two
// lines, a dot while active, and an optional trailing control.
class ShareOverviewSectionHeader final : public QWidget {
    Q_OBJECT

public:
    explicit ShareOverviewSectionHeader(ui::UiContext ui, QWidget *parent = nullptr);

    void setContent(components::Glyph glyph, const QString &title, const QString &subtitle,
                    bool active);
    // Takes `trailing` (none: no control); the previous one goes.
    void setTrailing(QWidget *trailing);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] bool isActive() const { return active_; }
    [[nodiscard]] components::Glyph glyph() const { return glyph_; }
    [[nodiscard]] QWidget *trailing() const { return trailing_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();

    ui::UiContext ui_;
    components::Glyph glyph_ = components::Glyph::link;
    bool active_ = false;
    bool shown_ = false;
    QWidget *tile_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
    components::AppleInteractiveSurface *dot_ = nullptr;
    QWidget *trailing_ = nullptr;
};

// What the share-links screen and its session section both know of the
// session: its link, this computer's role and mode, the statuses, and the
// sign-in an account needs.
struct ShareSessionFacts {
    // The link of the current session; none without a session.
    std::optional<app::share_link::ShareLinkView> sessionLink{};
    std::optional<app::share_link::ShareRole> role{};
    app::playback::ControllerMode controllerMode = app::playback::ControllerMode::listenLoose;
    app::playback::ShareConnectionStatus connectionStatus =
        app::playback::ShareConnectionStatus::disconnected;
    app::shared_playback::SharedPlaybackUiStatus playbackStatus =
        app::shared_playback::SharedPlaybackUiStatus::idle;
    // The bloc is busy, or the invitations are on their way.
    bool isLoading = false;
    // The invitations have loaded, or are known to need an account.
    bool linksResolved = false;
    bool accountRequired = false;
    bool isSigningIn = false;
    std::optional<QString> signInError{};
    // Whether a running sign-in can be given up.
    bool canCancelSignIn = false;

    friend bool operator==(const ShareSessionFacts &, const ShareSessionFacts &) = default;
};

// What the session section shows.
struct ShareSessionTabInputs : ShareSessionFacts {
    // Whether joining and creating are offered at all (never in a session;
    // creating not while an account is needed either).
    bool canJoin = true;
    bool canCreate = true;

    friend bool operator==(const ShareSessionTabInputs &, const ShareSessionTabInputs &) = default;
};

// What the section's controls do; a missing one shows its control
// disabled.
struct ShareSessionTabActions {
    std::function<void()> onDisconnect{};
    std::function<void()> onForceSync{};
    std::function<void(const QString &shortId, app::share_link::ShareJoinMode mode)> onJoin{};
    // What the create sheet hands its name and mode to.
    CreateLinkAction onCreateLink{};
    // Opens the create sheet over `anchor`.
    std::function<void(QWidget *anchor, CreateLinkAction onCreate)> openCreateSheet{};
    std::function<void()> onSignIn{};
    std::function<void()> onCancelSignIn{};
    std::function<void(app::playback::ControllerMode)> onChangeMode{};
    std::function<void(const QString &shortId)> onShowPlaybackHistory{};
    // A message for the user at the bottom of the window.
    std::function<void(const QString &text)> showMessage{};
};

// The session section of the share-links overview. Without a session: the
// start card, with a field for an invitation link or code, "Listen" and
// "Remote", and, once the invitations are known, a sign-in card or the
// card that creates an invitation. In a session: the session card with its
// status, role and mode, the playback history, the controller's mode
// section, Sync and Disconnect. The field's text survives new inputs; it
// is cleared by each join attempt and by its clear button.
class ShareLinksSessionTab final : public QWidget {
    Q_OBJECT

public:
    ShareLinksSessionTab(ui::UiContext ui, ShareSessionTabActions actions,
                         QWidget *parent = nullptr);

    void render(const ShareSessionTabInputs &inputs);

    // Joins with what the field holds: nothing for blank text; a link
    // without a short id is refused with a message and keeps its text.
    void joinSession(app::share_link::ShareJoinMode mode);
    // Opens the create sheet, when creating is offered and nothing is busy.
    void createInvitation();

    [[nodiscard]] QLineEdit *linkField() const;
    [[nodiscard]] components::InputBase *linkInput() const { return input_; }

private:
    void setupStartCard();
    void setupSessionPage();
    void refreshJoinButtons();
    void rebuildStartFooter();
    void rebuildSessionCard();
    void applyTheme();

    ui::UiContext ui_;
    ShareSessionTabActions actions_;
    ShareSessionTabInputs inputs_;
    bool rendered_ = false;
    QVBoxLayout *column_ = nullptr;
    components::AppleInteractiveSurface *startCard_ = nullptr;
    QLabel *startTitle_ = nullptr;
    QLabel *startSubtitle_ = nullptr;
    components::InputBase *input_ = nullptr;
    components::LirvaIcon *linkIcon_ = nullptr;
    ShareSoftButton *listen_ = nullptr;
    ShareSoftButton *remote_ = nullptr;
    QVBoxLayout *footerColumn_ = nullptr;
    QWidget *footer_ = nullptr;
    QWidget *sessionPage_ = nullptr;
    QVBoxLayout *sessionColumn_ = nullptr;
    QWidget *sessionContent_ = nullptr;
};

} // namespace lirva::app::screens::share_link
