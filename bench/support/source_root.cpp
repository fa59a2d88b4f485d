#include "bench/support/source_root.h"

namespace lirva::bench {

QString sourceRoot() {
    return QStringLiteral(LIRVA_BENCH_SOURCE_ROOT);
}

} // namespace lirva::bench
