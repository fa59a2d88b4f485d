#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

namespace lirva::host::platform {

// The program's information properties (keys such as
// "NSAppleMusicUsageDescription"), read at run time.
class BundleInfo {
public:
    BundleInfo() = default;
    explicit BundleInfo(QVariantMap values) : m_values(std::move(values)) {}

    // The properties this program ships with on the desktop.
    [[nodiscard]] static BundleInfo desktopDefaults();

    [[nodiscard]] QVariant value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value) { m_values.insert(key, value); }
    void remove(const QString &key) { m_values.remove(key); }

    // A value that is a non-empty text.
    [[nodiscard]] bool hasNonEmptyText(const QString &key) const;

private:
    QVariantMap m_values;
};

inline constexpr auto kMusicUsageDescriptionKey = "NSAppleMusicUsageDescription";

} // namespace lirva::host::platform
