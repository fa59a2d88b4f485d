#pragma once

#include "app/services/network/https/interceptor.h"

#include <exception>
#include <memory>

namespace lirva::app::services::network {

class HttpsExceptionParser;

// The end of every chain: turns a transport error into an HttpsException and
// fails with a transport error that carries it, which ends the chain.
class BaseErrorInterceptor : public Interceptor {
public:
    explicit BaseErrorInterceptor(std::shared_ptr<const HttpsExceptionParser> parser)
        : Interceptor(kResponse | kError), m_parser(std::move(parser)) {}

    // The HttpsException for `error` (a response step has none), or null.
    [[nodiscard]] virtual std::exception_ptr parse(const TransportError *error) const = 0;
    [[nodiscard]] std::exception_ptr parseResponse(const HttpResponse &) const {
        return parse(nullptr);
    }
    [[nodiscard]] std::exception_ptr parseError(const TransportError &error) const {
        return parse(&error);
    }

    QCoro::Task<void> onResponse(std::shared_ptr<HttpResponse> response) override;
    QCoro::Task<ErrorStepOutcome> onError(TransportError error) override;

protected:
    [[nodiscard]] const HttpsExceptionParser &parser() const { return *m_parser; }

private:
    std::shared_ptr<const HttpsExceptionParser> m_parser;
};

// Cancellations become RequestCanceledException; everything else goes
// through the parser, with "unknown_error" as the last resort.
class CommonErrorInterceptor : public BaseErrorInterceptor {
public:
    using BaseErrorInterceptor::BaseErrorInterceptor;

    [[nodiscard]] QString name() const override { return QStringLiteral("CommonErrorInterceptor"); }
    [[nodiscard]] std::exception_ptr parse(const TransportError *error) const override;
};

// One class per backend service, so that each chain can be told apart.
#define LIRVA_SERVICE_ERROR_INTERCEPTOR(Name)                                                      \
    class Name final : public CommonErrorInterceptor {                                             \
    public:                                                                                        \
        using CommonErrorInterceptor::CommonErrorInterceptor;                                      \
        [[nodiscard]] QString name() const override { return QStringLiteral(#Name); }              \
    };

LIRVA_SERVICE_ERROR_INTERCEPTOR(CatalogAppleErrorInterceptor)
LIRVA_SERVICE_ERROR_INTERCEPTOR(LibraryAppleErrorInterceptor)
LIRVA_SERVICE_ERROR_INTERCEPTOR(RatingAppleErrorInterceptor)
LIRVA_SERVICE_ERROR_INTERCEPTOR(AlbumSpotifyErrorInterceptor)
LIRVA_SERVICE_ERROR_INTERCEPTOR(TrackSpotifyErrorInterceptor)
LIRVA_SERVICE_ERROR_INTERCEPTOR(PartnerSpotifyErrorInterceptor)
LIRVA_SERVICE_ERROR_INTERCEPTOR(TokenLirvaErrorInterceptor)
LIRVA_SERVICE_ERROR_INTERCEPTOR(AuthLirvaErrorInterceptor)
LIRVA_SERVICE_ERROR_INTERCEPTOR(AuthSpotifyErrorInterceptor)
LIRVA_SERVICE_ERROR_INTERCEPTOR(PlaylistSpotifyErrorInterceptor)
LIRVA_SERVICE_ERROR_INTERCEPTOR(AppOverheadErrorInterceptor)

#undef LIRVA_SERVICE_ERROR_INTERCEPTOR

} // namespace lirva::app::services::network
