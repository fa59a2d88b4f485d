/*
 * Keeps small preferences as JSON values, either in memory or in an INI file. The typed reads sit
 * on the virtual value(), so both stores share one rule: an unset key or a value of another kind
 * gives the fallback or absent.
 */
#include "app/services/key_value_store.h"

#include "utils/bounded_json.h"

#include <QtCore/QSettings>

namespace lirva::app::services {

bool KeyValueStore::boolValue(const QString &key, bool fallback) const {
    const auto stored = value(key);
    // Kinds are not converted: a stored text "true" gives the fallback.
    return stored && stored->is_boolean() ? stored->get<bool>() : fallback;
}

qint64 KeyValueStore::intValue(const QString &key, qint64 fallback) const {
    const auto stored = value(key);
    return stored && stored->is_number_integer() ? stored->get<qint64>() : fallback;
}

std::optional<QString> KeyValueStore::textValue(const QString &key) const {
    const auto stored = value(key);
    if (!stored || !stored->is_string()) {
        return std::nullopt;
    }
    return toolkit::toQString(stored->get<std::string>());
}

std::optional<toolkit::Value> InMemoryKeyValueStore::value(const QString &key) const {
    const auto it = values_.constFind(key);
    if (it == values_.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

void InMemoryKeyValueStore::setValue(const QString &key, const toolkit::Value &value) {
    values_.insert(key, value);
}

SettingsKeyValueStore::SettingsKeyValueStore(const QString &filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
SettingsKeyValueStore::~SettingsKeyValueStore() = default;

std::optional<toolkit::Value> SettingsKeyValueStore::value(const QString &key) const {
    const QVariant stored = settings_->value(key);
    if (!stored.isValid()) {
        return std::nullopt;
    }
    // A hand-edited or damaged entry reads as unset rather than failing.
    try {
        return utils::BoundedJson::parse(stored.toString());
    } catch (const toolkit::Value::exception &) {
        return std::nullopt;
    }
}

void SettingsKeyValueStore::setValue(const QString &key, const toolkit::Value &value) {
    // The JSON text keeps the kind: the text true is stored with its quotes and the boolean
    // without, so value() can parse each back as what it was.
    settings_->setValue(key, toolkit::toQString(value.dump()));
}

} // namespace lirva::app::services
