#pragma once

#include "host/platform/music_user_settings.h"
#include "toolkit/secure_storage_channel.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::host::secure_storage {
class SecretItems;
}

namespace lirva::host::platform {

// The music-service user token the user gave the host, kept as the item
// kKey among the app's secrets in the desktop's secret store. Where the
// desktop has no secret store the items keep it in memory until the program
// quits (secure_storage::RunMemorySecretItems), never in a file.
//
// Earlier versions kept the token in the user's settings file: the first
// read moves a token found there into the store and writes the file again
// without it (atomically, the storefront kept). Should the store fail, the
// file stays as it was and its token is used for this run; the next start
// tries again.
//
// Every call blocks until the secret store's worker has run it (the store's
// client library is driven from that one thread only); none may be made on
// that worker itself. Tokens are never logged.
class MusicTokenVault {
public:
    static constexpr auto kKey = toolkit::secure_storage::kMusicUserTokenKey;
    // A store that has not answered by then fails the call.
    static constexpr int kWaitMs = 20'000;

    // Runs a piece of work on the secret store's worker, in order.
    using Dispatch = std::function<void(std::function<void()> work)>;

    enum class Kept {
        // In the secret store: the next start finds it.
        remembered,
        // In memory only (no secret store): gone when the program quits.
        forThisRun,
    };

    // Until attach(), the token is kept in memory only, on the calling
    // thread, and an older settings file is left alone.
    explicit MusicTokenVault(MusicUserSettingsFile settings);
    ~MusicTokenVault();
    MusicTokenVault(const MusicTokenVault &) = delete;
    MusicTokenVault &operator=(const MusicTokenVault &) = delete;

    // The secret store to keep the token in, and its worker.
    void attach(std::shared_ptr<secure_storage::SecretItems> items, Dispatch dispatch);

    // The token kept, if any; none too when the store failed to answer.
    [[nodiscard]] std::optional<QString> read();
    // Keeps `token` (a header-safe token); throws
    // secure_storage::SecretItemsError when the store refused it.
    Kept write(const QString &token);
    // Forgets the token, in the store and in memory (and any copy an older
    // settings file still holds).
    void remove();
    // Whether a token written now outlives the program.
    [[nodiscard]] bool remembers();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace lirva::host::platform
