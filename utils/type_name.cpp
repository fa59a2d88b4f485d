/*
 * Turns runtime type information and caught exceptions into text for display. Type names are
 * demangled through the C++ ABI, then cut down to the bare class name. Error descriptions rethrow
 * the exception to learn its type and pair that short name with its message.
 */
#include "utils/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace lirva::utils {

QString demangledTypeName(const std::type_info &type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence the free deleter.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !name) {
        return QString::fromLatin1(type.name());
    }
    return QString::fromUtf8(name.get());
}

QString shortTypeName(const std::type_info &type) {
    QString name = demangledTypeName(type);
    // Drop template arguments first so that their namespaces don't confuse the cut.
    const qsizetype angle = name.indexOf(QLatin1Char('<'));
    if (angle >= 0) {
        // For example, "std::vector<app::Song>" becomes "std::vector" here and "vector" below.
        name.truncate(angle);
    }
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    if (colons >= 0) {
        name = name.mid(colons + 2);
    }
    return name;
}

ErrorDescription describeError(const std::exception_ptr &error) {
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Because e is a reference to a polymorphic type, typeid gives the thrown class, not
        // std::exception.
        return {shortTypeName(typeid(e)), QString::fromUtf8(e.what())};
    } catch (const QString &text) {
        return {QStringLiteral("QString"), text};
    } catch (...) {
        return {QStringLiteral("unknown"), QStringLiteral("unknown error")};
    }
}

} // namespace lirva::utils
