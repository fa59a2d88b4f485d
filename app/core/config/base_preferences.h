#pragma once

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace lirva::app::core::config {

class BasePreferencesError : public std::runtime_error {
public:
    explicit BasePreferencesError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// A small persistent key-value store that outlives sign-outs: the device id
// of the test environments and the update-feed address.
class BasePreferences {
public:
    virtual ~BasePreferences() = default;
    // Throw BasePreferencesError when the store cannot be read or written.
    [[nodiscard]] virtual std::optional<QString> read(const QString &key) const = 0;
    virtual void write(const QString &key, const QString &value) = 0;
};

// An INI file (by default "base_pref.ini" in the application's data folder).
class SettingsBasePreferences final : public BasePreferences {
public:
    explicit SettingsBasePreferences(QString filePath = defaultPath());

    [[nodiscard]] static QString defaultPath();
    [[nodiscard]] const QString &filePath() const { return m_filePath; }

    [[nodiscard]] std::optional<QString> read(const QString &key) const override;
    void write(const QString &key, const QString &value) override;

private:
    QString m_filePath;
};

} // namespace lirva::app::core::config
