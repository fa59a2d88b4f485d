/*
 * Loads the application's configuration from JSON and writes it back. fromJson decodes the bytes
 * and hands the result to fromMap, where a missing environment or endpoint throws, so no
 * half-filled configuration is returned; the flag and the two ids may be null. toJson encodes what
 * toMap builds, and the keys there must stay the same as those fromMap reads. The host getters
 * work out their answers from endpoint properties on each call.
 */
#include "app/base/config/app_config.h"

#include "utils/base_exception.h"
#include "utils/dynamic_casts.h"
#include "utils/transformer_json.h"

namespace lirva::app::base::config {

namespace {

using utils::DynamicCasts;
using utils::Json;

// There is no fallback: a null or unknown name stops loading, so a mistyped environment cannot
// quietly run as dev.
di::Environment readEnvironment(const Json &value) {
    if (value.is_null()) {
        throw utils::RequiredException(QStringLiteral("AppConfig: \"environment\" is missing"));
    }
    const QString name = DynamicCasts::asrString(value);
    const std::optional<di::Environment> environment = di::environmentFromName(name);
    if (!environment) {
        throw utils::RequiredException(QStringLiteral("AppConfig: unknown environment ") + name);
    }
    return *environment;
}

// A boolean as is, the integer 1, or a text equal to "true" in any case.
bool readFlag(const Json &value) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number_integer()) {
        // The JSON library stores integers as signed or unsigned, and each is compared in its own
        // type. A very large unsigned value is thus never converted before the comparison.
        return value.is_number_unsigned() ? value.get<std::uint64_t>() == 1
                                          : value.get<std::int64_t>() == 1;
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>())
                   .compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    }
    // Null, a fraction such as 1.0, arrays and objects count as false rather than as errors.
    return false;
}

std::optional<QString> optionalText(const Json &value) {
    return value.is_null() ? std::nullopt : std::optional<QString>(DynamicCasts::asrString(value));
}

ApiBase readEndpoint(const Json &map, std::string_view key) {
    const Json &value = DynamicCasts::field(map, key);
    // Checked ahead of ApiBase::fromMap so that the error can name the endpoint. A value of
    // another kind, such as a text, is reported as missing too. The key goes into the message with
    // its length because a string_view need not end in a null character.
    if (!value.is_object()) {
        throw utils::RequiredException(QStringLiteral("AppConfig: endpoint \"") +
                                       QLatin1String(key.data(), key.size()) +
                                       QStringLiteral("\" is missing"));
    }
    return ApiBase::fromMap(value);
}

} // namespace

// The flag starts as true here, whereas fromMap turns a null flag into false.
AppConfig AppConfig::empty() {
    AppConfig config;
    config.environment = di::Environment::dev;
    config.useJsonApi = true;
    config.appleApi = ApiBase::empty();
    config.lirvaApi = ApiBase::empty();
    config.spotifyApi = ApiBase::empty();
    config.spotifyBase = ApiBase::empty();
    config.spotifyPartner = ApiBase::empty();
    return config;
}

AppConfig AppConfig::fromMap(const Json &map) {
    const Json &object = DynamicCasts::asrMap(map);
    AppConfig config;
    config.environment = readEnvironment(DynamicCasts::field(object, "environment"));
    config.useJsonApi = readFlag(DynamicCasts::field(object, "useJsonApi"));
    // The spelling of this key belongs to the format, and toMap writes the same one. As the value
    // is optional, a change on one side alone would raise no error and just lose the id.
    config.localizationDestributionId =
        optionalText(DynamicCasts::field(object, "localizationDestributionId"));
    config.nameId = optionalText(DynamicCasts::field(object, "nameId"));
    config.appleApi = readEndpoint(object, "appleApi");
    config.lirvaApi = readEndpoint(object, "lirvaApi");
    config.spotifyApi = readEndpoint(object, "spotifyApi");
    config.spotifyBase = readEndpoint(object, "spotifyBase");
    config.spotifyPartner = readEndpoint(object, "spotifyPartner");
    return config;
}

// The bytes are taken by value and moved on, so the caller's buffer need not last until decoding
// ends. Exceptions from fromMap reach whoever awaits the task.
QCoro::Task<AppConfig> AppConfig::fromJson(QByteArray text) {
    const Json map = co_await utils::TransformerJson::decode(std::move(text));
    co_return fromMap(map);
}

// Splits one comma-separated property: "One, ,two" gives "one" and "two". A missing property gives
// an empty list, and order and duplicates are kept.
QStringList AppConfig::webHosts() const {
    QStringList hosts;
    const QStringList entries =
        lirvaApi.properties.value(QStringLiteral("webHosts")).split(QLatin1Char(','));
    for (const QString &entry : entries) {
        const QString host = entry.trimmed().toLower();
        if (!host.isEmpty()) {
            hosts << host;
        }
    }
    return hosts;
}

// A host of only white space counts as unset and gives the default, so the result is never empty.
QString AppConfig::musicWebHost() const {
    const QString host = appleApi.properties.value(QStringLiteral("webHost")).trimmed().toLower();
    return host.isEmpty() ? QStringLiteral("music.apple.com") : host;
}

Json AppConfig::toMap() const {
    const auto optional = [](const std::optional<QString> &text) {
        return text ? Json(text->toStdString()) : Json();
    };
    Json map = Json::object();
    // The text must be one that environmentFromName accepts, or the written configuration cannot
    // be loaded again.
    map["environment"] = di::environmentText(environment).toStdString();
    map["localizationDestributionId"] = optional(localizationDestributionId);
    map["nameId"] = optional(nameId);
    // Written as a plain boolean even when it was read from 1 or "true".
    map["useJsonApi"] = useJsonApi;
    map["appleApi"] = appleApi.toMap();
    map["lirvaApi"] = lirvaApi.toMap();
    map["spotifyApi"] = spotifyApi.toMap();
    map["spotifyBase"] = spotifyBase.toMap();
    map["spotifyPartner"] = spotifyPartner.toMap();
    return map;
}

QByteArray AppConfig::toJson() const {
    return utils::JsonSync::encodeBytes(toMap());
}

} // namespace lirva::app::base::config
