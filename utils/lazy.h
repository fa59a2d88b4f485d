#pragma once

#include "utils/logger_di.h"
#include "utils/stack_trace.h"
#include "utils/type_name.h"

#include <exception>
#include <functional>
#include <optional>

namespace lirva::utils {

// A value computed on first use. A producer that throws is logged and gives
// nothing; the next call tries again.
template <typename T>
class Lazy {
public:
    explicit Lazy(std::function<T()> producer) : producer_(std::move(producer)) {}

    [[nodiscard]] std::optional<T> valueOrDefault() {
        if (value_) {
            return value_;
        }
        try {
            value_ = producer_();
        } catch (const std::exception &error) {
            LoggerDi::logger(QStringLiteral("core"))
                .e(QStringLiteral("Lazy<") + shortTypeName<T>() +
                       QStringLiteral("> initFunc exception."),
                   LogError(error), QStringLiteral("Lazy"), StackTrace::current());
            return std::nullopt;
        }
        return value_;
    }

    [[nodiscard]] std::optional<T> operator()() { return valueOrDefault(); }
    [[nodiscard]] bool isProduced() const { return value_.has_value(); }

private:
    std::function<T()> producer_;
    std::optional<T> value_;
};

} // namespace lirva::utils
