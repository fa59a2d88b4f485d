/*
 * Derives a request's options, cache policy, text form and equality from what its concrete class
 * declares. Since extra() feeds both the text and the comparison, the credential option and retry
 * budget are part of both.
 */
#include "app/services/network/https/https_request.h"

#include "app/base/config/api.h"

namespace lirva::app::services::network {

ExtraMap HttpsRequestBase::extra() const {
    ExtraMap map;
    // authorized() wins over the anonymous flag: an authorized request passes (true, false), an
    // anonymous one (true, true), and one with neither (false, false).
    const bool anonymousAllowed = anonymousTokenRequired();
    map.set(QString::fromLatin1(BearerNeededOption::kKey),
            BearerNeededOption::make(anonymousAllowed || authorized(),
                                     !authorized() && anonymousAllowed));
    map.set(QString::fromLatin1(RetryOptions::kKey), RetryOptions::withRetries(retries()));
    return map;
}

ResponseCachePolicy HttpsRequestBase::cachePolicy() const {
    if (method() != HttpsMethod::get) {
        return ResponseCachePolicy::noCache;
    }
    return refresh() ? ResponseCachePolicy::refreshAndStore : ResponseCachePolicy::cacheFirst;
}

QString HttpsRequestBase::toString() const {
    return className() + QStringLiteral(": uri: ") + uri().toString(QUrl::FullyEncoded) +
           QStringLiteral(", method: ") + methodName(method()) + QStringLiteral(", data: ") +
           bodyText(data()) + QStringLiteral(", blocking: false, extra: ") + extra().toString();
}

QString HttpsRequestBase::pathSegment(const QString &value) {
    return base::config::EndPoint::segment(value);
}

// The class name is not compared, although toString() writes it, so equal requests of two classes
// still differ in text.
bool operator==(const HttpsRequestBase &a, const HttpsRequestBase &b) {
    return a.uri() == b.uri() && a.anonymousTokenRequired() == b.anonymousTokenRequired() &&
           a.authorized() == b.authorized() && a.retries() == b.retries() &&
           a.method() == b.method() && a.data() == b.data() && a.extra() == b.extra();
}

} // namespace lirva::app::services::network
