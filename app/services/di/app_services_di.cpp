/*
 * Registers the translation, clock, review and sharing services, mostly as closures that the
 * container runs later. Those closures look up their collaborators when they run, so a service
 * registered afterwards is still found, but they keep a plain pointer to the container, which must
 * outlive them. The link opener is the exception: it is created during registration and shared by
 * the review client and the mail share sheet. Objects that the container does not hold itself are
 * kept alive by the closures or by a custom deleter.
 */
#include "app/services/di/app_services_di.h"

#include "app/base/di/service_container.h"
#include "app/services/artist_ratings.h"
#include "app/services/di/reporting_di.h"
#include "app/services/lang_song_service.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/review_fallback_dialog.h"
#include "app/services/review_service.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"
#include "app/services/sharing.h"
#include "app/services/toast_lirva_service.h"
#include "app/services/translate_service.h"
#include "app/services/url_opener.h"
#include "app/services/vibration_service.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtWidgets/QApplication>

namespace lirva::app::services::di {

namespace {

using base::di::ServiceContainer;

// The locale name is taken by value because the coroutine frame must own it for as long as the
// load is suspended.
QCoro::Task<std::shared_ptr<TranslateService>> makeTranslate(QString platformLocaleName) {
    auto service = std::make_shared<TranslateService>(std::move(platformLocaleName));
    // Applies the locale the service already reports, which loads its catalogue; the service is
    // handed out only afterwards, so its receivers do not see it without texts.
    co_await service->changeLocale(service->locale());
    co_return service;
}

// The allow-listed opener over the desktop's: the one way out of the app.
class AllowListedDesktopOpener final : public UrlOpener {
public:
    [[nodiscard]] bool canOpen(const QUrl &url) const override { return safe_.canOpen(url); }
    bool open(const QUrl &url) override { return safe_.open(url); }

private:
    // Declared before safe_, which is built from a reference to it; members are initialised in
    // declaration order, so the two must not be swapped.
    DesktopUrlOpener desktop_;
    SafeUrlOpener safe_{desktop_};
};

// Owns the review collaborators that are not container services.
struct ReviewParts {
    // The client is given the opener by reference and this struct does not own it, so the opener
    // has to live at least as long.
    explicit ReviewParts(UrlOpener &opener, QString storeListingUrl)
        : client(opener, std::move(storeListingUrl)) {}
    StoreListingReviewClient client;
    ReviewCounters counters;
};

} // namespace

void LocalizationDi::registerCritical(ServiceContainer &container) {
    // Resolved at registration and captured by value, so the closure does not depend on this
    // delegate still existing. An empty name means the system's locale, in a form such as "de_DE".
    const QString platform =
        platformLocaleName_.isEmpty() ? QLocale::system().name() : platformLocaleName_;
    container.registerSingletonAsync<TranslateService>(
        [platform]() { return makeTranslate(platform); });
}

std::shared_ptr<UrlOpener> ensureUrlOpener(ServiceContainer &container) {
    // An opener registered earlier, by whichever caller, is returned as it is; this keeps repeated
    // calls on one instance.
    if (container.isRegistered<UrlOpener>()) {
        return container.get<UrlOpener>();
    }
    std::shared_ptr<UrlOpener> opener = std::make_shared<AllowListedDesktopOpener>();
    container.registerSingleton<UrlOpener>(opener);
    return opener;
}

void CurrentTimeServiceDi::registerServiceBaseScope(ServiceContainer &container,
                                                    base::di::Environment environment) {
    Q_UNUSED(environment);
    container.registerSingleton<CurrentTimeFunction>(
        std::make_shared<CurrentTimeFunction>([]() { return QDateTime::currentDateTimeUtc(); }));
}

void ReviewServiceDi::registerServiceBaseScope(ServiceContainer &container,
                                               base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    auto opener = ensureUrlOpener(container);
    // Created once here and captured by the factory below, so the counters carry over from one
    // ReviewService to the next instead of starting again with each.
    auto parts = std::make_shared<ReviewParts>(*opener, storeListingUrl_);
    // Starts without a window because none needs to exist during registration; the factory
    // replaces the content on each request, while the object and its address stay the same.
    auto fallback = std::make_shared<ReviewFallbackDialog>(nullptr);

    container.registerFactory<ReviewService>([c, parts, fallback]() {
        // The fallback sheet goes over whatever window is in front now.
        *fallback = ReviewFallbackDialog(QApplication::activeWindow());
        return std::make_shared<ReviewService>(
            parts->client, c->get<TranslateService>()->localization(),
            *c->get<reporting::AnalyticService>(), parts->counters, utils::QtScheduler::instance(),
            *fallback);
    });
    container.registerLazySingleton<WebService>([]() { return std::make_shared<WebService>(); });
    container.registerLazySingleton<LangSongService>([c]() {
        return std::make_shared<LangSongService>(*c->get<ArtistRatings>(),
                                                 *c->get<reporting::AnalyticService>(),
                                                 *c->get<settings::SettingsStore>());
    });
    container.registerLazySingleton<ToastLirvaService>([c]() {
        return std::make_shared<ToastLirvaService>(*c->get<settings::SettingsService>(),
                                                   *c->get<ArtistRatings>(),
                                                   *c->get<RatingHintPresenter>());
    });
    container.registerLazySingleton<Sharing>([c, opener]() {
        // The choice is made when Sharing is first built: a ShareSheet registered by then is used,
        // and one registered later does not replace the mail sheet.
        std::shared_ptr<ShareSheet> sheet = c->isRegistered<ShareSheet>()
                                                ? c->get<ShareSheet>()
                                                : std::make_shared<MailShareSheet>(*opener);
        auto translate = c->get<TranslateService>();
        auto vibration = c->get<VibrationService>();
        auto snackBar = c->get<SnackBarPresenter>();
        // The constructor gets plain references, so the deleter below captures the shared
        // pointers: they are released only after Sharing is deleted, even if the container has
        // dropped its own.
        auto *sharing = new Sharing(*translate, *vibration, *snackBar, *sheet);
        return std::shared_ptr<Sharing>(
            sharing, [sheet, translate, vibration, snackBar](Sharing *doomed) { delete doomed; });
    });
}

} // namespace lirva::app::services::di
