/*
 * Captures the calling thread's stack through glibc's backtrace functions and formats it as
 * numbered text, at most 48 frames deep.
 */
#include "utils/stack_trace.h"

#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace lirva::utils {

QString StackTrace::current(int skipFrames) {
    constexpr int kMaxFrames = 48;
    std::array<void *, kMaxFrames> frames{};
    const int count = backtrace(frames.data(), kMaxFrames);
    // The array and its strings are one malloc block, so a single free of the array releases
    // everything.
    const std::unique_ptr<char *, decltype(&std::free)> symbols(
        backtrace_symbols(frames.data(), count), &std::free);
    if (!symbols) {
        return {};
    }
    QString text;
    for (int i = skipFrames; i < count; ++i) {
        // Numbering restarts after the skipped frames: with skipFrames 1, frame 1 prints as #0.
        text += QStringLiteral("#%1 ").arg(i - skipFrames);
        text += QString::fromLocal8Bit(symbols.get()[i]);
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace lirva::utils
