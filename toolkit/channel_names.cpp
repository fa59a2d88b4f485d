/*
 * Keeps one prefix for the whole process behind a mutex: value() copies it out under the lock, and
 * setting an empty text restores the default.
 */
#include "toolkit/channel_names.h"

#include <QtCore/QMutex>

namespace lirva::toolkit {

namespace {
QMutex prefixMutex;
QString &prefixSlot() {
    static QString prefix = QString::fromLatin1(ChannelPrefix::kDefault);
    return prefix;
}
} // namespace

QString ChannelPrefix::value() {
    const QMutexLocker lock(&prefixMutex);
    return prefixSlot();
}

void ChannelPrefix::set(const QString &prefix) {
    const QMutexLocker lock(&prefixMutex);
    prefixSlot() = prefix.isEmpty() ? QString::fromLatin1(kDefault) : prefix;
}

} // namespace lirva::toolkit
