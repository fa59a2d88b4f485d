#pragma once

#include "utils/type_name.h"

#include <QtCore/QString>

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace lirva::bloc {

enum class QvStateStatus {
    loading,
    empty,
    data,
    error
};

[[nodiscard]] QString toString(QvStateStatus status);

namespace state_detail {

template <typename T>
QString describe(const T &value) {
    if constexpr (requires {
                      { value.toString() } -> std::convertible_to<QString>;
                  }) {
        return value.toString();
    } else if constexpr (std::convertible_to<T, QString>) {
        return QString(value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return QString::number(value);
    } else {
        return utils::shortTypeName<T>();
    }
}

inline QString describeError(const std::exception_ptr &error) {
    return utils::describeError(error).text;
}

} // namespace state_detail

// The changes a copy makes; an unset member keeps the current value.
template <typename Data>
struct QvStateChanges {
    std::optional<Data> data = std::nullopt;
    std::exception_ptr error = nullptr;
    std::optional<bool> isLoading = std::nullopt;
    // Copies cannot clear by leaving a member unset; these say so explicitly.
    bool clearData = false;
    bool clearError = false;
};

// The state record of every bloc: an immutable value whose copies carry the
// next version, so two consecutive states are never equal and every emitted
// copy reaches the listeners. `Derived` is the concrete state class; it needs
// a constructor (version, isLoading, data, error).
template <typename Derived, typename Data>
class QvStateBase {
public:
    using DataType = Data;

    QvStateBase() = default;
    QvStateBase(int version, bool isLoading, std::optional<Data> data, std::exception_ptr error)
        : version_(version)
        , isLoading_(isLoading)
        , data_(std::move(data))
        , error_(std::move(error)) {}

    [[nodiscard]] int version() const { return version_; }
    [[nodiscard]] bool isLoading() const { return isLoading_; }
    [[nodiscard]] const std::optional<Data> &data() const { return data_; }
    [[nodiscard]] const std::exception_ptr &error() const { return error_; }

    [[nodiscard]] QvStateStatus status() const {
        if (isLoading_) {
            return QvStateStatus::loading;
        }
        if (error_) {
            return QvStateStatus::error;
        }
        return data_ ? QvStateStatus::data : QvStateStatus::empty;
    }
    [[nodiscard]] bool isNotEmpty() const { return data_.has_value(); }
    [[nodiscard]] bool hasNoData() const { return !data_.has_value(); }

    [[nodiscard]] Derived copy(QvStateChanges<Data> changes = {}) const {
        // Built by assignment, never from a conditional of two optionals:
        // g++ 12 at -O3 then reports the copy's payload as maybe unset.
        std::optional<Data> data;
        if (changes.data) {
            data = std::move(changes.data);
        } else if (!changes.clearData) {
            data = data_;
        }
        std::exception_ptr error = changes.clearError ? std::exception_ptr() : error_;
        if (changes.error) {
            error = changes.error;
        }
        return Derived(version_ + 1, changes.isLoading.value_or(isLoading_), std::move(data),
                       error);
    }

    [[nodiscard]] Derived copyWithoutError(std::optional<Data> data = std::nullopt,
                                           std::optional<bool> isLoading = std::nullopt) const {
        return copy(
            {.data = std::move(data), .error = {}, .isLoading = isLoading, .clearError = true});
    }

    // The four-way choice of a view: loading gets the current data (possibly
    // none), empty nothing, data the data, error the error.
    template <typename OnLoading, typename OnEmpty, typename OnData, typename OnError>
    decltype(auto) when(OnLoading &&onLoading, OnEmpty &&onEmpty, OnData &&onData,
                        OnError &&onError) const {
        switch (status()) {
        case QvStateStatus::loading:
            return onLoading(data_);
        case QvStateStatus::empty:
            return onEmpty();
        case QvStateStatus::data:
            return onData(*data_);
        case QvStateStatus::error:
            return onError(error_);
        }
        throw std::logic_error("Unexpected QvStateStatus value");
    }

    friend bool operator==(const QvStateBase &a, const QvStateBase &b) {
        return a.version_ == b.version_ && a.isLoading_ == b.isLoading_ && a.data_ == b.data_ &&
               a.error_ == b.error_;
    }

    [[nodiscard]] QString toString() const {
        QString text = QStringLiteral("State: ") + QString::number(version_) + QLatin1Char(':') +
                       bloc::toString(status()) + QLatin1Char('|') +
                       (isLoading_ ? QStringLiteral("true") : QStringLiteral("false")) +
                       QStringLiteral("| ");
        text += error_ ? QStringLiteral("error: ") + state_detail::describeError(error_) +
                             QLatin1Char(',')
                       : QStringLiteral(",");
        text += data_ ? QStringLiteral("data: ") + state_detail::describe(*data_) + QLatin1Char(',')
                      : QStringLiteral(",");
        return text;
    }

private:
    int version_ = 0;
    bool isLoading_ = false;
    std::optional<Data> data_;
    std::exception_ptr error_;
};

// The ready-made state over a feature's view model.
template <typename Data>
class QvState final : public QvStateBase<QvState<Data>, Data> {
public:
    using QvStateBase<QvState<Data>, Data>::QvStateBase;

    // The first state of a bloc (version 0).
    [[nodiscard]] static QvState initial(bool isLoading, std::optional<Data> data = std::nullopt) {
        return QvState(0, isLoading, std::move(data), {});
    }
};

// The same record for blocs over generic data; its view choice has no empty
// callback (an empty state gives a default-constructed result).
template <typename Data>
class QvGenericState final : public QvStateBase<QvGenericState<Data>, Data> {
    using Base = QvStateBase<QvGenericState<Data>, Data>;

public:
    using Base::Base;

    [[nodiscard]] static QvGenericState initial(bool isLoading,
                                                std::optional<Data> data = std::nullopt) {
        return QvGenericState(0, isLoading, std::move(data), {});
    }

    template <typename OnData, typename OnLoading, typename OnError>
    auto whenView(OnData &&onData, OnLoading &&onLoading, OnError &&onError) const
        -> decltype(onData(std::declval<const Data &>())) {
        using Result = decltype(onData(std::declval<const Data &>()));
        return Base::when(
            std::forward<OnLoading>(onLoading), []() { return Result{}; },
            std::forward<OnData>(onData), std::forward<OnError>(onError));
    }

    [[nodiscard]] QString toString() const {
        return QStringLiteral("State: version: ") + QString::number(this->version()) +
               QStringLiteral(", status: ") + bloc::toString(this->status()) +
               QStringLiteral(", isLoading: ") +
               (this->isLoading() ? QStringLiteral("true") : QStringLiteral("false")) +
               QStringLiteral(", error: ") +
               (this->error() ? state_detail::describeError(this->error())
                              : QStringLiteral("null")) +
               QStringLiteral(", data: ") +
               (this->data() ? state_detail::describe(*this->data()) : QStringLiteral("null"));
    }
};

// Free form of the view choice: `when(state, onLoading, onEmpty, onData, onError)`.
template <typename State, typename OnLoading, typename OnEmpty, typename OnData, typename OnError>
decltype(auto) when(const State &state, OnLoading &&onLoading, OnEmpty &&onEmpty, OnData &&onData,
                    OnError &&onError) {
    return state.when(std::forward<OnLoading>(onLoading), std::forward<OnEmpty>(onEmpty),
                      std::forward<OnData>(onData), std::forward<OnError>(onError));
}

} // namespace lirva::bloc
