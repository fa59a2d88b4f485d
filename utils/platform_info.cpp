/*
 * Reads the system locale once; later changes go unseen.
 */
#include "utils/platform_info.h"

#include <QtCore/QLocale>

namespace lirva::utils {

QString PlatformInfo::localeName() {
    static const QString name = QLocale::system().name();
    return name;
}

} // namespace lirva::utils
