#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lirva::utils {

class OperationCancelled : public std::runtime_error {
public:
    OperationCancelled() : std::runtime_error("operation cancelled") {}
};

// Cooperative cancellation: work checks the token at each turn; whoever owns
// the source cancels. A default token is never cancelled.
class CancellationToken {
public:
    CancellationToken() = default;

    [[nodiscard]] bool isCancelled() const { return m_state && m_state->cancelled; }
    void throwIfCancelled() const {
        if (isCancelled()) {
            throw OperationCancelled();
        }
    }
    // Runs `fn` once on cancellation (at once when already cancelled), unless
    // `context` is gone by then.
    void onCancel(QObject *context, std::function<void()> fn) const;

private:
    friend class CancellationSource;
    struct Callback {
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    struct State {
        bool cancelled = false;
        std::vector<Callback> callbacks;
    };
    explicit CancellationToken(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

class CancellationSource {
public:
    CancellationSource() : m_state(std::make_shared<CancellationToken::State>()) {}
    [[nodiscard]] CancellationToken token() const { return CancellationToken(m_state); }
    [[nodiscard]] bool isCancelled() const { return m_state->cancelled; }
    void cancel();

private:
    std::shared_ptr<CancellationToken::State> m_state;
};

} // namespace lirva::utils
