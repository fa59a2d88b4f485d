#pragma once

#include "app/auth/sign_in/auth_model.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lirva::cache {
class DriftManager;
}

namespace lirva::utils {
class Logger;
}

namespace lirva::app::auth::lirva {
class SecureStorage;
}

namespace lirva::app::auth::sign_in {

// Where the authorisation lives between runs: the storefronts (and the
// account id) as the document "auth" of the auth cache database, the two
// tokens in the secret store, never in the cache.
//
// Older versions kept the tokens in the document. Reading such a document
// moves them into the secret store and writes the document again without
// them, so that no copy of a token stays on disk: the database overwrites
// what it frees (secure delete), then its write-ahead log is emptied and the
// file rebuilt.
class AuthStorage {
public:
    static constexpr auto kKey = "auth";
    static constexpr auto kUserTokenKey = "music.userToken";
    static constexpr auto kDeveloperTokenKey = "music.developerToken";
    static constexpr auto kTag = "AuthStorage";

    AuthStorage(cache::DriftManager &cache, std::shared_ptr<auth::lirva::SecureStorage> secrets,
                utils::Logger &logger);

    // Reads the document and the tokens. When a document exists it becomes
    // the copy; the copy is returned (so without a document, the previous
    // one). A token the secret store cannot give reads as absent.
    [[nodiscard]] QCoro::Task<AuthModel> loadAsync();
    // The copy becomes `model`; the document and the tokens are written,
    // then read again.
    [[nodiscard]] QCoro::Task<void> saveAsync(AuthModel model);
    // Deletes the document, both tokens and the host's copy of the user
    // token (toolkit::secure_storage::kMusicUserTokenKey); the copy becomes
    // empty.
    [[nodiscard]] QCoro::Task<void> clear();

    [[nodiscard]] const AuthModel &copy() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace lirva::app::auth::sign_in
