#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>

namespace lirva::bloc {

// The part of the analytics service that bloc errors are reported to.
class ErrorAnalytics {
public:
    virtual ~ErrorAnalytics() = default;
    virtual QCoro::Task<void> errorAsync(std::exception_ptr error, QString stackTrace) = 0;
};

} // namespace lirva::bloc
