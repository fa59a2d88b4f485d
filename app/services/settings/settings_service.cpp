/*
 * Reads and writes the application's settings through a PreferenceStore, with a fixed key for most
 * settings and one key per rating for the toast counts. Getters with a default go through flag or
 * integer; the others pass on an optional, so the caller can tell an unset key from a stored
 * value. The locale is also kept in locale_: getLocale fills it from the store, setLang replaces
 * it, and updateLocale applies it to the interface and stores it.
 */
#include "app/services/settings/settings_service.h"

#include "app/base/config/preference_store.h"
#include "app/l10n/supported_locales.h"
#include "app/services/settings/interface_locale.h"

#include "app/services/settings/settings_keys.h"
#include <QtCore/QRegularExpression>

#include <limits>

namespace lirva::app::services::settings {

namespace {

QString key(const char *name) {
    return QString::fromLatin1(name);
}

// A string gives its content without quotes, and any other value its JSON text, so the number 12
// reads as "12".
QString textForm(const nlohmann::ordered_json &value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

} // namespace

SettingsService::SettingsService(std::shared_ptr<base::config::PreferenceStore> store,
                                 InterfaceLocale &interfaceLocale)
    : store_(std::move(store)), interfaceLocale_(interfaceLocale) {}

SettingsService::~SettingsService() = default;

// The name is taken by value because the coroutine can be suspended after the caller's string is
// gone.
QCoro::Task<bool> SettingsService::flag(QString name, bool fallback) {
    const std::optional<bool> value = co_await store_->boolAsync(std::move(name));
    // The fallback counts only when there is no value: a stored false wins over a default of true.
    co_return value.value_or(fallback);
}

// A stored number that does not fit an int is treated like an unset key and reads as the fallback,
// not as a wrapped value.
QCoro::Task<int> SettingsService::integer(QString name, int fallback) {
    const std::optional<qint64> value = co_await store_->intAsync(std::move(name));
    co_return narrowInteger(value).value_or(fallback);
}

std::optional<int> SettingsService::narrowInteger(std::optional<qint64> stored) {
    // The empty case is tested first because the range tests dereference the optional. For
    // example, 3000000000 is above the int maximum of 2147483647 and gives nullopt.
    if (!stored || *stored < std::numeric_limits<int>::min() ||
        *stored > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*stored);
}

// This getter and those like it are plain functions that return the helper's task; the key moves
// into that task, so nothing local has to outlive the call.
QCoro::Task<bool> SettingsService::autoPlay() {
    return flag(key(keys::kAutoPlay), defaults::kAutoPlay);
}
QCoro::Task<bool> SettingsService::infinitePlayback() {
    return flag(key(keys::kInfinitePlayback), defaults::kInfinitePlayback);
}
QCoro::Task<bool> SettingsService::onlyNew() {
    return flag(key(keys::kOnlyNew), defaults::kOnlyNew);
}
QCoro::Task<bool> SettingsService::intro() {
    return flag(key(keys::kIntro), defaults::kIntro);
}
QCoro::Task<bool> SettingsService::loveToLibrary() {
    return flag(key(keys::kLoveToLibrary), defaults::kLoveToLibrary);
}
QCoro::Task<bool> SettingsService::isRotated() {
    return flag(key(keys::kIsRotated), defaults::kIsRotated);
}
QCoro::Task<bool> SettingsService::skipRu() {
    return flag(key(keys::kSkipRu), defaults::kSkipRu);
}
QCoro::Task<bool> SettingsService::skipExplicit() {
    return flag(key(keys::kSkipExplicit), defaults::kSkipExplicit);
}
QCoro::Task<bool> SettingsService::startTrial() {
    return flag(key(keys::kStartTrial), defaults::kStartTrial);
}
// No default is applied: nullopt means that nothing is stored, which a plain false could not
// express.
QCoro::Task<std::optional<bool>> SettingsService::showControlPanel() {
    return store_->boolAsync(key(keys::kShowControlPanel));
}
QCoro::Task<std::optional<bool>> SettingsService::librarySync() {
    return store_->boolAsync(key(keys::kLibrarySync));
}
QCoro::Task<std::optional<bool>> SettingsService::homeSc() {
    return store_->boolAsync(key(keys::kHomeSc));
}
QCoro::Task<std::optional<bool>> SettingsService::dark() {
    return store_->boolAsync(key(keys::kIsDark));
}
QCoro::Task<int> SettingsService::version() {
    return integer(key(keys::kAllPlVersion), defaults::kAllPlVersion);
}
QCoro::Task<int> SettingsService::vibration() {
    return integer(key(keys::kVibrationLevel), defaults::kVibrationLevel);
}
QCoro::Task<int> SettingsService::shuffle() {
    return integer(key(keys::kShuffle), defaults::kShuffle);
}
// Each rating has its own count, 0 while unset, which setToastSong writes under the same key.
QCoro::Task<int> SettingsService::toastSong(int rating) {
    return integer(KeyConfig::toastSong(rating), defaults::kToastSong);
}

// The set drops the order and the duplicates of the stored list, and an unset list gives an empty
// set.
QCoro::Task<QSet<QString>> SettingsService::recentSongs() {
    const std::optional<nlohmann::ordered_json> list =
        co_await store_->listAsync(key(keys::kRecentSongs));
    QSet<QString> songs;
    if (list) {
        for (const auto &entry : *list) {
            // Null entries are skipped; textForm would otherwise add them as a song called "null".
            if (!entry.is_null()) {
                songs.insert(textForm(entry));
            }
        }
    }
    co_return songs;
}

// Gives the stored width as it is: the default of 240 and the bounds 208 and 360 are left to the
// caller.
QCoro::Task<std::optional<double>> SettingsService::navigationWidth() {
    return store_->doubleAsync(key(keys::kNavigationWidth));
}

QCoro::Task<std::optional<QString>> SettingsService::pushToken() {
    return store_->textAsync(key(keys::kPushToken));
}

QCoro::Task<std::optional<ThemeMode>> SettingsService::themeMode() {
    const std::optional<QString> text = co_await store_->textAsync(key(keys::kThemeMode));
    // An empty optional equals none of the three texts, so an unset key ends in nullopt just as an
    // unknown text does.
    if (text == QLatin1String("light")) {
        co_return ThemeMode::light;
    }
    if (text == QLatin1String("dark")) {
        co_return ThemeMode::dark;
    }
    if (text == QLatin1String("system")) {
        co_return ThemeMode::system;
    }
    co_return std::nullopt;
}

// Derived from the isDark flag alone; the theme mode text is not consulted, so the two can differ
// if only one was written.
QCoro::Task<std::optional<Brightness>> SettingsService::brightness() {
    const std::optional<bool> isDark = co_await dark();
    if (!isDark) {
        co_return std::nullopt;
    }
    co_return *isDark ? Brightness::dark : Brightness::light;
}

// Stored and supported codes both pass through here, so that they are compared in the same form.
QString SettingsService::canonicalLanguageCode(const QString &code) {
    return l10n::LocaleId(code).languageCode();
}

// Tries language with script, then language alone, then English, and takes the first supported
// locale that fits. Some locale is returned for any input, even an empty text.
l10n::LocaleId SettingsService::resolveStoredLanguage(const QString &code) {
    // "zh_Hant": the language, then the script when one was stored. Older
    // versions stored the language alone, which picks the first locale of it.
    const QStringList parts = code.trimmed().split(QRegularExpression(QStringLiteral("[_-]")));
    // Both "zh_Hant" and "zh-Hant" give "zh" and "Hant"; parts after the second are ignored.
    const QString wanted = canonicalLanguageCode(parts.value(0));
    const QString script = parts.size() > 1 ? parts.at(1) : QString();
    const QList<l10n::LocaleId> &supported = l10n::supportedLocales();
    // A second part that is no script, such as the region in "en_US", matches nothing here and
    // falls through to the search by language.
    if (!script.isEmpty()) {
        for (const l10n::LocaleId &locale : supported) {
            if (canonicalLanguageCode(locale.languageCode()) == wanted && locale.scriptCode() &&
                locale.scriptCode()->compare(script, Qt::CaseInsensitive) == 0) {
                return locale;
            }
        }
    }
    // The order of the supported list decides which locale wins when several share the language.
    for (const l10n::LocaleId &locale : supported) {
        if (canonicalLanguageCode(locale.languageCode()) == wanted) {
            return locale;
        }
    }
    for (const l10n::LocaleId &locale : supported) {
        if (canonicalLanguageCode(locale.languageCode()) == QLatin1String("en")) {
            return locale;
        }
    }
    // Reached only when the supported list has no English locale at all.
    return l10n::LocaleId(QStringLiteral("en"));
}

// Writes the form that resolveStoredLanguage reads: "zh_Hant" with a script, "zh" without. Other
// parts of the locale are not stored.
QString SettingsService::storedLanguage(const l10n::LocaleId &locale) {
    QString text = canonicalLanguageCode(locale.languageCode());
    if (locale.scriptCode() && !locale.scriptCode()->isEmpty()) {
        text += QLatin1Char('_') + *locale.scriptCode();
    }
    return text;
}

QCoro::Task<std::optional<l10n::LocaleId>> SettingsService::getLocale() {
    // Copies: the task's result would otherwise be moved out of the member.
    if (locale_) {
        co_return std::optional<l10n::LocaleId>(*locale_);
    }
    const std::optional<QString> stored = co_await store_->textAsync(key(keys::kLang));
    if (!stored) {
        // Nothing is cached for an unset key, so the next call asks the store again.
        co_return std::nullopt;
    }
    // Later calls answer from this copy without reading the store, so a change of language has to
    // go through setLang to be seen.
    locale_ = resolveStoredLanguage(*stored);
    co_return std::optional<l10n::LocaleId>(*locale_);
}

void SettingsService::setAutoPlay(bool value) {
    store_->putBool(key(keys::kAutoPlay), value);
}
void SettingsService::setInfinitePlayback(bool value) {
    store_->putBool(key(keys::kInfinitePlayback), value);
}
void SettingsService::setOnlyNew(bool value) {
    store_->putBool(key(keys::kOnlyNew), value);
}
void SettingsService::setIsRotated(bool value) {
    store_->putBool(key(keys::kIsRotated), value);
}
void SettingsService::setSkipRu(bool value) {
    store_->putBool(key(keys::kSkipRu), value);
}
void SettingsService::setSkipExplicit(bool value) {
    store_->putBool(key(keys::kSkipExplicit), value);
}
void SettingsService::setHomeSc(bool value) {
    store_->putBool(key(keys::kHomeSc), value);
}
void SettingsService::setLoveToLibrary(bool value) {
    store_->putBool(key(keys::kLoveToLibrary), value);
}
void SettingsService::setShowControlPanel(bool value) {
    store_->putBool(key(keys::kShowControlPanel), value);
}
// Writes the flag only. Use setBrightness to keep the theme mode text in step with it.
void SettingsService::setDark(bool value) {
    store_->putBool(key(keys::kIsDark), value);
}
// One-way, like setLibrarySync and setSendedPush: they store true, and no setter here stores false
// under those keys.
void SettingsService::setIntro() {
    store_->putBool(key(keys::kIntro), true);
}
void SettingsService::setLibrarySync() {
    store_->putBool(key(keys::kLibrarySync), true);
}
void SettingsService::setSendedPush() {
    store_->putBool(key(keys::kPushTokenServer), true);
}
void SettingsService::setStartTrial() {
    store_->putBool(key(keys::kStartTrial), false);
}
void SettingsService::setVersion(int version) {
    store_->putInt(key(keys::kAllPlVersion), version);
}
void SettingsService::setShuffle(int shuffle) {
    store_->putInt(key(keys::kShuffle), shuffle);
}
void SettingsService::setToastSong(int rating, int count) {
    store_->putInt(KeyConfig::toastSong(rating), count);
}
// The width is stored as given, without a check against the bounds in defaults.
void SettingsService::setNavigationWidth(double width) {
    store_->putDouble(key(keys::kNavigationWidth), width);
}

void SettingsService::setRecentSongs(const QStringList &songs) {
    // Made an array explicitly: a default-constructed JSON value is null, and an empty list would
    // be stored as that.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString &song : songs) {
        list.push_back(song.toStdString());
    }
    store_->putJson(key(keys::kRecentSongs), std::move(list));
}

void SettingsService::setPushToken(const QString &token) {
    store_->putText(key(keys::kPushToken), token);
}

// Writes both the flag that brightness reads and the text that themeMode reads, so an explicit
// choice also replaces a stored "system".
void SettingsService::setBrightness(Brightness brightness) {
    const bool isDark = brightness == Brightness::dark;
    setDark(isDark);
    store_->putText(key(keys::kThemeMode),
                    isDark ? QStringLiteral("dark") : QStringLiteral("light"));
}

void SettingsService::setLang(const l10n::LocaleId &locale) {
    // The copy is replaced before the store is written, so getLocale gives the new locale at once.
    // It keeps the whole locale, while the stored text has only language and script.
    locale_ = locale;
    store_->putText(key(keys::kLang), storedLanguage(locale));
}

// The store is not read here: with locale_ empty, the interface's current locale is taken and
// overwrites the stored language. Await getLocale first if the stored one should win.
void SettingsService::updateLocale() {
    const l10n::LocaleId locale = locale_ ? *locale_ : interfaceLocale_.currentLocale();
    interfaceLocale_.switchLocale(locale);
    // switchLocale only starts the switch, so the locale is stored without waiting for its
    // outcome.
    setLang(locale);
}

} // namespace lirva::app::services::settings
