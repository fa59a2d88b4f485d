#include "bloc/bloc_observer.h"

#include "bloc/error_analytics.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"

#include <QtCore/QMutex>

namespace lirva::bloc {

namespace {

struct ObserverSlot {
    QMutex mutex;
    std::shared_ptr<BlocObserver> observer;
};

ObserverSlot &slot() {
    static ObserverSlot instance;
    return instance;
}

} // namespace

std::shared_ptr<BlocObserver> BlocObserver::current() {
    ObserverSlot &s = slot();
    const QMutexLocker lock(&s.mutex);
    return s.observer;
}

void BlocObserver::install(std::shared_ptr<BlocObserver> observer) {
    ObserverSlot &s = slot();
    const QMutexLocker lock(&s.mutex);
    s.observer = std::move(observer);
}

SimpleBlocObserver::SimpleBlocObserver(std::shared_ptr<ErrorAnalytics> analytics)
    : analytics_(std::move(analytics)) {}

void SimpleBlocObserver::onEvent(const QString &blocName, const QString &event) {
    utils::LoggerDi::logger(blocName).i(event, blocName);
}

void SimpleBlocObserver::onTransition(const QString &blocName, const QString &transition) {
    utils::LoggerDi::logger(blocName).i(transition, blocName);
}

void SimpleBlocObserver::onError(const QString &blocName, const std::exception_ptr &error,
                                 const QString &stackTrace) {
    const utils::LogError logError(error);
    utils::LoggerDi::logger(blocName).e(logError.text(), logError, blocName, stackTrace);
    if (analytics_) {
        utils::spawn(analytics_->errorAsync(error, stackTrace));
    }
}

} // namespace lirva::bloc
