#pragma once

#include "app/services/network/https/https_method.h"
#include "app/services/network/https/request_options.h"
#include "utils/json_sync.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

namespace lirva::app::services::network {

// One endpoint's request, as its concrete class declares it. Its text form is
// its identity: identical requests in flight at the same time are sent once.
class HttpsRequestBase {
public:
    // The budget of a request class that states none: one more attempt after
    // a rate limit, a gateway failure or a time-out.
    static constexpr int kDefaultRetries = 1;

    virtual ~HttpsRequestBase() = default;

    // The concrete class's name, the first part of the text form.
    [[nodiscard]] virtual QString className() const = 0;
    [[nodiscard]] virtual QUrl uri() const = 0;
    [[nodiscard]] virtual HttpsMethod method() const = 0;
    [[nodiscard]] virtual RequestBody data() const { return std::nullopt; }
    [[nodiscard]] virtual bool authorized() const = 0;
    [[nodiscard]] virtual bool anonymousTokenRequired() const { return !authorized(); }
    [[nodiscard]] virtual int retries() const { return kDefaultRetries; }
    // For a GET: bypass a stored reply and store the fresh one.
    [[nodiscard]] virtual bool refresh() const { return false; }
    [[nodiscard]] bool blocking() const { return false; }

    // The options that travel with the request: its credential option and
    // its retry budget (interval 5 s).
    [[nodiscard]] virtual ExtraMap extra() const;
    [[nodiscard]] virtual ResponseCachePolicy cachePolicy() const;

    // "<Class>: uri: <address>, method: <name>, data: <body>, blocking: false,
    // extra: <options>".
    [[nodiscard]] QString toString() const;

    // `value` percent-encoded as exactly one path segment. Every id, storefront
    // or name that a request puts into its address goes through this, so a
    // value from a link or from another user ("a/../b", "x?y", "%2F") can never
    // change the path or the query. Throws RequiredException for "", "." and
    // "..".
    [[nodiscard]] static QString pathSegment(const QString &value);

    friend bool operator==(const HttpsRequestBase &a, const HttpsRequestBase &b);
};

// A request whose transformed reply is a T. Without a transform the caller
// gets the client's raw response (T is then HttpResponse).
template <typename T>
class HttpsRequest : public HttpsRequestBase {
public:
    using Result = T;
    using Transform = std::function<T(const utils::Json &)>;

    // Empty: no transform.
    [[nodiscard]] virtual Transform transform() const = 0;
};

} // namespace lirva::app::services::network
