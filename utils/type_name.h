#pragma once

#include <QtCore/QString>

#include <exception>
#include <typeinfo>

namespace lirva::utils {

// The readable C++ name of a type, namespaces included.
[[nodiscard]] QString demangledTypeName(const std::type_info &type);

// The class name without namespaces or template arguments: the tag and logger
// name convention of the application ("AlbumBloc", "LoadAlbumEvent").
[[nodiscard]] QString shortTypeName(const std::type_info &type);

template <typename T>
[[nodiscard]] QString shortTypeName() {
    return shortTypeName(typeid(T));
}

// A description of a caught error: its type and text. Used where an error is
// only shown or logged.
struct ErrorDescription {
    QString type;
    QString text;
};

[[nodiscard]] ErrorDescription describeError(const std::exception_ptr &error);

} // namespace lirva::utils
