#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lirva::app::auth::lirva {

class AuthLirvaRepository;

// The account token: read through the repository every time when the host
// keeps it, with a memory copy only when it does not.
class AuthLirvaStore {
public:
    explicit AuthLirvaStore(std::shared_ptr<AuthLirvaRepository> repository);

    [[nodiscard]] QCoro::Task<std::optional<QString>> token();
    [[nodiscard]] QCoro::Task<void> setToken(std::optional<QString> token);
    [[nodiscard]] QCoro::Task<void> clearToken();

    struct State {
        std::shared_ptr<AuthLirvaRepository> repository;
        std::optional<QString> token;
    };

private:
    std::shared_ptr<State> m_state;
};

} // namespace lirva::app::auth::lirva
