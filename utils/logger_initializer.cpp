/*
 * Turns the JSON configuration into a map from logger name to level, each entry point handing on
 * to the next: asset, text, JSON. The map doubles as the loaded flag: a successful load leaves at
 * least "common" in it, so later loads return early, while a failed one leaves it empty and can be
 * tried again.
 */
#include "utils/logger_initializer.h"

#include "utils/asset_loader.h"
#include "utils/base_exception.h"

namespace lirva::utils {

void LoggerInitializer::initialize(const AssetLoader &assets) {
    if (!levels_.isEmpty()) {
        return;
    }
    initializeFromText(assets.read(QString::fromLatin1(kAssetPath)));
}

void LoggerInitializer::initializeFromText(const QByteArray &text) {
    if (!levels_.isEmpty()) {
        return;
    }
    initializeFromJson(JsonSync::decode(text));
}

void LoggerInitializer::initializeFromJson(const Json &config) {
    if (!levels_.isEmpty()) {
        return;
    }
    if (!config.is_object()) {
        throw BaseException(
            L10NMessage::defaultOnly(QStringLiteral("The log configuration is not a JSON object")));
    }
    for (auto it = config.begin(); it != config.end(); ++it) {
        try {
            if (it.value().is_null() || !it.value().is_string()) {
                continue;
            }
            const QString name = QString::fromStdString(it.key());
            // A string that names no level is skipped like a non-string value: if no entry is
            // usable, the map ends up as just "common" at `warning`.
            if (const std::optional<LogLevel> level =
                    logLevelFromName(QString::fromStdString(it.value().get<std::string>()))) {
                levels_.insert(name, *level);
            }
        } catch (const std::exception &) {
            // One unreadable entry must not cost the others.
            continue;
        }
    }
    const QString common = QStringLiteral("common");
    if (!levels_.contains(common)) {
        levels_.insert(common, LogLevel::warning);
    }
}

LogLevel LoggerInitializer::logLevelFor(const QString &name) const {
    if (const auto it = levels_.constFind(name); it != levels_.cend()) {
        return *it;
    }
    if (const auto it = levels_.constFind(QStringLiteral("common")); it != levels_.cend()) {
        return *it;
    }
    // Reached only while nothing is loaded, as a load guarantees "common".
    return LogLevel::extended;
}

} // namespace lirva::utils
