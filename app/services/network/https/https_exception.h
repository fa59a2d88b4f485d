#pragma once

#include "utils/base_exception.h"
#include "utils/json_sync.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <any>
#include <exception>
#include <memory>
#include <optional>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::services::network {

class TransportError;

// A server's JSON error body: the "errors" list form, the "error" object form
// or the flat form.
class ServerException : public utils::BaseException {
public:
    ServerException(utils::L10NMessage message, std::optional<QString> id,
                    std::optional<QString> title, std::optional<QString> detail,
                    std::optional<QString> status, std::optional<QString> code);

    // Nothing for nothing, for an empty "errors" list and for an empty
    // "error" object. Never throws, whatever the body holds.
    [[nodiscard]] static std::optional<ServerException> fromMap(const utils::Json &map);

    [[nodiscard]] const std::optional<QString> &id() const { return m_id; }
    [[nodiscard]] const std::optional<QString> &title() const { return m_title; }
    [[nodiscard]] const std::optional<QString> &detail() const { return m_detail; }
    [[nodiscard]] const std::optional<QString> &status() const { return m_status; }
    [[nodiscard]] const std::optional<QString> &code() const { return m_code; }

    // "title - detail; status - code" (absent title or status as "null").
    [[nodiscard]] QString toString() const;
    [[nodiscard]] utils::Json toMap() const;
    [[nodiscard]] QString toJson() const;

private:
    std::optional<QString> m_id;
    std::optional<QString> m_title;
    std::optional<QString> m_detail;
    std::optional<QString> m_status;
    std::optional<QString> m_code;
};

// Every failure of a request sent through the pipeline.
class HttpsException : public utils::BaseException {
public:
    // The message is the server's when there is one, else `customMessage`,
    // else the default-only "Unknown error".
    explicit HttpsException(std::optional<ServerException> serverException,
                            std::optional<utils::L10NMessage> customMessage = std::nullopt,
                            QString stackTrace = {}, std::exception_ptr underlinedError = {});

    [[nodiscard]] const std::optional<ServerException> &serverException() const {
        return *m_server;
    }
    // The underlying transport error of the client, when that is what failed.
    [[nodiscard]] const TransportError *underlinedClientError() const {
        return m_clientError.get();
    }
    // The server answered 404.
    [[nodiscard]] bool is404() const;

private:
    std::shared_ptr<const std::optional<ServerException>> m_server;
    std::shared_ptr<const TransportError> m_clientError;
};

// The catalogue's text of `key` in the current locale; empty before the
// catalogue is loaded.
[[nodiscard]] utils::L10NMessage catalogueMessage(const QString &key);

// What a reply became when it was not of the result type. It is the
// underlying error of UnexpectedResponseException, so a report shows what the
// server actually sent instead of only that it was wrong.
class UnexpectedValue : public std::exception {
public:
    explicit UnexpectedValue(std::any value);

    // Empty when the reply had no result at all.
    [[nodiscard]] const std::any &value() const { return m_value; }
    // "absent", the JSON or text itself (cut at 200 characters), or the
    // value's type.
    [[nodiscard]] const QString &description() const { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    std::any m_value;
    QString m_description;
    QByteArray m_what;
};

// The transformed reply was not of the result type.
class UnexpectedResponseException : public HttpsException {
public:
    // `unexpectedValue` is what the reply became; empty when it had no result.
    explicit UnexpectedResponseException(std::any unexpectedValue = {});

    // The value that had the wrong type; empty when the result was absent.
    [[nodiscard]] const std::any &unexpectedValue() const;
};

// The reply had no body although a transform needed one.
class NoDataToTransformException : public HttpsException {
public:
    NoDataToTransformException();
};

// Decoding or transforming the reply failed.
class ResponseTransformException : public HttpsException {
public:
    ResponseTransformException();
};

// The request was cancelled by its caller.
class RequestCanceledException : public HttpsException {
public:
    RequestCanceledException(std::exception_ptr transportError, QString stackTrace);
};

// A credential provider gave an empty token.
class UnexpectedBearerFormatException : public HttpsException {
public:
    UnexpectedBearerFormatException();
};

// A failure that nothing could classify.
class UnknownHttpsException : public HttpsException {
public:
    UnknownHttpsException(std::exception_ptr failure, QString stackTrace);
};

// A caller that joined an identical request in flight waited longer than its
// limit. Distinct from an answer, so that it never reads as "not found".
class CoalescedRequestTimeoutException : public HttpsException {
public:
    CoalescedRequestTimeoutException();
};

// Whether `failure` is one the app expects and handles: the network or the
// host could not be reached, the exchange timed out or was cancelled, or a
// server answered with an error status (a 404 for a feature it lacks), also
// when wrapped by the layers above. The request log reports each such failure
// in one line with the request and the reason, and nothing carries a stack
// trace for it; anything else (a reply that cannot be read, a fault of the
// app) is logged with its trace.
[[nodiscard]] bool isExpectedFailure(const std::exception_ptr &failure);
// The reason of a failure in a few words, for a log line: the message of its
// transport error ("Host lirva.app not found", "The request failed with
// status 404"), else its own text.
[[nodiscard]] QString failureReason(const std::exception_ptr &failure);
// What code that caught a failure logs about it: an expected failure, which
// the request log has reported, only as an info line "<what>: <reason>";
// anything else as an error under `what`.
void logCaughtFailure(utils::Logger &logger, const QString &what, const std::exception_ptr &failure,
                      const QString &tag);

// Builds an HttpsException from any failure of the client.
class HttpsExceptionParser {
public:
    explicit HttpsExceptionParser(utils::Logger *logger = nullptr) : m_logger(logger) {}
    virtual ~HttpsExceptionParser() = default;

    // An HttpsException as it is; a transport error as an HttpsException with
    // the server's error body parsed when it is a JSON object; null for
    // anything else.
    [[nodiscard]] virtual std::exception_ptr parseError(const std::exception_ptr &error) const;
    // What a failure that cannot be classified becomes.
    [[nodiscard]] virtual std::exception_ptr unknownError(std::exception_ptr error,
                                                          QString stackTrace) const;

    // The HttpsException for a transport error (never null).
    [[nodiscard]] HttpsException parseTransportError(const TransportError &error) const;

private:
    utils::Logger *m_logger;
};

} // namespace lirva::app::services::network
