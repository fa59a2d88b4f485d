/*
 * Turns request failures into HttpsException objects, decides which of them are expected, and
 * finds the reason to log. parseError rethrows a failure to learn its type; a TransportError goes
 * on to parseTransportError, which tries ServerException::fromMap on a JSON body and keeps a copy
 * of the error as the cause. The HttpsException constructor picks that TransportError out again
 * for is404, isExpectedFailure and failureReason. The searches follow causes down to a fixed
 * depth, and logCaughtFailure chooses the log level from the result.
 */
#include "app/services/network/https/https_exception.h"

#include "app/services/network/https/transport_error.h"
#include "utils/json_text.h"
#include "utils/l10n_resolver.h"
#include "utils/logger.h"
#include "utils/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace lirva::app::services::network {

namespace {

QString orNull(const std::optional<QString> &text) {
    return text.value_or(QStringLiteral("null"));
}

// An exception_ptr can only be inspected by rethrowing it, so the type is found by catching. The
// error is copied to the heap so that the result outlives the handler; a null pointer or another
// type gives null.
std::shared_ptr<const TransportError> clientErrorOf(const std::exception_ptr &error) {
    if (!error) {
        return nullptr;
    }
    try {
        std::rethrow_exception(error);
    } catch (const TransportError &transport) {
        return std::make_shared<const TransportError>(transport);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

ServerException::ServerException(utils::L10NMessage message, std::optional<QString> id,
                                 std::optional<QString> title, std::optional<QString> detail,
                                 std::optional<QString> status, std::optional<QString> code)
    : utils::BaseException(std::move(message))
    , m_id(std::move(id))
    , m_title(std::move(title))
    , m_detail(std::move(detail))
    , m_status(std::move(status))
    , m_code(std::move(code)) {}

std::optional<ServerException> ServerException::fromMap(const utils::Json &map) {
    if (!map.is_object()) {
        return std::nullopt;
    }
    utils::L10NMessage message;
    const auto messageEntry = map.find("message");
    if (messageEntry != map.end() && messageEntry->is_object()) {
        const auto localization = map.find("messageLocalization");
        message = utils::L10NMessage::fromMaps(
            *messageEntry, localization != map.end() ? *localization : utils::Json());
    } else {
        // A "message" that is missing or not an object has no localizations to read. When
        // jsonTextAt finds no text either, the result is "Unknown error null".
        message = utils::L10NMessage::defaultOnly(QStringLiteral("Unknown error ") +
                                                  orNull(utils::jsonTextAt(map, "message")));
    }
    const auto errors = map.find("errors");
    // The first matching form wins. An "errors" entry that is not a list is passed over and the
    // later forms are tried, but an empty list ends the search even when flat fields stand beside
    // it.
    if (errors != map.end() && errors->is_array()) {
        if (errors->empty()) {
            return std::nullopt;
        }
        // A first element that is not an object gives a server error with
        // nothing known about it.
        const utils::Json &first = errors->front();
        return ServerException(
            message, utils::jsonTextAt(first, "id"), utils::jsonTextAt(first, "title"),
            utils::jsonTextAt(first, "detail"), utils::jsonTextAt(first, "status"),
            utils::jsonTextAt(first, "code"));
    }
    const auto error = map.find("error");
    if (error != map.end() && error->is_object()) {
        if (error->empty()) {
            return std::nullopt;
        }
        // This form fills only title and status: the inner "message" becomes the title, while the
        // exception's own message still comes from the top level.
        return ServerException(message, std::nullopt, utils::jsonTextAt(*error, "message"),
                               std::nullopt, utils::jsonTextAt(*error, "status"), std::nullopt);
    }
    // Any other object is read as the flat form, so even {} gives a ServerException, with no
    // fields known.
    return ServerException(message, utils::jsonTextAt(map, "id"), utils::jsonTextAt(map, "title"),
                           utils::jsonTextAt(map, "detail"), utils::jsonTextAt(map, "status"),
                           utils::jsonTextAt(map, "code"));
}

QString ServerException::toString() const {
    // With only the status "404" known the text is "null; 404"; title "Gone", status "410" and
    // code "G1" give "Gone; 410 - G1".
    QString text = orNull(m_title);
    if (m_detail) {
        text += QStringLiteral(" - ") + *m_detail;
    }
    text += QStringLiteral("; ") + orNull(m_status);
    if (m_code) {
        text += QStringLiteral(" - ") + *m_code;
    }
    return text;
}

utils::Json ServerException::toMap() const {
    // An absent field becomes JSON null, so the map has the same six keys whatever the server
    // sent.
    const auto value = [](const std::optional<QString> &text) {
        return text ? utils::Json(text->toStdString()) : utils::Json();
    };
    utils::Json map = utils::Json::object();
    map["message"] = message().toMap();
    map["id"] = value(m_id);
    map["title"] = value(m_title);
    map["detail"] = value(m_detail);
    map["status"] = value(m_status);
    map["code"] = value(m_code);
    return map;
}

QString ServerException::toJson() const {
    return QString::fromUtf8(utils::JsonSync::encodeBytes(toMap()));
}

// The base is initialised first, so the message is copied out of serverException before that is
// moved into m_server. underlinedError must be copied to the base, not moved, because
// clientErrorOf still reads it afterwards.
HttpsException::HttpsException(std::optional<ServerException> serverException,
                               std::optional<utils::L10NMessage> customMessage, QString stackTrace,
                               std::exception_ptr underlinedError)
    : utils::BaseException(serverException ? serverException->message()
                           : customMessage ? *customMessage
                                           : utils::UnknownException::defaultMessage(),
                           underlinedError, std::move(stackTrace))
    , m_server(std::make_shared<const std::optional<ServerException>>(std::move(serverException)))
    , m_clientError(clientErrorOf(underlinedError)) {}

// The status is the TransportError's, not one written in the JSON body; a failure without a
// TransportError gives false.
bool HttpsException::is404() const {
    return m_clientError != nullptr && m_clientError->statusCode() == 404;
}

utils::L10NMessage catalogueMessage(const QString &key) {
    return utils::L10NMessage::defaultOnly([&key]() {
        const auto resolver = utils::L10NResolver::current();
        return resolver ? resolver->message(key, {}, {}) : QString();
    });
}

namespace {

constexpr qsizetype kUnexpectedValueShown = 200;

QString cut(QString text) {
    // The dots come on top of the limit: 250 characters become 203, while a text of exactly 200
    // stays whole.
    if (text.size() > kUnexpectedValueShown) {
        text.truncate(kUnexpectedValueShown);
        text += QStringLiteral("...");
    }
    return text;
}

QString describeUnexpected(const std::any &value) {
    if (!value.has_value()) {
        return QStringLiteral("absent");
    }
    // The pointer form of any_cast gives null on a mismatch instead of throwing, and matches only
    // the exact type held.
    if (const auto *json = std::any_cast<utils::Json>(&value)) {
        return cut(QString::fromStdString(json->dump()));
    }
    if (const auto *text = std::any_cast<QString>(&value)) {
        return cut(*text);
    }
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so std::free must release it. When it
    // fails, the raw type name is shown.
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(value.type().name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : value.type().name());
}

} // namespace

// Members are initialised in the order the class declares them and each is built from the one
// before, so that order must stay. m_what holds the bytes that what() points to.
UnexpectedValue::UnexpectedValue(std::any value)
    : m_value(std::move(value))
    , m_description(describeUnexpected(m_value))
    , m_what(QStringLiteral("Unexpected value: %1").arg(m_description).toUtf8()) {}

UnexpectedResponseException::UnexpectedResponseException(std::any unexpectedValue)
    : HttpsException(std::nullopt,
                     catalogueMessage(QStringLiteral("unexpected_response_exception")), {},
                     std::make_exception_ptr(UnexpectedValue(std::move(unexpectedValue)))) {}

// Reads the value back by rethrowing the cause, which relies on the constructor having stored one,
// as rethrowing a null pointer is undefined. The static empty value gives the other path something
// lasting to refer to.
const std::any &UnexpectedResponseException::unexpectedValue() const {
    static const std::any none;
    try {
        std::rethrow_exception(underlinedError());
    } catch (const UnexpectedValue &value) {
        return value.value();
    } catch (...) {
        return none;
    }
}

// No cause is attached, so isExpectedFailure answers false and the failure is logged as an error.
NoDataToTransformException::NoDataToTransformException()
    : HttpsException(std::nullopt,
                     catalogueMessage(QStringLiteral("no_data_to_transform_exception"))) {}

ResponseTransformException::ResponseTransformException()
    : HttpsException(std::nullopt,
                     catalogueMessage(QStringLiteral("response_transform_exception"))) {}

RequestCanceledException::RequestCanceledException(std::exception_ptr transportError,
                                                   QString stackTrace)
    : HttpsException(std::nullopt, catalogueMessage(QStringLiteral("request_canceled_exception")),
                     std::move(stackTrace), std::move(transportError)) {}

UnexpectedBearerFormatException::UnexpectedBearerFormatException()
    : HttpsException(std::nullopt,
                     catalogueMessage(QStringLiteral("unexpected_bearer_format_exception"))) {}

// Keeping the failure as the cause lets the searches look through this wrapper: a timed-out
// TransportError inside it still counts as expected.
UnknownHttpsException::UnknownHttpsException(std::exception_ptr failure, QString stackTrace)
    : HttpsException(std::nullopt, utils::UnknownException::defaultMessage(), std::move(stackTrace),
                     std::move(failure)) {}

CoalescedRequestTimeoutException::CoalescedRequestTimeoutException()
    : HttpsException(std::nullopt, utils::L10NMessage::defaultOnly(QStringLiteral("Timeout"))) {}

std::exception_ptr HttpsExceptionParser::parseError(const std::exception_ptr &error) const {
    if (!error) {
        return nullptr;
    }
    try {
        std::rethrow_exception(error);
    } catch (const HttpsException &) {
        // The same pointer goes back, so the concrete class, such as RequestCanceledException, and
        // its cause are kept.
        return error;
    } catch (const TransportError &transport) {
        return std::make_exception_ptr(parseTransportError(transport));
    } catch (...) {
        return nullptr;
    }
}

std::exception_ptr HttpsExceptionParser::unknownError(std::exception_ptr error,
                                                      QString stackTrace) const {
    return std::make_exception_ptr(UnknownHttpsException(std::move(error), std::move(stackTrace)));
}

namespace {

// Causes wrap causes (a mapped error names its transport error, which may
// name the mapped error): a bound keeps a cycle from looping.
constexpr int kExpectedFailureDepth = 8;

bool expectedFailureAt(const std::exception_ptr &failure, int depth);

bool expectedTransportError(const TransportError &error, int depth) {
    switch (error.kind()) {
    case TransportErrorKind::cancelled:
    case TransportErrorKind::badResponse:
    case TransportErrorKind::connectionTimeout:
    case TransportErrorKind::sendTimeout:
    case TransportErrorKind::receiveTimeout:
        return true;
    case TransportErrorKind::other:
        break;
    }
    // A request step that failed (a token that could not be fetched) is as
    // expected as its cause.
    if (error.error()) {
        return expectedFailureAt(error.error(), depth + 1);
    }
    // Without a reply the network failed (no network, a host not found, a
    // refused connection) or a redirect was refused; with one, a reply that
    // could not be read, which nobody expects.
    return !error.response().has_value();
}

bool expectedFailureAt(const std::exception_ptr &failure, int depth) {
    // Depths 0 to 8 are examined. Beyond that, or where a cause is missing, the failure counts as
    // unexpected.
    if (!failure || depth > kExpectedFailureDepth) {
        return false;
    }
    // The first matching handler wins, so the derived classes must stand before HttpsException.
    // CoalescedRequestTimeoutException has no cause and would otherwise come out as unexpected.
    try {
        std::rethrow_exception(failure);
    } catch (const CoalescedRequestTimeoutException &) {
        return true;
    } catch (const RequestCanceledException &) {
        return true;
    } catch (const HttpsException &error) {
        // The TransportError is judged at the same depth; the count grows when its own cause is
        // followed, so a cycle still reaches the bound.
        if (const TransportError *client = error.underlinedClientError()) {
            return expectedTransportError(*client, depth);
        }
        return expectedFailureAt(error.underlinedError(), depth + 1);
    } catch (const TransportError &error) {
        return expectedTransportError(error, depth);
    } catch (const utils::BaseException &error) {
        return expectedFailureAt(error.underlinedError(), depth + 1);
    } catch (...) {
        return false;
    }
}

// Finds the nearest TransportError in the chain of causes. The result points into `kept`, which
// owns a copy that outlives the handler, so the caller must hold `kept` for as long as it uses the
// pointer.
const TransportError *transportErrorAt(const std::exception_ptr &failure, int depth,
                                       std::shared_ptr<const TransportError> &kept) {
    if (!failure || depth > kExpectedFailureDepth) {
        return nullptr;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const HttpsException &error) {
        if (const TransportError *client = error.underlinedClientError()) {
            kept = std::make_shared<const TransportError>(*client);
            return kept.get();
        }
        return transportErrorAt(error.underlinedError(), depth + 1, kept);
    } catch (const TransportError &error) {
        kept = std::make_shared<const TransportError>(error);
        return kept.get();
    } catch (const utils::BaseException &error) {
        return transportErrorAt(error.underlinedError(), depth + 1, kept);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

bool isExpectedFailure(const std::exception_ptr &failure) {
    return expectedFailureAt(failure, 0);
}

QString failureReason(const std::exception_ptr &failure) {
    std::shared_ptr<const TransportError> kept;
    const TransportError *transport = transportErrorAt(failure, 0, kept);
    // A request step's failure says why the step failed.
    for (int depth = 0; depth < kExpectedFailureDepth && transport != nullptr &&
                        transport->kind() == TransportErrorKind::other && transport->error();
         ++depth) {
        // A separate holder is needed because `transport` still points into `kept` during the
        // search. Moving `inner` afterwards releases the old error but leaves the new one at its
        // address, so `cause` stays valid.
        std::shared_ptr<const TransportError> inner;
        const TransportError *cause = transportErrorAt(transport->error(), 0, inner);
        // A cause without a TransportError ends the walk, and the message of the last one found is
        // used.
        if (cause == nullptr) {
            break;
        }
        kept = std::move(inner);
        transport = cause;
    }
    if (transport != nullptr) {
        return transport->message();
    }
    // Reached when no TransportError was found. The rethrow singles out the coalesced timeout,
    // whose own text is just "Timeout"; the rest, a null failure included, goes on to
    // describeError.
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const CoalescedRequestTimeoutException &) {
        return QStringLiteral("Gave up waiting for the same request in flight");
    } catch (...) {
    }
    return utils::describeError(failure).text;
}

void logCaughtFailure(utils::Logger &logger, const QString &what, const std::exception_ptr &failure,
                      const QString &tag) {
    if (isExpectedFailure(failure)) {
        logger.i(what + QStringLiteral(": ") + failureReason(failure), tag);
        return;
    }
    logger.e(what, failure, tag);
}

HttpsException HttpsExceptionParser::parseTransportError(const TransportError &error) const {
    // Stays empty without a response, when the body is not a JSON object, or when fromMap finds an
    // empty error. As no custom message is passed, the exception then takes the default
    // unknown-error one.
    std::optional<ServerException> server;
    const std::optional<HttpResponse> &response = error.response();
    if (response) {
        if (const utils::Json *body = response->json(); body != nullptr && body->is_object()) {
            try {
                server = ServerException::fromMap(*body);
            } catch (const std::exception &) {
                if (m_logger != nullptr) {
                    m_logger->w(QStringLiteral("Unknown error message format: ") +
                                    QString::fromUtf8(error.what()),
                                QStringLiteral("HttpsExceptionParser"));
                }
            }
        }
    }
    // make_exception_ptr copies the error, so the result does not depend on the caller's
    // reference.
    return HttpsException(std::move(server), std::nullopt, error.stackTrace(),
                          std::make_exception_ptr(error));
}

} // namespace lirva::app::services::network
