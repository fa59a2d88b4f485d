#pragma once

#include "app/base/config/api_base.h"
#include "app/base/di/environment.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

namespace lirva::app::base::config {

// The parsed configuration asset "assets/config/app_config.json".
struct AppConfig {
    di::Environment environment = di::Environment::dev;
    std::optional<QString> localizationDestributionId;
    std::optional<QString> nameId;
    bool useJsonApi = true;
    ApiBase appleApi;
    ApiBase lirvaApi;
    ApiBase spotifyApi;
    ApiBase spotifyBase;
    ApiBase spotifyPartner;

    // Environment dev, JSON API on, no ids, five empty endpoints.
    [[nodiscard]] static AppConfig empty();
    // Throws RequiredException for a missing or unknown "environment", a
    // missing endpoint map or "domain".
    [[nodiscard]] static AppConfig fromMap(const utils::Json &map);
    // Decodes off the UI thread for large texts; a syntax error reaches the
    // caller.
    [[nodiscard]] static QCoro::Task<AppConfig> fromJson(QByteArray text);

    // The product's web domains, where its share links point: the share-link
    // service's (lirvaApi) property "webHosts", a comma-separated list, each
    // entry trimmed and in lower case, empty entries left out. Empty when
    // the property is missing.
    [[nodiscard]] QStringList webHosts() const;
    // The music service's web site host, for its links: the music API's
    // (appleApi) property "webHost", trimmed and in lower case;
    // "music.apple.com" when it is missing or blank.
    [[nodiscard]] QString musicWebHost() const;

    [[nodiscard]] utils::Json toMap() const;
    [[nodiscard]] QByteArray toJson() const;

    friend bool operator==(const AppConfig &, const AppConfig &) = default;
};

} // namespace lirva::app::base::config
