#pragma once

#include "api/models/enum_codec.h"
#include "api/rest/api_value.h"
#include "api/rest/http_bearer_auth.h"
#include "api/rest/query_param.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QSslConfiguration>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace lirva::api::rest {

// One answer, whatever its status: header names in lower case, the whole
// body in memory.
struct ApiResponse {
    int statusCode = 0;
    HeaderMap headers;
    QByteArray body;

    [[nodiscard]] QString header(const QString &lowerCaseName) const;
};

struct ApiClientOptions {
    // The TLS settings of every request (tests trust their own certificate);
    // the system's defaults when absent.
    std::optional<QSslConfiguration> sslConfiguration;
    // No answer or progress for this long ends the exchange as an I/O failure.
    int transferTimeoutMs = 90'000;
};

// The core of the generated REST client: one HTTP exchange built from a
// path, a method, query parameters, headers and a body. It shares nothing
// with the request pipeline: no interceptors, retries, cache or extra
// headers, and it logs nothing. Shared by the API classes; create with
// `create` so an exchange keeps its client alive.
class ApiClient : public std::enable_shared_from_this<ApiClient> {
public:
    [[nodiscard]] static std::shared_ptr<ApiClient>
    create(std::optional<HttpBearerAuth> authentication, QString basePath,
           ApiClientOptions options = {});
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    [[nodiscard]] const QString &basePath() const { return m_basePath; }
    [[nodiscard]] const std::optional<HttpBearerAuth> &authentication() const {
        return m_authentication;
    }
    [[nodiscard]] QNetworkAccessManager &client() const { return *m_client; }
    // Requests sent and not yet answered, timed out or failed: what a caller
    // shutting down can wait for instead of guessing a time.
    [[nodiscard]] int requestsInFlight() const { return m_inFlight; }
    // Ends every exchange on its way now, as a transport failure (ApiException
    // 400) that its caller resumes with before this returns. For the owner
    // that lets go of the client: an exchange keeps its client alive, so a
    // reply still open when no loop turns again (the user's scope closing at
    // quit) would hold the exchange and its callers' frames for ever. Later
    // requests are sent as before.
    void endExchangesInFlight();
    [[nodiscard]] const HeaderMap &defaultHeaders() const { return m_defaultHeaders; }

    // Fails with ApiException 400 for a transport failure or a method other
    // than GET, HEAD, POST, PUT, DELETE and PATCH; a failing token source
    // fails unchanged and nothing is sent.
    [[nodiscard]] QCoro::Task<ApiResponse> invokeAPI(QString path, QString method,
                                                     std::vector<QueryParam> queryParams,
                                                     std::optional<models::Json> body,
                                                     HeaderMap headerParams, HeaderMap formParams,
                                                     std::optional<QString> contentType);

    // Empty for none, else the value's JSON text.
    [[nodiscard]] static QString serialize(const std::optional<models::Json> &value);
    [[nodiscard]] static QCoro::Task<QString> serializeAsync(std::optional<models::Json> value);
    // "String" gives the text itself; anything else is read as JSON (a
    // malformed text fails with ApiFormatError) and through the type switch.
    [[nodiscard]] static ApiValue deserialize(const QString &text, QString typeName);
    [[nodiscard]] static QCoro::Task<ApiValue> deserializeAsync(QString text, QString typeName);

private:
    ApiClient(std::optional<HttpBearerAuth> authentication, QString basePath,
              ApiClientOptions options);

    QString m_basePath;
    std::optional<HttpBearerAuth> m_authentication;
    std::unique_ptr<QNetworkAccessManager> m_client;
    HeaderMap m_defaultHeaders;
    ApiClientOptions m_options;
    int m_inFlight = 0;
};

// An answer or request text that cannot be read: malformed JSON or UTF-8, or
// an address that does not parse. Not an ApiException.
class ApiFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The answer's text: UTF-8 for a JSON content type, else the charset the
// content type names when known, else Latin-1.
[[nodiscard]] QString partDecodeBodyBytes(const ApiResponse &response);

// `value` percent-encoded as one path segment: "/", "?" and "#" never leave it.
[[nodiscard]] QString pathSegment(const QString &value);

} // namespace lirva::api::rest
