/*
 * Test doubles for the outer edges of push handling: link following, banner display, token
 * registration, event and crash reporting, and the owner of a shared session. The recording ones
 * append their arguments to public containers that a test reads afterwards. Nothing here clears
 * those containers, so sizes and indexes cover the whole life of the object. The coroutine
 * overrides contain no co_await, so a call is on record as soon as the body has run.
 */
#pragma once

#include "app/base/deep_link/deep_link_opener.h"
#include "app/services/push/push_presenter.h"
#include "app/services/push/push_service.h"
#include "app/services/push/shared_playback_wake.h"
#include "app/services/reporting/report_backends.h"
#include "app/services/url_opener.h"

#include <vector>

namespace lirva::app::services::push::test {

class RecordingDeepLinks final : public DeepLinkOpener {
public:
    QCoro::Task<bool> processLinkAsync(QUrl uri) override {
        links.push_back(uri);
        co_return true;
    }
    std::vector<QUrl> links;
};

// Accepts every URL, so one that is missing from `opened` was held back before it reached this
// object.
class RecordingOpener final : public UrlOpener {
public:
    [[nodiscard]] bool canOpen(const QUrl &) const override { return true; }
    bool open(const QUrl &url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

class RecordingBanners final : public PushBannerHost {
public:
    void showBanner(const PushModel &model, qint64 durationMs) override {
        shown.push_back(model);
        lastDurationMs = durationMs;
    }
    std::vector<PushModel> shown;
    qint64 lastDurationMs = 0;
};

class RecordingRegistrar final : public PushTokenRegistrar {
public:
    QCoro::Task<void> addPushAsync(QString token) override {
        tokens << token;
        co_return;
    }
    QStringList tokens;
};

class RecordingEvents final : public reporting::AnalyticsBackend {
public:
    void logEvent(const QString &name, const toolkit::Value &parameters) override {
        names << name;
        parameterList.push_back(parameters);
    }
    QStringList names;
    std::vector<toolkit::Value> parameterList;
};

class NullCrashes final : public reporting::CrashBackend {
public:
    void recordError(const reporting::ErrorReport &) override {}
    void addLogLine(const QString &) override {}
    void captureError(const reporting::ErrorReport &) override {}
};

// A test sets `owned` to choose the session held; nullopt means none. Resumes and recoveries are
// counted apart to show which path a wake took.
class FakeSessionHost final : public SharedSessionHost {
public:
    [[nodiscard]] std::optional<QString> ownedSessionId() const override { return owned; }
    QCoro::Task<void> recoverSharedSessionAsync(bool afterAppResume) override {
        recoveries.push_back(afterAppResume);
        co_return;
    }
    void resumeSharedSession() override { ++resumes; }
    std::optional<QString> owned;
    std::vector<bool> recoveries;
    int resumes = 0;
};

} // namespace lirva::app::services::push::test
