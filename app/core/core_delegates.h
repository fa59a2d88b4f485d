#pragma once

#include "app/base/di/di_delegate.h"

namespace lirva::app::core {

// Critical hook of the logger: loads the log levels of the configuration
// asset and re-levels every logger.
class LoggerDelegate final : public base::di::CriticalDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("LoggerDi"); }
    void registerCritical(base::di::ServiceContainer &container) override;
};

// Critical hook of the worker pool for CPU-bound work.
class ComputerDelegate final : public base::di::CriticalDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("ComputerDi"); }
    void registerCritical(base::di::ServiceContainer &container) override;
};

} // namespace lirva::app::core
