#pragma once

#include "host/platform/music_credential_prompt.h"
#include "host/platform/music_token_vault.h"
#include "host/platform/music_user_settings.h"
#include "host/sign_in/token_dialog_texts.h"

#include <QtWidgets/QDialog>

#include <qcoro/qcorotask.h>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lirva::host::sign_in {

// What the dialog is shown with.
struct MusicTokenDialogOptions {
    TokenDialogTexts texts;
    bool dark = false;
    // The service refused the token kept: the dialog says so.
    bool renewal = false;
    // The storefront chosen at first (a two-letter code; the desktop's
    // country by default).
    QString storefront;
    // Whether a token given now outlives the program (the desktop has a
    // secret store); the dialog says so when not.
    bool remembers = true;
};

// The host's own sign-in with the music service: the user pastes the user
// token the service issued them and picks the storefront of their account.
// Connect keeps the token in the token vault (the desktop's secret store,
// or memory for this run where there is none) and the storefront in the
// user's settings file, and ends granted; "Don't Allow" ends denied;
// closing it any other way ends cancelled. The token is never shown in the
// clear unless the user asks, never written to a file and never logged.
class MusicTokenDialog final : public QDialog {
    Q_OBJECT
public:
    MusicTokenDialog(MusicTokenDialogOptions options, platform::MusicUserSettingsFile settings,
                     std::shared_ptr<platform::MusicTokenVault> vault, QWidget *parent = nullptr);
    ~MusicTokenDialog() override;

    [[nodiscard]] platform::MusicCredentialPrompt::Outcome outcome() const { return m_outcome; }

    // Connect, as the button does: the token is checked and kept, the
    // storefront written; false (with the reason shown) when that failed.
    // The secret store may take its time (a keyring asking to be unlocked):
    // the token goes to it off the window's thread while the dialog waits
    // with its controls off, and closing it is refused until the store has
    // answered.
    QCoro::Task<bool> connectAccountAsync();
    void deny();
    void reject() override;

    // The storefront codes offered, in the order shown.
    [[nodiscard]] QStringList storefrontCodes() const;

private:
    void setupHeader(QLayout *column);
    // Where a token comes from, with a link to the README that says it.
    void setupHelp(QLayout *column);
    void setupToken(QLayout *column);
    void setupStorefront(QLayout *column);
    void setupButtons(QLayout *column);
    void applyTheme();
    void showError(const QString &text);
    void updateConnectEnabled();
    void setWaiting(bool waiting);
    // Runs on a worker thread: false when the store refused the token.
    static bool keepToken(const std::shared_ptr<platform::MusicTokenVault> &vault,
                          const QString &token);

    MusicTokenDialogOptions m_options;
    platform::MusicUserSettingsFile m_settings;
    std::shared_ptr<platform::MusicTokenVault> m_vault;
    platform::MusicCredentialPrompt::Outcome m_outcome =
        platform::MusicCredentialPrompt::Outcome::cancelled;
    QLineEdit *m_token = nullptr;
    QCheckBox *m_showToken = nullptr;
    QComboBox *m_storefront = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_connect = nullptr;
    QPushButton *m_deny = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_waiting = false;
};

// The two-letter storefront codes of the countries the desktop knows, each
// with its name, sorted by name.
struct StorefrontChoice {
    QString code;
    QString name;
};
[[nodiscard]] std::vector<StorefrontChoice> storefrontChoices();

} // namespace lirva::host::sign_in
