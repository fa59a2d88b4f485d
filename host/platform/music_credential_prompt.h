#pragma once

#include <qcoro/qcorotask.h>

namespace lirva::host::platform {

// Where the desktop has no system prompt for the music service, the host
// asks the user itself for the credentials the service issued them (a user
// token and a storefront) and keeps them: the token in the token vault, the
// storefront in the user's settings file.
class MusicCredentialPrompt {
public:
    enum class Outcome {
        // The new credentials are kept.
        granted,
        // The user refused to let the app use the music service.
        denied,
        // The user closed the prompt without deciding.
        cancelled,
    };

    struct Request {
        // The service refused the credentials kept: the prompt says so.
        bool renewal = false;
    };

    virtual ~MusicCredentialPrompt() = default;
    // On the main thread; completes once the user has decided.
    [[nodiscard]] virtual QCoro::Task<Outcome> askAsync(Request request) = 0;
};

} // namespace lirva::host::platform
