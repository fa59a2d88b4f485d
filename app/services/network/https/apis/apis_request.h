#pragma once

#include "app/base/config/api.h"
#include "app/services/network/https/https_request.h"

#include <optional>
#include <utility>

namespace lirva::app::services::network {

// What one request of a backend service is: the concrete request classes fill
// it in their constructors, so each class keeps its own name (part of the
// request's identity and of every log line about it).
template <typename T>
struct ApisRequestDef {
    QString className;
    QUrl uri;
    HttpsMethod method = HttpsMethod::get;
    RequestBody data;
    bool authorized = false;
    bool refresh = false;
    int retries = HttpsRequestBase::kDefaultRetries;
    typename HttpsRequest<T>::Transform transform;
};

// A GET of `uri` without the user's token (the catalogue's and the other
// streaming service's public answers), its reply read by `transform`.
template <typename T>
[[nodiscard]] ApisRequestDef<T> publicGetDef(const char *className, QUrl uri, bool refresh,
                                             typename HttpsRequest<T>::Transform transform) {
    ApisRequestDef<T> def;
    def.className = QString::fromLatin1(className);
    def.uri = std::move(uri);
    def.method = HttpsMethod::get;
    def.authorized = false;
    def.refresh = refresh;
    def.transform = std::move(transform);
    return def;
}

// A call of `method` on `uri` with the user's token (the library's and the
// ratings' requests), to be completed by the caller.
template <typename T>
[[nodiscard]] ApisRequestDef<T> authorizedDef(const char *className, QUrl uri, HttpsMethod method) {
    ApisRequestDef<T> def;
    def.className = QString::fromLatin1(className);
    def.uri = std::move(uri);
    def.method = method;
    def.authorized = true;
    return def;
}

template <typename T>
class ApisRequest : public HttpsRequest<T> {
public:
    using Transform = typename HttpsRequest<T>::Transform;

    explicit ApisRequest(ApisRequestDef<T> def) : m_def(std::move(def)) {}

    [[nodiscard]] QString className() const override { return m_def.className; }
    [[nodiscard]] QUrl uri() const override { return m_def.uri; }
    [[nodiscard]] HttpsMethod method() const override { return m_def.method; }
    [[nodiscard]] RequestBody data() const override { return m_def.data; }
    [[nodiscard]] bool authorized() const override { return m_def.authorized; }
    [[nodiscard]] int retries() const override { return m_def.retries; }
    [[nodiscard]] bool refresh() const override { return m_def.refresh; }
    [[nodiscard]] Transform transform() const override { return m_def.transform; }

private:
    ApisRequestDef<T> m_def;
};

// The reply of a request without a transform: nothing is read from it.
struct ApisNoResult {};

} // namespace lirva::app::services::network
