/*
 * Turns logind's sleep signal, application state changes and network reachability changes into
 * returned() signals. The constructor subscribes to logind only; forApplication() adds the other
 * two sources and gives each its starting state. Each source decides by itself, from the last
 * state it remembered, so one absence can produce more than one signal, such as a resume followed
 * by the network coming back.
 */
#include "app/base/foreground/linux_foreground_returns.h"

#include "utils/clock.h"
#include "utils/logger.h"

#include <QtGui/QGuiApplication>

namespace lirva::app::base::foreground {

namespace {

const QString kTag = QStringLiteral("ForegroundReturns");

// Unknown is deliberately absent: it is neither down nor online, so it cannot start a network
// return.
bool isDown(QNetworkInformation::Reachability reachability) {
    return reachability == QNetworkInformation::Reachability::Disconnected ||
           reachability == QNetworkInformation::Reachability::Local ||
           reachability == QNetworkInformation::Reachability::Site;
}

} // namespace

LinuxForegroundReturns::LinuxForegroundReturns(utils::Clock &clock, utils::Logger &logger,
                                               QDBusConnection systemBus, QObject *parent)
    : ForegroundReturns(parent), clock_(clock), logger_(logger), bus_(std::move(systemBus)) {
    if (bus_.isConnected()) {
        // SLOT() is matched by text at run time, so renaming prepareForSleep or changing its bool
        // parameter breaks the subscription without a compile error. The result also tells the
        // destructor whether there is anything to disconnect.
        followsSleep_ =
            bus_.connect(QString::fromLatin1(kLogindService), QString::fromLatin1(kLogindPath),
                         QString::fromLatin1(kLogindInterface), QStringLiteral("PrepareForSleep"),
                         this, SLOT(prepareForSleep(bool)));
    }
    if (!followsSleep_) {
        logger_.w(QStringLiteral("Foreground returns: no logind on the system bus; a resume from "
                                 "sleep shows only as the network or a long inactivity"),
                  kTag);
    }
}

LinuxForegroundReturns::~LinuxForegroundReturns() {
    if (followsSleep_) {
        bus_.disconnect(QString::fromLatin1(kLogindService), QString::fromLatin1(kLogindPath),
                        QString::fromLatin1(kLogindInterface), QStringLiteral("PrepareForSleep"),
                        this, SLOT(prepareForSleep(bool)));
    }
}

std::unique_ptr<LinuxForegroundReturns>
LinuxForegroundReturns::forApplication(utils::Clock &clock, utils::Logger &logger) {
    auto returns =
        std::make_unique<LinuxForegroundReturns>(clock, logger, QDBusConnection::systemBus());
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        LinuxForegroundReturns *target = returns.get();
        // The signal reports changes only, so the current state is fed in first: an application
        // that starts inactive begins its spell here, and its first activation can count as a
        // return.
        target->applicationStateChanged(QGuiApplication::applicationState());
        QObject::connect(
            application, &QGuiApplication::applicationStateChanged, target,
            [target](Qt::ApplicationState state) { target->applicationStateChanged(state); });
    }
    returns->followNetworkInformation();
    return returns;
}

void LinuxForegroundReturns::followNetworkInformation() {
    // The backend has to be loaded before instance() is asked for, as that returns null without
    // one.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        logger_.i(QStringLiteral("Foreground returns: no network reachability backend"), kTag);
        return;
    }
    QNetworkInformation *information = QNetworkInformation::instance();
    if (information == nullptr) {
        return;
    }
    // The starting value lets a launch while offline count as down, so the first change to online
    // is reported.
    reachability_ = information->reachability();
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, this,
                     [this](QNetworkInformation::Reachability reachability) {
                         reachabilityChanged(reachability);
                     });
}

// Inactive at 10000 ms, hidden at 40000 and active at 75000 gives a spell of 65000, which is
// reported. A spell of exactly 60000 counts, while 59999 does not.
void LinuxForegroundReturns::applicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) {
        // Inactive, hidden or suspended: the spell starts at the first of
        // them and goes on through the others.
        if (!inactiveSinceMs_) {
            inactiveSinceMs_ = clock_.monotonicMs();
        }
        return;
    }
    if (!inactiveSinceMs_) {
        return;
    }
    const qint64 inactiveMs = clock_.monotonicMs() - *inactiveSinceMs_;
    // Cleared before the length test, so short spells are dropped and never add up.
    inactiveSinceMs_.reset();
    if (inactiveMs < kLongInactivityMs) {
        return;
    }
    logger_.i(QStringLiteral("Foreground return: reason=longInactivity, inactiveMs=") +
                  QString::number(inactiveMs),
              kTag);
    emit returned(ForegroundReturnReason::longInactivity);
}

void LinuxForegroundReturns::reachabilityChanged(QNetworkInformation::Reachability reachability) {
    // The old value is kept for the test and the new one stored on every path. Disconnected, Site,
    // Online emits at the last step; Disconnected, Unknown, Online emits nothing, because the step
    // before Online was not down.
    const std::optional<QNetworkInformation::Reachability> previous = reachability_;
    reachability_ = reachability;
    // Unknown before or now says nothing; only down to online is a return.
    if (!previous || !isDown(*previous) ||
        reachability != QNetworkInformation::Reachability::Online) {
        return;
    }
    logger_.i(QStringLiteral("Foreground return: reason=networkBack"), kTag);
    emit returned(ForegroundReturnReason::networkBack);
}

void LinuxForegroundReturns::prepareForSleep(bool starting) {
    // logind sends true just before the system sleeps and false after it wakes.
    if (starting) {
        return;
    }
    logger_.i(QStringLiteral("Foreground return: reason=resumedFromSleep"), kTag);
    emit returned(ForegroundReturnReason::resumedFromSleep);
}

} // namespace lirva::app::base::foreground
