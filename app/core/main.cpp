#include "app/core/main.h"

#include "app/core/main_presenter.h"
#include "toolkit/root_view_slot.h"
#include "utils/image_cache.h"
#include "utils/spawn.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

namespace lirva::app::core {

namespace {

Q_LOGGING_CATEGORY(lcMain, "lirva.main")

constexpr int kImageCacheCount = 100;
constexpr qint64 kImageCacheBytes = 314'572'800;

bool appShown = false;

void installGuard(toolkit::RootViewSlot &rootSlot) {
    utils::setUncaughtErrorHandler([&rootSlot](std::exception_ptr error, const QString &trace) {
        const QString text = utils::describeException(error);
        if (!appShown) {
            MainPresenter::showErrorScreen(rootSlot, Main::errorScreenText(text, trace));
        }
        qCCritical(lcMain).noquote() << "[Main]" << text;
    });
}

} // namespace

void Main::start(toolkit::BinaryMessenger &messenger, toolkit::RootViewSlot &rootSlot) {
    installGuard(rootSlot);
    utils::spawn(runAsync(messenger, rootSlot));
}

QCoro::Task<void> Main::runAsync(toolkit::BinaryMessenger & /*messenger*/, toolkit::RootViewSlot &rootSlot) {
    qCDebug(lcMain) << "[Main] Start app";
    co_await MainPresenter::showSplashAsync(rootSlot);

    auto &imageCache = utils::ImageCache::instance();
    imageCache.setMaximumSize(kImageCacheCount);
    imageCache.setMaximumSizeBytes(kImageCacheBytes);
}

bool Main::isAppShown() {
    return appShown;
}

QString Main::errorScreenText(const QString &error, const QString &trace) {
    return QStringLiteral("error ") + error + QStringLiteral(" stackTrace ") + trace + QStringLiteral(" ");
}

} // namespace lirva::app::core
