/*
 * Keeps in-memory copies of settings so that callers can read them without waiting. init fills the
 * copies one after another from the service, and the setters replace a copy before handing the
 * same value to the service, whose write is not awaited. Until init has reached a field, its
 * getter gives the initial value from the class, so init has to finish before readers can rely on
 * stored values.
 */
#include "app/services/settings/settings_store.h"

#include "app/services/settings/settings_service.h"

namespace lirva::app::services::settings {

QCoro::Task<void> SettingsStore::init() {
    homeSc_ = co_await service_.homeSc();
    (void)co_await service_.getLocale();
    // The order settles the locale: updateLocale starts from the locale the service keeps, or else
    // takes the translation service's, and only then is the result copied below. Copying earlier
    // would miss that fallback.
    service_.updateLocale();
    locale_ = service_.locale();
    // A read that throws ends init, leaving the fields after it at their initial values.
    autoPlay_ = co_await service_.autoPlay();
    infinitePlayback_ = co_await service_.infinitePlayback();
    onlyNew_ = co_await service_.onlyNew();
    allPlVersion_ = co_await service_.version();
    intro_ = co_await service_.intro();
    showControlPanel_ = co_await service_.showControlPanel();
    librarySync_ = co_await service_.librarySync();
    loveToLibrary_ = co_await service_.loveToLibrary();
    isRotated_ = co_await service_.isRotated();
    skipRu_ = co_await service_.skipRu();
    skipExplicit_ = co_await service_.skipExplicit();
    vibrationLevel_ = co_await service_.vibration();
    recentSongs_ = co_await service_.recentSongs();
    navigationWidth_ = co_await service_.navigationWidth();
}

void SettingsStore::setAutoPlay(bool value) {
    autoPlay_ = value;
    service_.setAutoPlay(value);
}
void SettingsStore::setInfinitePlayback(bool value) {
    infinitePlayback_ = value;
    service_.setInfinitePlayback(value);
}
void SettingsStore::setOnlyNew(bool value) {
    onlyNew_ = value;
    service_.setOnlyNew(value);
}
void SettingsStore::setIsRotated(bool value) {
    isRotated_ = value;
    service_.setIsRotated(value);
}
void SettingsStore::setSkipRu(bool value) {
    skipRu_ = value;
    service_.setSkipRu(value);
}
void SettingsStore::setSkipExplicit(bool value) {
    skipExplicit_ = value;
    service_.setSkipExplicit(value);
}
void SettingsStore::setHomeSc(bool value) {
    homeSc_ = value;
    service_.setHomeSc(value);
}
void SettingsStore::setLoveToLibrary(bool value) {
    loveToLibrary_ = value;
    service_.setLoveToLibrary(value);
}
void SettingsStore::setShowControlPanel(bool value) {
    showControlPanel_ = value;
    service_.setShowControlPanel(value);
}
void SettingsStore::setIntro() {
    intro_ = true;
    service_.setIntro();
}
void SettingsStore::setLibrarySync() {
    librarySync_ = true;
    service_.setLibrarySync();
}
void SettingsStore::setLang(const l10n::LocaleId &locale) {
    locale_ = locale;
    service_.setLang(locale);
}
void SettingsStore::setNavigationWidth(double width) {
    navigationWidth_ = width;
    service_.setNavigationWidth(width);
}
void SettingsStore::setRecentSongs(const QStringList &songs) {
    // The set drops duplicates and order: "a", "b", "a" gives two entries here, while the service
    // still receives all three.
    recentSongs_ = QSet<QString>(songs.begin(), songs.end());
    service_.setRecentSongs(songs);
}

QMarginsF SettingsStore::getPaddingLocaleReverse(double customPadding) const {
    // QMarginsF takes left, top, right, bottom. With a padding of 8, "ar" gives 8 on the left and
    // "de" gives 8 on the right; without a locale the language is empty and counts as
    // left-to-right.
    const QString language = locale_ ? locale_->languageCode() : QString();
    const bool rightToLeft = language == QLatin1String("ar") || language == QLatin1String("he");
    return rightToLeft ? QMarginsF(customPadding, 0, 0, 0) : QMarginsF(0, 0, customPadding, 0);
}

} // namespace lirva::app::services::settings
