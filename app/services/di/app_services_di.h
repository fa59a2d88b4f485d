#pragma once

#include "app/base/di/di_delegate.h"
#include "app/services/url_opener.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>

namespace lirva::app::services::di {

// The current time in UTC, for services that take it from the container.
using CurrentTimeFunction = std::function<QDateTime()>;

// The one opener for links that leave the app (allow-listed schemes only).
// Whichever registration needs it first creates it, so the order of the
// service-base registrations does not matter.
std::shared_ptr<UrlOpener> ensureUrlOpener(base::di::ServiceContainer &container);

// Critical hook: `TranslateService` (ready once its first changeLocale has
// loaded the catalogue for the chosen locale). The preferences of these
// services are settings keys (`settings::SettingsDi`).
class LocalizationDi final : public base::di::CriticalDIDelegate {
public:
    explicit LocalizationDi(QString stateFolder = {}, QString platformLocaleName = {})
        : stateFolder_(std::move(stateFolder))
        , platformLocaleName_(std::move(platformLocaleName)) {}
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("LocalizationDi"); }
    void registerCritical(base::di::ServiceContainer &container) override;

private:
    QString stateFolder_;
    QString platformLocaleName_;
};

// Service-base hook: the current-time function.
class CurrentTimeServiceDi final : public base::di::ServiceBaseDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("CurrentTimeServiceDi");
    }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
};

// Service-base hook: `ReviewService` as a factory (a new one per request,
// counters shared for the process), and the small services made on first
// use: `WebService`, `LangSongService` (needs
// `ArtistRatings`), `ToastLirvaService` (needs `ArtistRatings` and a
// `RatingHintPresenter`), `Sharing` (needs a `SnackBarPresenter`; shares
// by mail when no `ShareSheet` is registered) and the allow-listed
// `UrlOpener` for links leaving the app.
class ReviewServiceDi final : public base::di::ServiceBaseDIDelegate {
public:
    // `storeListingUrl`: the application's store page (a setting).
    explicit ReviewServiceDi(QString storeListingUrl = {})
        : storeListingUrl_(std::move(storeListingUrl)) {}
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("ReviewServiceDi");
    }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;

private:
    QString storeListingUrl_;
};

// Screen-user hook: nothing on this platform.
class CarPlayDi final : public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("CarPlayDi"); }
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override {
        Q_UNUSED(container);
        Q_UNUSED(environment);
    }
};

} // namespace lirva::app::services::di
