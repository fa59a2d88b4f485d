/*
 * Keeps callbacks in state shared by a source and its tokens, and runs them when the source
 * cancels.
 */
#include "utils/cancellation_token.h"

namespace lirva::utils {

void CancellationToken::onCancel(QObject *context, std::function<void()> fn) const {
    if (!m_state) {
        return;
    }
    if (m_state->cancelled) {
        fn();
        return;
    }
    m_state->callbacks.push_back(
        Callback{context != nullptr, QPointer<QObject>(context), std::move(fn)});
}

void CancellationSource::cancel() {
    if (m_state->cancelled) {
        return;
    }
    // Set before the callbacks run, so a nested cancel() returns at once and a nested onCancel()
    // runs its function directly.
    m_state->cancelled = true;
    const auto callbacks = std::move(m_state->callbacks);
    m_state->callbacks.clear();
    for (const auto &callback : callbacks) {
        // hasContext tells a callback registered without a context from one whose context has
        // died; the pointer is null in both.
        if (!callback.hasContext || !callback.context.isNull()) {
            callback.fn();
        }
    }
}

} // namespace lirva::utils
