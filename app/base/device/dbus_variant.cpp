/*
 * Unwraps D-Bus variants layer by layer, whether Qt has already turned a layer into a QDBusVariant
 * or still holds it as a QDBusArgument.
 */
#include "app/base/device/dbus_variant.h"

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusVariant>

namespace lirva::app::base::device {

QVariant innermostDBusValue(QVariant value) {
    for (int depth = 0; depth < 3; ++depth) {
        if (value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        } else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument argument = value.value<QDBusArgument>();
            // An argument that holds an array, a map or a structure is itself the value, so it is
            // returned undecoded.
            if (argument.currentType() != QDBusArgument::VariantType) {
                break;
            }
            value = qdbus_cast<QDBusVariant>(argument).variant();
        } else {
            break;
        }
    }
    return value;
}

} // namespace lirva::app::base::device
