/*
 * Holds the information properties that ship on the desktop and the test for usable text.
 */
#include "host/platform/bundle_info.h"

namespace lirva::host::platform {

BundleInfo BundleInfo::desktopDefaults() {
    QVariantMap values;
    values.insert(QString::fromLatin1(kMusicUsageDescriptionKey),
                  QStringLiteral("Lirva plays your music and shows what is playing."));
    return BundleInfo(std::move(values));
}

bool BundleInfo::hasNonEmptyText(const QString &key) const {
    const QVariant value = m_values.value(key);
    // The type is checked first, since a number would also turn into text.
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty();
}

} // namespace lirva::host::platform
