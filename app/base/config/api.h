#pragma once

#include "app/base/config/api_base.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <utility>
#include <vector>

namespace lirva::app::base::config {

// One API of an endpoint; the network services decide which path text each
// stands for under which endpoint.
enum class ApiPath {
    albums,
    auth,
    catalog,
    getToken,
    meLibrary,
    meRating,
    partnerSpotify,
    playlist,
    playlists,
    spotify,
    token,
    tracks
};

// "ApiPath." followed by the value name.
[[nodiscard]] QString apiPathText(ApiPath path);

// The last part of a request path, as path text: a value from elsewhere (an
// id from a link, another user's name) enters it only through segment().
class EndPoint {
public:
    // A fixed path written in the code ("songs", "add/push"), kept as it is.
    [[nodiscard]] static EndPoint withoutParams(QString path) { return EndPoint(std::move(path)); }
    [[nodiscard]] static EndPoint emptyParams() { return EndPoint(QString()); }
    // "<base>/<each value as one segment, joined by '/'>" (playlists/<id>/tracks).
    // Throws RequiredException for a value segment() refuses.
    [[nodiscard]] static EndPoint withParamListInTheEnd(const QString &base,
                                                        const QStringList &params);

    // `value` percent-encoded as exactly one path segment: "/", "?", "#", "%"
    // and every other reserved character are escaped, so the value can never
    // add a segment, end the path or start a query. An empty value, "." and
    // ".." would still move the path and are refused with RequiredException.
    [[nodiscard]] static QString segment(const QString &value);

    [[nodiscard]] const QString &path() const { return m_path; }

private:
    explicit EndPoint(QString path) : m_path(std::move(path)) {}
    QString m_path;
};

// Query entries in order; a null value is left out, any other value goes in
// by its text form.
using QueryParameters = std::vector<std::pair<QString, utils::Json>>;

// One API ("me/ratings") of one endpoint.
class Api {
public:
    Api(QString path, ApiBase base) : m_path(std::move(path)), m_base(std::move(base)) {}

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const ApiBase &base() const { return m_base; }

    // Always https (but see ApiBase::pipelineUsesHttp): requests built here go
    // to the configured endpoint as is.
    // The endpoint's path text is taken as already encoded (see segment()).
    [[nodiscard]] QUrl
    getUrl(const EndPoint &endpoint,
           const std::optional<QueryParameters> &queryParameters = std::nullopt) const;

private:
    QString m_path;
    ApiBase m_base;
};

} // namespace lirva::app::base::config
