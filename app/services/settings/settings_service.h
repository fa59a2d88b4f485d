#pragma once

#include "app/l10n/locale_id.h"
#include "app/services/settings/appearance.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lirva::app::base::config {
class PreferenceStore;
}

namespace lirva::app::services::settings {

class InterfaceLocale;

// One typed read and one typed write per settings key (settings_keys.h).
// Reads give the key's default while it is unset or holds text of another
// kind. Writes are started and not awaited; a failed one is logged. Keys
// that SettingsStore keeps in memory are written through the store, never
// through this service alone.
class SettingsService {
public:
    SettingsService(std::shared_ptr<base::config::PreferenceStore> store,
                    InterfaceLocale &interfaceLocale);
    ~SettingsService();

    [[nodiscard]] base::config::PreferenceStore &store() { return *store_; }

    // ---- reads ----
    QCoro::Task<bool> autoPlay();
    QCoro::Task<bool> infinitePlayback();
    QCoro::Task<bool> onlyNew();
    QCoro::Task<bool> intro();
    QCoro::Task<bool> loveToLibrary();
    QCoro::Task<bool> isRotated();
    QCoro::Task<bool> skipRu();
    QCoro::Task<bool> skipExplicit();
    QCoro::Task<bool> startTrial();
    QCoro::Task<std::optional<bool>> showControlPanel();
    QCoro::Task<std::optional<bool>> librarySync();
    QCoro::Task<std::optional<bool>> homeSc();
    QCoro::Task<std::optional<bool>> dark();
    QCoro::Task<int> version();
    QCoro::Task<int> vibration();
    QCoro::Task<int> shuffle();
    QCoro::Task<int> toastSong(int rating);
    QCoro::Task<QSet<QString>> recentSongs();
    QCoro::Task<std::optional<double>> navigationWidth();
    QCoro::Task<std::optional<QString>> pushToken();
    // Exactly "light", "dark" or "system"; anything else is unset.
    QCoro::Task<std::optional<ThemeMode>> themeMode();
    QCoro::Task<std::optional<Brightness>> brightness();
    // The resolved interface locale; unset while "lang" is.
    QCoro::Task<std::optional<l10n::LocaleId>> getLocale();

    // ---- writes (not awaited) ----
    void setAutoPlay(bool value);
    void setInfinitePlayback(bool value);
    void setOnlyNew(bool value);
    void setIsRotated(bool value);
    void setSkipRu(bool value);
    void setSkipExplicit(bool value);
    void setHomeSc(bool value);
    void setLoveToLibrary(bool value);
    void setShowControlPanel(bool value);
    void setDark(bool value);
    void setIntro();
    void setLibrarySync();
    void setSendedPush();
    // Resets "start_trial" to false.
    void setStartTrial();
    void setVersion(int version);
    void setShuffle(int shuffle);
    void setToastSong(int rating, int count);
    void setNavigationWidth(double width);
    void setRecentSongs(const QStringList &songs);
    void setPushToken(const QString &token);
    // "isDark" and "themeModeV2" ("dark" or "light").
    void setBrightness(Brightness brightness);
    // Keeps the locale and stores it under "lang" (storedLanguage).
    void setLang(const l10n::LocaleId &locale);
    // The kept locale, else the translation service's; switches the
    // interface to it (not awaited) and stores it.
    void updateLocale();

    [[nodiscard]] const std::optional<l10n::LocaleId> &locale() const { return locale_; }

    // The language code with deprecated codes replaced ("iw" -> "he"); only
    // the language, never the script or the region.
    [[nodiscard]] static QString canonicalLanguageCode(const QString &code);
    // The supported locale of the stored language and script, else the first
    // of the language, else English.
    [[nodiscard]] static l10n::LocaleId resolveStoredLanguage(const QString &code);
    // The canonical language code, with "_" and the script when the locale
    // has one ("de", "zh_Hant"): the two Chinese locales differ only there.
    [[nodiscard]] static QString storedLanguage(const l10n::LocaleId &locale);

    // A stored integer as the settings' `int`, none when absent or beyond
    // its range: "4294967297" must read as the key's default, never wrap to 1.
    [[nodiscard]] static std::optional<int> narrowInteger(std::optional<qint64> stored);

private:
    QCoro::Task<bool> flag(QString key, bool fallback);
    QCoro::Task<int> integer(QString key, int fallback);

    std::shared_ptr<base::config::PreferenceStore> store_;
    InterfaceLocale &interfaceLocale_;
    std::optional<l10n::LocaleId> locale_;
};

} // namespace lirva::app::services::settings
