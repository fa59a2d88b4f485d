#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace lirva::utils {

// Reads files shipped with the application ("assets/config/log_config.json").
// Roots are searched in order: the compiled-in resources (":/assets"), then
// the folder named by LIRVA_ASSETS_DIR, then <exe dir>/../share/lirva/assets.
class AssetLoader {
public:
    AssetLoader();
    // Only these roots, each a folder that plays the role of "assets/".
    explicit AssetLoader(QStringList roots);

    [[nodiscard]] static QStringList defaultRoots();
    [[nodiscard]] const QStringList &roots() const { return roots_; }

    // The file's bytes; `assetPath` is relative, with or without the leading
    // "assets/". Throws `BaseException` when the path is unsafe or no root has it.
    [[nodiscard]] QByteArray read(const QString &assetPath) const;
    [[nodiscard]] std::optional<QByteArray> tryRead(const QString &assetPath) const;

private:
    QStringList roots_;
};

} // namespace lirva::utils
