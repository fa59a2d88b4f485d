/*
 * Replaces the rating, analytics, crash-report and address-opening services in tests, so that no
 * real backend is called. A test fills the ratings before the call and reads the recorded events
 * or opened addresses afterwards; crash reports are dropped.
 */
#pragma once

#include "app/services/artist_ratings.h"
#include "app/services/reporting/report_backends.h"
#include "app/services/url_opener.h"

#include <QtCore/QHash>

#include <vector>

namespace lirva::app::services::test {

class FakeArtistRatings final : public ArtistRatings {
public:
    [[nodiscard]] int ratingOf(const QString &artistId) const override {
        // Gives 0 for an artist that is not in the map; the lookup does not insert an entry.
        return ratings.value(artistId, 0);
    }
    QHash<QString, int> ratings;
};

class RecordingAnalytics final : public reporting::AnalyticsBackend {
public:
    void logEvent(const QString &name, const toolkit::Value &parameters) override {
        // Both lists grow together, so an event's name and its parameters share one index.
        names.push_back(name);
        parameterList.push_back(parameters);
    }
    std::vector<QString> names;
    std::vector<toolkit::Value> parameterList;
};

class NullCrashes final : public reporting::CrashBackend {
public:
    void recordError(const reporting::ErrorReport &) override {}
    void addLogLine(const QString &) override {}
    void captureError(const reporting::ErrorReport &) override {}
};

// Records what would have been opened; claims it can open anything.
class RecordingUrlOpener final : public UrlOpener {
public:
    [[nodiscard]] bool canOpen(const QUrl &) const override { return true; }
    bool open(const QUrl &url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

} // namespace lirva::app::services::test
