/*
 * Keeps string values in an INI file through `QSettings`, opened anew by each read and write, so
 * that only the path is held between calls. A missing key is a normal empty answer, while trouble
 * with the file is thrown as `BasePreferencesError`.
 */
#include "app/core/config/base_preferences.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

namespace lirva::app::core::config {

SettingsBasePreferences::SettingsBasePreferences(QString filePath)
    : m_filePath(std::move(filePath)) {}

QString SettingsBasePreferences::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("base_pref.ini"));
}

std::optional<QString> SettingsBasePreferences::read(const QString &key) const {
    const QSettings settings(m_filePath, QSettings::IniFormat);
    // Checked before the look-up, since an unreadable file would otherwise pass for a missing key.
    if (settings.status() != QSettings::NoError) {
        throw BasePreferencesError(QStringLiteral("Base preferences unreadable: ") + m_filePath);
    }
    const QVariant value = settings.value(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

void SettingsBasePreferences::write(const QString &key, const QString &value) {
    // `mkpath` also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath())) {
        throw BasePreferencesError(QStringLiteral("Base preferences folder cannot be made: ") +
                                   m_filePath);
    }
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, value);
    // `setValue` changes only memory; `sync` writes the file now, so the status below tells
    // whether that worked.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw BasePreferencesError(QStringLiteral("Base preferences not written: ") + m_filePath);
    }
}

} // namespace lirva::app::core::config
