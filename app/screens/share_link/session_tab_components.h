#pragma once

#include "app/components/glyph.h"
#include "app/share_link/views/share_link_views.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QLocale;

namespace lirva::app::playback {
enum class ControllerMode;
}
namespace lirva::app::components {
class AppleInteractiveSurface;
class LirvaSegmentedControl;
class LirvaIcon;
} // namespace lirva::app::components

namespace lirva::app::screens::share_link {

class ShareSoftButton;

// The "This device" card of a controller: play the session here ("Play")
// or only steer it ("Remote"). Made with its values; the tab makes a new
// one when they change.
class ControllerModeSection final : public QWidget {
    Q_OBJECT

public:
    ControllerModeSection(ui::UiContext ui, std::optional<app::playback::ControllerMode> mode,
                          bool enabled,
                          std::function<void(app::playback::ControllerMode)> onChanged,
                          QWidget *parent = nullptr);

    [[nodiscard]] static QString deviceModeTitle(const QLocale &locale);
    [[nodiscard]] static QString
    deviceModeDescription(const QLocale &locale, std::optional<app::playback::ControllerMode> mode);
    [[nodiscard]] static QString playHereLabel(const QLocale &locale);

    [[nodiscard]] components::LirvaSegmentedControl *control() const { return control_; }

private:
    void applyTheme();

    ui::UiContext ui_;
    components::AppleInteractiveSurface *card_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *description_ = nullptr;
    components::LirvaSegmentedControl *control_ = nullptr;
};

// A card of a text block (badge, title, subtitle) and one button, side by
// side from 520 wide, stacked (the button full width) below that; an
// optional notice under both.
class SharePromoCard : public QWidget {
    Q_OBJECT

public:
    [[nodiscard]] bool isSideBySide() const;

protected:
    SharePromoCard(ui::UiContext ui, components::Glyph badge, const QString &title,
                   const QString &subtitle, QWidget *parent);
    void setButton(QWidget *button);
    void addNotice(QWidget *notice);
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);
    void applyTheme();

    ui::UiContext ui_;
    components::AppleInteractiveSurface *card_ = nullptr;
    QBoxLayout *main_ = nullptr;
    QBoxLayout *column_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
    QWidget *button_ = nullptr;
};

// Shown instead of the create card while invitations need an account: it
// offers "Sign in with Apple", a busy "Signing in…" while that runs (with
// "Cancel" under it when the sign-in can be given up: the browser flow may
// wait minutes for an answer), and the sign-in's error under it.
class ShareInvitationsSignInCard final : public SharePromoCard {
    Q_OBJECT

public:
    ShareInvitationsSignInCard(ui::UiContext ui, bool signingIn, std::optional<QString> error,
                               std::function<void()> onSignIn, QWidget *parent = nullptr,
                               std::function<void()> onCancel = {});

    [[nodiscard]] ShareSoftButton *button() const { return button_; }
    // None unless signing in with a way to give up.
    [[nodiscard]] ShareSoftButton *cancelButton() const { return cancel_; }

private:
    ShareSoftButton *button_ = nullptr;
    ShareSoftButton *cancel_ = nullptr;
};

// The card that creates a new invitation.
class CreateInvitationCard final : public SharePromoCard {
    Q_OBJECT

public:
    CreateInvitationCard(ui::UiContext ui, std::function<void()> onCreate,
                         QWidget *parent = nullptr);

    [[nodiscard]] ShareSoftButton *button() const { return button_; }

private:
    ShareSoftButton *button_ = nullptr;
};

// One labelled value of the active session: the glyph in the accent, the
// label small and muted above the value.
class SessionInfoTile final : public QWidget {
    Q_OBJECT

public:
    SessionInfoTile(ui::UiContext ui, components::Glyph glyph, const QString &label,
                    const QString &value, QWidget *parent = nullptr);

    [[nodiscard]] QString value() const;

private:
    void applyTheme();

    ui::UiContext ui_;
    components::LirvaIcon *icon_ = nullptr;
    QLabel *label_ = nullptr;
    QLabel *value_ = nullptr;
};

// The role and mode tiles of a session: their glyphs and texts.
struct SessionInfoText {
    components::Glyph glyph;
    QString label;
    QString value;
};
[[nodiscard]] SessionInfoText
sessionRoleInfo(const std::optional<app::share_link::ShareRole> &role);
[[nodiscard]] SessionInfoText
sessionModeInfo(const std::optional<app::share_link::ShareLinkMode> &mode);

} // namespace lirva::app::screens::share_link
