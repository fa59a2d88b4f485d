#include "host/preview/sink_skew_slaving.h"

namespace lirva::host::preview {

std::int64_t SinkSkewSlaving::observe(std::uint64_t externalNs, std::uint64_t internalNs) {
    // The difference, in unsigned arithmetic first: a wrong reading may be
    // near the top of the clock's range.
    const bool ahead = internalNs >= externalNs;
    const std::uint64_t apart = ahead ? internalNs - externalNs : externalNs - internalNs;
    if (apart > static_cast<std::uint64_t>(kPlausibleSkewNs)) {
        ++m_leftOut;
        return 0;
    }
    const auto skew = ahead ? static_cast<std::int64_t>(apart) : -static_cast<std::int64_t>(apart);
    if (!m_averageSkewNs) {
        m_averageSkewNs = skew;
    } else {
        m_averageSkewNs = (31 * *m_averageSkewNs + skew) / 32;
    }
    const std::int64_t average = *m_averageSkewNs;
    if (average > kDriftBoundNs || average < -kDriftBoundNs) {
        // Corrected whole: the window's centre is where the clocks are now.
        m_averageSkewNs = 0;
        return average;
    }
    return 0;
}

void SinkSkewSlaving::discont() {
    m_averageSkewNs.reset();
}

} // namespace lirva::host::preview
