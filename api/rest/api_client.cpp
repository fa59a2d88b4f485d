/*
 * Performs a single HTTP exchange as a coroutine and converts between JSON, text and typed values.
 * An exchange gathers headers, checks address and verb, builds the payload, awaits the reply and
 * copies status, headers and body into an ApiResponse. A reply without an HTTP status becomes an
 * ApiException, while one with an error status is returned for the caller to judge. The answer's
 * text is then obtained with partDecodeBodyBytes and passed to deserialize. Each exchange holds a
 * shared pointer to its client, and the client counts the exchanges in progress.
 */
#include "api/rest/api_client.h"

#include "api/client/api_exception.h"
#include "utils/bounded_json.h"
#include "utils/replies_in_flight.h"
#include "utils/stack_trace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

namespace lirva::api::rest {

namespace {

using client::ApiException;

// The transport's own report of why an exchange failed.
class ApiClientTransportFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Counts one request from its start to its end, however it ends.
class ApiClientInFlight {
public:
    explicit ApiClientInFlight(int &count) : m_count(count) { ++m_count; }
    ~ApiClientInFlight() { --m_count; }
    // A copy would lower the count a second time, so copying is ruled out.
    ApiClientInFlight(const ApiClientInFlight &) = delete;
    ApiClientInFlight &operator=(const ApiClientInFlight &) = delete;

private:
    // Refers to the client's own counter, so the client must outlive this object.
    int &m_count;
};

QString apiClientFailurePrefix(QNetworkReply::NetworkError code) {
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("Socket operation failed: ");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("TLS/SSL communication failed: ");
    // Aborting a reply gives OperationCanceledError, so exchanges stopped by endExchangesInFlight
    // are reported with the I/O prefix.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("I/O operation failed: ");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::UnknownContentError:
        return QStringLiteral("HTTP connection failed: ");
    default:
        return QStringLiteral("Exception occurred: ");
    }
}

// Returns the first charset parameter, without surrounding quotes: text/html; charset="utf-8"
// gives utf-8. The search starts at index 1 because part 0 is the media type.
std::optional<QString> apiClientCharset(const QString &contentType) {
    const QStringList parts = contentType.split(QLatin1Char(';'));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (part.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            QString charset = part.mid(8).trimmed();
            // The size check keeps a lone quote character from being taken as both the opening and
            // the closing one.
            if (charset.size() >= 2 && charset.startsWith(QLatin1Char('"')) &&
                charset.endsWith(QLatin1Char('"'))) {
                charset = charset.mid(1, charset.size() - 2);
            }
            return charset;
        }
    }
    return std::nullopt;
}

QByteArray apiClientFormBody(const HeaderMap &fields) {
    QUrlQuery query;
    for (const auto &[name, value] : fields) {
        // Names and values are encoded before they are joined, so a separator inside a value stays
        // data: a&b becomes a%26b. Pairs come out in the map's key order.
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return query.query(QUrl::FullyEncoded).toUtf8();
}

} // namespace

// The lookup is exact, so a name with capitals finds nothing; a missing header gives a null
// string.
QString ApiResponse::header(const QString &lowerCaseName) const {
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? QString() : found->second;
}

std::shared_ptr<ApiClient> ApiClient::create(std::optional<HttpBearerAuth> authentication,
                                             QString basePath, ApiClientOptions options) {
    // The constructor is private, which std::make_shared could not call. The shared pointer must
    // exist before invokeAPI runs, since that calls shared_from_this.
    return std::shared_ptr<ApiClient>(
        new ApiClient(std::move(authentication), std::move(basePath), std::move(options)));
}

ApiClient::ApiClient(std::optional<HttpBearerAuth> authentication, QString basePath,
                     ApiClientOptions options)
    : m_basePath(std::move(basePath))
    , m_authentication(std::move(authentication))
    , m_client(std::make_unique<QNetworkAccessManager>())
    , m_options(std::move(options)) {
    // The bearer token must never follow a redirect to another origin.
    m_client->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

// Defined here because destroying the unique_ptr needs the complete QNetworkAccessManager, which
// the header only forward declares.
ApiClient::~ApiClient() = default;

void ApiClient::endExchangesInFlight() {
    // Ending one resumes code that may send or end others: the list is taken
    // first.
    std::vector<QPointer<QNetworkReply>> replies;
    for (QNetworkReply *reply :
         m_client->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
        // A QPointer turns null when its reply is deleted, so a reply destroyed while an earlier
        // one is being ended is skipped below.
        replies.emplace_back(reply);
    }
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (reply && !reply->isFinished()) {
            reply->abort();
            // The exchange awaits the reply's end through a queued call:
            // delivered now, it resumes while its callers' owners still
            // stand, not on a turn of the loop that may never come.
            QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
        }
    }
}

QCoro::Task<ApiResponse> ApiClient::invokeAPI(QString path, QString method,
                                              std::vector<QueryParam> queryParams,
                                              std::optional<models::Json> body,
                                              HeaderMap headerParams, HeaderMap formParams,
                                              std::optional<QString> contentType) {
    // Declared before the counter guard, so it is destroyed after it: the count is lowered while
    // the client still exists, also when an exception leaves the coroutine.
    const std::shared_ptr<ApiClient> self = shared_from_this();
    const ApiClientInFlight inFlight(self->m_inFlight);
    if (self->m_authentication) {
        const HttpBearerAuth authentication = *self->m_authentication;
        // The token is obtained before the address and the verb are checked, so a failing token
        // source ends the call first.
        headerParams = co_await authentication.applyToParams(std::move(headerParams));
    }
    // Default headers are applied after the caller's and the authentication's, so on an equal name
    // the default wins.
    for (const auto &[name, value] : self->m_defaultHeaders) {
        headerParams[name] = value;
    }
    if (contentType) {
        headerParams[QStringLiteral("Content-Type")] = *contentType;
    }
    // Path and query must arrive already encoded. Strict parsing does not repair them: a lone
    // percent sign makes the address invalid instead of being escaped.
    const QUrl url(self->m_basePath + path + queryString(queryParams), QUrl::StrictMode);
    if (!url.isValid()) {
        throw ApiFormatError("The request address does not parse");
    }

    const QByteArray verb = method.toUtf8();
    // The comparison is case-sensitive: "get" is refused just like an unknown verb.
    const bool sendsBody = verb == "POST" || verb == "PUT" || verb == "DELETE" || verb == "PATCH";
    if (!sendsBody && verb != "GET" && verb != "HEAD") {
        throw ApiException(400, QStringLiteral("Invalid HTTP operation: ") + method +
                                    QLatin1Char(' ') + path);
    }

    QByteArray payload;
    QString sentType;
    // Only this exact content type selects the form fields; body is then ignored. In the other
    // branch formParams is ignored and an absent body gives an empty payload.
    if (contentType && *contentType == QLatin1String("application/x-www-form-urlencoded")) {
        payload = apiClientFormBody(formParams);
        sentType = *contentType;
    } else {
        payload = serialize(body).toUtf8();
        // A text body goes out as UTF-8 and says so.
        sentType = (contentType ? *contentType : QStringLiteral("text/plain")) +
                   QStringLiteral("; charset=utf-8");
    }
    // The type goes out through sentType instead, which carries the charset, as in
    // application/json; charset=utf-8. GET and HEAD send no Content-Type from here.
    headerParams.erase(QStringLiteral("Content-Type"));

    QNetworkRequest request(url);
    request.setTransferTimeout(self->m_options.transferTimeoutMs);
    if (self->m_options.sslConfiguration) {
        request.setSslConfiguration(*self->m_options.sslConfiguration);
    }
    for (const auto &[name, value] : headerParams) {
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    if (sendsBody) {
        request.setRawHeader("Content-Type", sentType.toUtf8());
    }

    // The coroutine frame owns the reply and deletes it before releasing the client, whose network
    // manager created it.
    std::unique_ptr<QNetworkReply> reply;
    if (verb == "GET") {
        reply.reset(self->m_client->get(request));
    } else if (verb == "HEAD") {
        reply.reset(self->m_client->head(request));
    } else {
        // sendCustomRequest takes a payload for any verb, so DELETE can carry a body like POST,
        // PUT and PATCH.
        reply.reset(self->m_client->sendCustomRequest(request, verb, payload));
    }
    utils::countReplyInFlight(reply.get());
    if (!reply->isFinished()) {
        co_await qCoro(*reply).waitForFinished();
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt reports an error for statuses such as 404 too, so the presence of a status decides, not
    // error(). A 404 is returned as an answer; a refused connection has no status and throws.
    if (!status.isValid()) {
        const QNetworkReply::NetworkError code = reply->error();
        const std::exception_ptr cause =
            std::make_exception_ptr(ApiClientTransportFailure(reply->errorString().toStdString()));
        throw ApiException(400, apiClientFailurePrefix(code) + method + QLatin1Char(' ') + path,
                           cause, utils::StackTrace::current());
    }
    ApiResponse response;
    response.statusCode = status.toInt();
    for (const auto &[name, value] : reply->rawHeaderPairs()) {
        // Lowering the names here is what lets ApiResponse::header use an exact lookup. Names
        // equal after lowering keep the last value.
        response.headers[QString::fromLatin1(name).toLower()] = QString::fromLatin1(value);
    }
    response.body = reply->readAll();
    co_return response;
}

// An absent value and a JSON null differ: the first gives an empty text, the second the four
// letters null.
QString ApiClient::serialize(const std::optional<models::Json> &value) {
    if (!value) {
        return {};
    }
    return QString::fromStdString(value->dump());
}

QCoro::Task<QString> ApiClient::serializeAsync(std::optional<models::Json> value) {
    co_return serialize(value);
}

ApiValue ApiClient::deserialize(const QString &text, QString typeName) {
    typeName.remove(QLatin1Char(' '));
    // The text is returned before any JSON parsing, so a body of "abc" with its quotes keeps them.
    if (typeName == QLatin1String("String")) {
        return ApiValue{text};
    }
    models::Json decoded;
    try {
        decoded = utils::BoundedJson::parse(text);
    } catch (const models::Json::exception &error) {
        // Only the JSON library's own exceptions are translated; others pass through unchanged.
        throw ApiFormatError(std::string("The answer is not JSON: ") + error.what());
    }
    return fromJson(decoded, std::move(typeName));
}

QCoro::Task<ApiValue> ApiClient::deserializeAsync(QString text, QString typeName) {
    co_return deserialize(text, std::move(typeName));
}

QString partDecodeBodyBytes(const ApiResponse &response) {
    const QString contentType = response.header(QStringLiteral("content-type"));
    // A JSON type is read as UTF-8 even if it names another charset, and invalid bytes fail rather
    // than being replaced.
    if (!contentType.isEmpty() &&
        contentType.toLower().startsWith(QLatin1String("application/json"))) {
        if (response.body.isEmpty()) {
            return {};
        }
        // Stateless makes a character cut off at the end of the body count as an error instead of
        // being held back for a further call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(response.body);
        if (decoder.hasError()) {
            throw ApiFormatError("The answer is not valid UTF-8");
        }
        return text;
    }
    if (const auto charset = apiClientCharset(contentType)) {
        QStringDecoder decoder(charset->toLatin1().constData());
        if (decoder.isValid()) {
            return decoder.decode(response.body);
        }
    }
    // Latin-1 maps each byte to one character, so this fallback cannot fail, whether the charset
    // is missing or unknown.
    return QString::fromLatin1(response.body);
}

// Encode each argument exactly once: a/b becomes a%2Fb, and a second pass would turn that into
// a%252Fb.
QString pathSegment(const QString &value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace lirva::api::rest
