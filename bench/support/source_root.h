#pragma once

#include <QtCore/QString>

namespace lirva::bench {

// The checkout the benchmarks were built from, for the fixtures kept in it.
// The path lives in this one small unit only, so the benchmarks' own large
// units compile the same in every clone and come from the compiler cache.
[[nodiscard]] QString sourceRoot();

} // namespace lirva::bench
