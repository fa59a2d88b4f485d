#pragma once

#include <QtCore/QString>

namespace lirva::utils {

// The call stack at the point of the call, one frame a line, for diagnostics.
// Symbol names appear only where the binary exports them.
class StackTrace {
public:
    [[nodiscard]] static QString current(int skipFrames = 1);
};

} // namespace lirva::utils
