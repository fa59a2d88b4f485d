#pragma once

#include "app/services/network/https/http_response.h"
#include "app/services/network/https/request_options.h"
#include "app/services/network/https/transport_error.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lirva::app::services::network {

// What an error step decides: answer with a response, or pass an error on
// (the same or another). Failing with a TransportError ends the chain.
struct ErrorStepOutcome {
    std::optional<HttpResponse> response;
    std::optional<TransportError> error;

    [[nodiscard]] static ErrorStepOutcome next(TransportError error) {
        return ErrorStepOutcome{std::nullopt, std::move(error)};
    }
    [[nodiscard]] static ErrorStepOutcome resolve(HttpResponse response) {
        return ErrorStepOutcome{std::move(response), std::nullopt};
    }
};

// One link of a client's chain. Request steps change the request in place
// and may answer it at once (a cache hit); response steps may change the
// response; any step may fail with a TransportError. An interceptor declares
// which steps it has so the chain skips the others.
class Interceptor {
public:
    enum Step : unsigned {
        kRequest = 1U,
        kResponse = 2U,
        kError = 4U
    };

    explicit Interceptor(unsigned steps) : m_steps(steps) {}
    virtual ~Interceptor() = default;
    Interceptor(const Interceptor &) = delete;
    Interceptor &operator=(const Interceptor &) = delete;

    [[nodiscard]] bool has(Step step) const { return (m_steps & step) != 0; }
    [[nodiscard]] virtual QString name() const = 0;

    // A response answers the request without sending it.
    virtual QCoro::Task<std::optional<HttpResponse>>
    onRequest(std::shared_ptr<RequestOptions> request);
    virtual QCoro::Task<void> onResponse(std::shared_ptr<HttpResponse> response);
    virtual QCoro::Task<ErrorStepOutcome> onError(TransportError error);

private:
    unsigned m_steps;
};

} // namespace lirva::app::services::network
