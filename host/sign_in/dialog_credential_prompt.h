#pragma once

#include "host/platform/music_credential_prompt.h"
#include "host/platform/music_user_settings.h"
#include "host/sign_in/music_token_dialog.h"
#include "utils/shared_completion.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host::sign_in {

// The host's prompt for the music-service credentials: the token dialog,
// shown over the app's window. One sign-in asks the host again on every one
// of its polling cycles; they all wait for the one dialog on screen, and a
// new cycle that comes right after the user cancelled is answered with that
// cancellation instead of a second dialog.
class DialogCredentialPrompt final
    : public QObject
    , public platform::MusicCredentialPrompt {
    Q_OBJECT
public:
    // A request this soon after a cancellation repeats it (once).
    static constexpr qint64 kRepeatCancelMs = 5'000;
    // A dialog nobody answers closes itself, cancelled, after this long.
    static constexpr qint64 kUnansweredMs = 10 * 60 * 1000;

    struct Options {
        // The user's settings file the dialog writes the storefront to.
        QString settingsPath;
        // Where the dialog keeps the token.
        std::shared_ptr<platform::MusicTokenVault> vault;
        utils::Scheduler *scheduler = nullptr;
        // The window to show over; none centres the dialog on the screen.
        std::function<QWidget *()> parent;
        // Whether to show the dark look.
        std::function<bool()> dark;
        // The language of the texts ("en", "ru").
        std::function<QString()> language;
        // The storefront chosen at first.
        std::function<QString()> storefront;
    };

    explicit DialogCredentialPrompt(Options options, QObject *parent = nullptr);
    ~DialogCredentialPrompt() override;

    [[nodiscard]] QCoro::Task<Outcome> askAsync(Request request) override;

    // The dialog on screen, if any (tests answer it).
    [[nodiscard]] MusicTokenDialog *openDialog() const { return m_dialog.data(); }
    // How many dialogs were shown so far.
    [[nodiscard]] int shownCount() const { return m_shown; }

private:
    void show(Request request);
    void finish(Outcome outcome);

    Options m_options;
    QPointer<MusicTokenDialog> m_dialog;
    std::optional<utils::SharedCompletion<Outcome>> m_pending;
    std::optional<qint64> m_cancelledAt;
    quint64 m_unanswered = 0;
    int m_shown = 0;
};

// The desktop's own defaults: dark when its window colour is, its language
// and its country.
[[nodiscard]] bool desktopPrefersDark();
[[nodiscard]] QString desktopLanguage();
[[nodiscard]] QString desktopStorefront();

} // namespace lirva::host::sign_in
