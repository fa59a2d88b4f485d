#pragma once

#include "utils/logger_output.h"

namespace lirva::utils {

// The sink used when the application registers none: one line per call on
// the debug console (Qt's message handler).
class DebugConsoleOutput final : public LoggerOutput {
public:
    using LoggerOutput::LoggerOutput;

    // The text of one record, also used by other text sinks.
    [[nodiscard]] static QString format(const LogRecord &record);

protected:
    void write(const LogRecord &record) override;
};

} // namespace lirva::utils
