/*
 * Copies raw fuzzer input into Qt values that own their data, and creates the Qt application
 * object on demand.
 */
#include "tests/fuzz/support/fuzz_input.h"

#include <QtCore/QCoreApplication>

namespace lirva::fuzz {

QByteArray toBytes(const std::uint8_t *data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

QString toText(const std::uint8_t *data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

void ensureCoreApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // QCoreApplication keeps references to argc and argv, so they are static like app; locals
    // would dangle once this call returns.
    static int argc = 1;
    static char name[] = "lirva-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace lirva::fuzz
