#pragma once

#include <QtCore/QString>

#include <exception>
#include <memory>

namespace lirva::bloc {

class ErrorAnalytics;

// Sees every bloc's events, transitions and errors. One observer is installed
// for the process at start-up; a bloc keeps the observer that was installed
// when it was made for events and transitions, and reports errors to the one
// installed when the error happens.
class BlocObserver {
public:
    virtual ~BlocObserver() = default;

    virtual void onEvent(const QString &blocName, const QString &event) = 0;
    virtual void onTransition(const QString &blocName, const QString &transition) = 0;
    virtual void onError(const QString &blocName, const std::exception_ptr &error,
                         const QString &stackTrace) = 0;

    [[nodiscard]] static std::shared_ptr<BlocObserver> current();
    static void install(std::shared_ptr<BlocObserver> observer);
};

// The start-up observer: logs under the logger named after the bloc's class
// and reports errors to analytics.
class SimpleBlocObserver final : public BlocObserver {
public:
    explicit SimpleBlocObserver(std::shared_ptr<ErrorAnalytics> analytics);

    void onEvent(const QString &blocName, const QString &event) override;
    void onTransition(const QString &blocName, const QString &transition) override;
    void onError(const QString &blocName, const std::exception_ptr &error,
                 const QString &stackTrace) override;

private:
    std::shared_ptr<ErrorAnalytics> analytics_;
};

} // namespace lirva::bloc
