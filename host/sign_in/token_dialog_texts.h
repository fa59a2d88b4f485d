#pragma once

#include <QtCore/QString>

namespace lirva::host::sign_in {

// The words of the host's music-service dialog. The host has no message
// catalogue of its own: its few texts come in the languages the app's own
// catalogue has the most users in, English for every other.
struct TokenDialogTexts {
    QString windowTitle;
    QString title;
    QString body;
    // Shown when the service refused the token the app had.
    QString renewal;
    QString tokenLabel;
    QString tokenPlaceholder;
    QString showToken;
    QString storefrontLabel;
    QString invalidToken;
    QString saveFailed;
    QString deny;
    QString cancel;
    QString connect;
    // Ends the body where the desktop's secret store keeps the token.
    QString remembered;
    // Shown when the desktop has no secret store to keep the token in.
    QString notRemembered;
    // The secret store refused the token.
    QString keepFailed;
    // Where a token comes from: "%1" is the README section that explains
    // it, a link where the README is on this computer.
    QString tokenHelp;

    // "ru..." gives the Russian texts; anything else English.
    [[nodiscard]] static TokenDialogTexts forLanguage(const QString &languageCode);
};

} // namespace lirva::host::sign_in
