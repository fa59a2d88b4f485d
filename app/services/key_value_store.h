#pragma once

#include "toolkit/value.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <optional>

class QSettings;

namespace lirva::app::services {

// The few preferences these services keep (push token, hint counters, song
// filters). Values are JSON values; writes are not awaited and a failed one
// is not reported.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    [[nodiscard]] virtual std::optional<toolkit::Value> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const toolkit::Value &value) = 0;

    // Typed reads: the default when the key is unset or holds another kind.
    [[nodiscard]] bool boolValue(const QString &key, bool fallback = false) const;
    [[nodiscard]] qint64 intValue(const QString &key, qint64 fallback = 0) const;
    [[nodiscard]] std::optional<QString> textValue(const QString &key) const;
};

class InMemoryKeyValueStore final : public KeyValueStore {
public:
    [[nodiscard]] std::optional<toolkit::Value> value(const QString &key) const override;
    void setValue(const QString &key, const toolkit::Value &value) override;

private:
    QHash<QString, toolkit::Value> values_;
};

// Values as JSON texts in an INI file the caller names (the app's state
// folder), so the store is readable and portable.
class SettingsKeyValueStore final : public KeyValueStore {
public:
    explicit SettingsKeyValueStore(const QString &filePath);
    ~SettingsKeyValueStore() override;

    [[nodiscard]] std::optional<toolkit::Value> value(const QString &key) const override;
    void setValue(const QString &key, const toolkit::Value &value) override;

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace lirva::app::services
