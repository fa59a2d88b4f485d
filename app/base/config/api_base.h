#pragma once

#include "utils/json_sync.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace lirva::app::base::config {

// One configured backend endpoint.
struct ApiBase {
    std::optional<QString> name;
    // Host name, optionally with a port.
    QString domain;
    std::optional<QString> apiPrefix;
    std::optional<QString> version;
    QMap<QString, QString> properties;

    // Every text "" and no properties.
    [[nodiscard]] static ApiBase empty();
    // "domain" is required text; "name", "apiPrefix" and "version" take the
    // text form of any present value; "properties" is copied as texts.
    // Throws RequiredException.
    [[nodiscard]] static ApiBase fromMap(const utils::Json &map);
    [[nodiscard]] utils::Json toMap() const;

    // Plain http only for local hosts: localhost, ::1, names ending ".local"
    // and the private IPv4 ranges 10/8, 127/8, 172.16/12 and 192.168/16.
    [[nodiscard]] bool usesHttp() const;
    [[nodiscard]] static bool isLocalHost(const QString &domain);
    // localhost, ::1 and 127/8: this machine itself.
    [[nodiscard]] static bool isLoopbackHost(const QString &domain);
    // The request pipeline goes over https to every host, with one opening
    // for the local fake services: the property "plainHttp" set to "true" on
    // an endpoint whose host is a loopback address. Anywhere else the
    // property is ignored, so a configuration cannot downgrade a real host.
    [[nodiscard]] bool pipelineUsesHttp() const;
    // "http(s)://" + domain.
    [[nodiscard]] QString baseUrl() const;
    // The base URL followed by "/<prefix>/", or by "/" without a prefix.
    [[nodiscard]] QString url() const;

    friend bool operator==(const ApiBase &, const ApiBase &) = default;
};

} // namespace lirva::app::base::config
