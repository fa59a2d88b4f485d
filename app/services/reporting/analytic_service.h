#pragma once

#include "app/services/reporting/error_filter.h"
#include "app/services/reporting/report_backends.h"
#include "bloc/error_analytics.h"
#include "toolkit/value.h"
#include "utils/logger.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>

namespace lirva::app::services::reporting {

// Analytics events and error reports. Active only when the configuration
// file's environment is "release" or "stage"; otherwise every operation does
// nothing, except `debugMessage`, whose report reaches the issue tracker in
// every environment. Reporting never fails towards the caller: backend
// failures are logged with the tag "Analytics".
class AnalyticService final : public bloc::ErrorAnalytics {
public:
    AnalyticService(bool active, AnalyticsBackend &analytics, CrashBackend &crashes,
                    const ErrorFilter &filter, utils::Logger &logger);

    // True for the environments that report ("release", "stage"); takes the
    // bare environment name of the configuration file.
    [[nodiscard]] static bool isActiveEnvironment(const QString &environmentName);
    [[nodiscard]] bool isActive() const { return active_; }

    // `parameters` is an object; a null member is dropped (an absent value
    // must not turn an analytics call into an uncaught error), any other
    // non-text value is sent as its JSON text.
    QCoro::Task<void> logEventAsync(QString name,
                                    toolkit::Value parameters = toolkit::Value::object());

    QCoro::Task<void> errorAsync(std::exception_ptr error, QString stackTrace) override;
    QCoro::Task<void> errorAsync(std::exception_ptr error, QString stackTrace, bool sendSentry);
    QCoro::Task<void> httpErrorAsync(QString text);
    // Lines from the map's "error.localizedDescription", "error.description"
    // and "error.debugDescription".
    QCoro::Task<void> authErrorAsync(toolkit::Value map);
    // Nothing on this platform.
    QCoro::Task<void> crashAsync();

    // Event methods: each starts logEventAsync without waiting. A null QString
    // argument is an absent value.
    void play();
    void pause();
    void resumeAsync();
    void stopAsync();
    void forwardAsync();
    void previousAsync();
    void seekToAsync();
    void setRepeat();
    void random();
    void openPlaylist();
    void openAlbum(const QString &id);
    void openArtist(const QString &id);
    void song(const QString &isrc);
    void like(const QString &isrc);
    void disLike(const QString &isrc);
    void deleteRating(const QString &isrc);
    void createNewCopy();
    void addToPlaylist();
    void trialFinish();
    void themeChange(bool isDark);
    void store(const QString &store);
    void control(bool show);
    // `typeName` is the review type's name ("like", "about", ...).
    void review(const QString &typeName);
    void sharedOpenSong(const QString &isrc, const QString &store);
    void sharedOpenArtist(const QString &id, const QString &store);
    void sharedOpenAlbum(const QString &id, const QString &store);
    void sharedOpenPlaylist(const QString &id, const QString &store);
    void sharedOpenRating(int rating, const QString &store);
    void navigateToSource(const QString &id);
    void playAllAction(const QString &type);
    // The link leaves the device with its secret parts masked.
    void pushTap(const QString &link);
    void showPush(const QString &title);
    // `data` is a server response: only its shape is sent.
    void debugMessage(const toolkit::Value &data);

private:
    void event(const char *name, toolkit::Value parameters = toolkit::Value());
    [[nodiscard]] static ErrorReport reportOf(const std::exception_ptr &error,
                                              const QString &stackTrace);

    const bool active_;
    AnalyticsBackend &analytics_;
    CrashBackend &crashes_;
    const ErrorFilter &filter_;
    utils::Logger &logger_;
};

} // namespace lirva::app::services::reporting
