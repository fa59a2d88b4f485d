#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

namespace lirva::fuzz {

// The fuzzer's bytes as Qt types, without copying more than once.
QByteArray toBytes(const std::uint8_t *data, std::size_t size);
// The bytes read as UTF-8, invalid sequences replaced, as text from the
// network or a link arrives.
QString toText(const std::uint8_t *data, std::size_t size);

// Entry points that need Qt's event loop objects (timers, resources) call this
// first; one application object lives for the whole process.
void ensureCoreApplication();

} // namespace lirva::fuzz
