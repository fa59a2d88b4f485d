#pragma once

#include "utils/json_sync.h"
#include "utils/log_level.h"

#include <QtCore/QHash>
#include <QtCore/QString>

namespace lirva::utils {

class AssetLoader;

// The log levels of the configuration asset, by logger name.
class LoggerInitializer {
public:
    static constexpr const char *kAssetPath = "assets/config/log_config.json";

    LoggerInitializer() = default;

    // Loads the levels once (a second call does nothing). A missing asset or
    // text that is not a JSON object throws; a bad entry is skipped.
    void initialize(const AssetLoader &assets);
    void initializeFromText(const QByteArray &text);
    void initializeFromJson(const Json &config);

    // The configured level of `name`, else that of "common", else `extended`.
    [[nodiscard]] LogLevel logLevelFor(const QString &name) const;
    [[nodiscard]] bool isEmpty() const { return levels_.isEmpty(); }
    [[nodiscard]] const QHash<QString, LogLevel> &levels() const { return levels_; }

private:
    QHash<QString, LogLevel> levels_;
};

} // namespace lirva::utils
