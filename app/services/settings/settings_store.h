#pragma once

#include "app/l10n/locale_id.h"

#include <QtCore/QMarginsF>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::services::settings {

class SettingsService;

// The settings that hot paths read synchronously, loaded once at start-up
// (`init`). A setter changes the memory copy first, so readers see the new
// value at once, then starts the write of the key. Every feature changes
// these keys through the store, so the copy and the database agree.
class SettingsStore {
public:
    explicit SettingsStore(SettingsService &service) : service_(service) {}

    // Reads every field, one key after another. Fails when a read fails.
    QCoro::Task<void> init();

    [[nodiscard]] SettingsService &service() { return service_; }

    [[nodiscard]] std::optional<bool> homeSc() const { return homeSc_; }
    [[nodiscard]] const std::optional<l10n::LocaleId> &locale() const { return locale_; }
    [[nodiscard]] bool autoPlay() const { return autoPlay_; }
    [[nodiscard]] bool infinitePlayback() const { return infinitePlayback_; }
    [[nodiscard]] bool onlyNew() const { return onlyNew_; }
    // The start-up value; later writes take effect at the next start.
    [[nodiscard]] int allPlVersion() const { return allPlVersion_; }
    [[nodiscard]] bool intro() const { return intro_; }
    [[nodiscard]] std::optional<bool> showControlPanel() const { return showControlPanel_; }
    [[nodiscard]] std::optional<bool> librarySync() const { return librarySync_; }
    [[nodiscard]] bool loveToLibrary() const { return loveToLibrary_; }
    [[nodiscard]] bool isRotated() const { return isRotated_; }
    [[nodiscard]] bool skipRu() const { return skipRu_; }
    [[nodiscard]] bool skipExplicit() const { return skipExplicit_; }
    [[nodiscard]] int vibrationLevel() const { return vibrationLevel_; }
    [[nodiscard]] const QSet<QString> &recentSongs() const { return recentSongs_; }
    [[nodiscard]] std::optional<double> navigationWidth() const { return navigationWidth_; }

    void setAutoPlay(bool value);
    void setInfinitePlayback(bool value);
    void setOnlyNew(bool value);
    void setIsRotated(bool value);
    void setSkipRu(bool value);
    void setSkipExplicit(bool value);
    void setHomeSc(bool value);
    void setLoveToLibrary(bool value);
    void setShowControlPanel(bool value);
    void setIntro();
    void setLibrarySync();
    void setLang(const l10n::LocaleId &locale);
    void setNavigationWidth(double width);
    // The field holds the songs as a set; the key holds the list unchanged.
    void setRecentSongs(const QStringList &songs);

    // The horizontal inset of rows that end in an action: `customPadding` at
    // the end of the line (the right, or the left for a right-to-left
    // interface language), nothing elsewhere.
    [[nodiscard]] QMarginsF getPaddingLocaleReverse(double customPadding = 8) const;

private:
    SettingsService &service_;
    std::optional<bool> homeSc_;
    std::optional<l10n::LocaleId> locale_;
    bool autoPlay_ = true;
    bool infinitePlayback_ = false;
    bool onlyNew_ = false;
    int allPlVersion_ = -1;
    bool intro_ = false;
    std::optional<bool> showControlPanel_;
    std::optional<bool> librarySync_;
    bool loveToLibrary_ = true;
    bool isRotated_ = false;
    bool skipRu_ = false;
    bool skipExplicit_ = false;
    int vibrationLevel_ = 1;
    QSet<QString> recentSongs_;
    std::optional<double> navigationWidth_;
};

} // namespace lirva::app::services::settings
