/*
 * Follows settings through their whole life: text in storage, typed values from the service, the
 * in-memory store, and a restart. Tables pin the exact text read and written, because stored texts
 * outlive the program that wrote them. The test bed offers raw access beside the service and the
 * store, so a test can write on one side and check on the other. Writes finish later than the
 * setter call, so raw reads come after settle() or after a new bed on the same folder. The last
 * tests cover moving an old INI file and a write that fails.
 */
#include "app/base/config/preference_store.h"
#include "app/services/settings/settings_keys.h"
#include "tests/app/services/settings/settings_test_bed.h"
#include "tests/utils/log_capture.h"
#include "utils/spawn.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace lirva::app::services::settings {
namespace {

using lirva::test::runTask;
using test::SettingsTestBed;

// ---- the stored form: what a stored text reads as ----

using StoredReading = std::variant<std::monostate, bool, int, double, QSet<QString>>;

// Key and expected value have to agree in type: the variant compares its active alternative as
// well as the value, so an int 240 would not equal a double 240.0.
struct StoredFormCase {
    const char *name;
    const char *key;
    const char *stored;
    // monostate: the key reads as its default / unset.
    StoredReading expected;
};

void PrintTo(const StoredFormCase &c, std::ostream *os) {
    *os << c.name;
}

class SettingsStoredFormTest : public ::testing::TestWithParam<StoredFormCase> {};

// Picks the getter by key, since each setting has its own typed method. A key with no branch here
// reads as monostate, so a new row that expects monostate would pass without asking the service;
// add the branch along with the row.
StoredReading readAs(SettingsService &service, const QString &key, const StoredReading &kind) {
    if (key == QLatin1String("intro")) {
        return runTask(service.intro());
    }
    if (key == QLatin1String("allPlVersion")) {
        return runTask(service.version());
    }
    if (key == QLatin1String("navigationWidth")) {
        const std::optional<double> width = runTask(service.navigationWidth());
        // An absent width has to become monostate, the variant's first alternative, which is what
        // the default constructor gives.
        return width ? StoredReading(*width) : StoredReading();
    }
    if (key == QLatin1String("recentSongs")) {
        return runTask(service.recentSongs());
    }
    Q_UNUSED(kind);
    return {};
}

TEST_P(SettingsStoredFormTest, ReadsAsItsKind) {
    const StoredFormCase &c = GetParam();
    QTemporaryDir dir;
    SettingsTestBed bed(dir.path());
    const QString key = QString::fromLatin1(c.key);
    // Written as raw text, past the typed setters, because most of these texts are ones a setter
    // would not produce.
    bed.putRaw(key, QString::fromUtf8(c.stored));
    const StoredReading read = readAs(bed.service, key, c.expected);
    // The table uses monostate for "not readable", but not every getter can say that: the version
    // answers -1 and the song list an empty set. Only the width comes back as monostate itself.
    if (std::holds_alternative<std::monostate>(c.expected)) {
        // Integers and numbers fall back to their defaults.
        if (key == QLatin1String("allPlVersion")) {
            EXPECT_EQ(std::get<int>(read), -1);
        } else if (key == QLatin1String("recentSongs")) {
            EXPECT_TRUE(std::get<QSet<QString>>(read).isEmpty());
        } else {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(read));
        }
    } else {
        EXPECT_EQ(read, c.expected);
    }
}

// A flag is true only for the word "true" in any case, so "1" and "yes" read as false. Integers
// may have blanks or a sign but must fit an int: 4294967297 is 2^32 + 1 and would turn into 1 if
// it were merely cut to 32 bits. The smallest int is written as -2147483647 - 1 because 2147483648
// is not an int literal, and the variant needs an int. In the mixed list 7 becomes "7" and null is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsStoredFormTest,
    ::testing::Values(
        StoredFormCase{"flag_true", "intro", "true", true},
        StoredFormCase{"flag_capitals", "intro", "TRUE", true},
        StoredFormCase{"flag_mixed_case", "intro", "True", true},
        StoredFormCase{"flag_false", "intro", "false", false},
        StoredFormCase{"flag_other_text", "intro", "yes", false},
        StoredFormCase{"flag_one", "intro", "1", false},
        StoredFormCase{"integer", "allPlVersion", "42", 42},
        StoredFormCase{"integer_blanks", "allPlVersion", "  42 ", 42},
        StoredFormCase{"integer_minus", "allPlVersion", "-7", -7},
        StoredFormCase{"integer_plus", "allPlVersion", "+5", 5},
        StoredFormCase{"integer_fraction", "allPlVersion", "4.5", std::monostate{}},
        StoredFormCase{"integer_word", "allPlVersion", "many", std::monostate{}},
        StoredFormCase{"integer_largest", "allPlVersion", "2147483647", 2147483647},
        StoredFormCase{"integer_smallest", "allPlVersion", "-2147483648", -2147483647 - 1},
        StoredFormCase{"integer_beyond_int", "allPlVersion", "4294967297", std::monostate{}},
        StoredFormCase{"integer_just_beyond_int", "allPlVersion", "2147483648", std::monostate{}},
        StoredFormCase{"integer_below_int", "allPlVersion", "-2147483649", std::monostate{}},
        StoredFormCase{"number", "navigationWidth", "300.5", 300.5},
        StoredFormCase{"number_whole", "navigationWidth", "240.0", 240.0},
        StoredFormCase{"number_exponent", "navigationWidth", "1e2", 100.0},
        StoredFormCase{"number_word", "navigationWidth", "wide", std::monostate{}},
        StoredFormCase{"list_mixed", "recentSongs", "[\"a\", 7, null]",
                       QSet<QString>{QStringLiteral("a"), QStringLiteral("7")}},
        StoredFormCase{"list_object", "recentSongs", "{\"a\": 1}", std::monostate{}},
        StoredFormCase{"list_not_json", "recentSongs", "[broken", std::monostate{}}));

// ---- the written form ----

struct WrittenFormCase {
    // Each row makes one setter call and checks one key. A setter that writes two keys, such as
    // setBrightness, therefore needs a row for each.
    const char *name;
    std::function<void(SettingsService &)> write;
    const char *key;
    std::optional<QString> stored;
};

void PrintTo(const WrittenFormCase &c, std::ostream *os) {
    *os << c.name;
}

class SettingsWrittenFormTest : public ::testing::TestWithParam<WrittenFormCase> {};

TEST_P(SettingsWrittenFormTest, WritesText) {
    const WrittenFormCase &c = GetParam();
    QTemporaryDir dir;
    SettingsTestBed bed(dir.path());
    c.write(bed.service);
    // The setter returns before its write is done, so reading the raw text without this wait could
    // miss it.
    bed.settle();
    EXPECT_EQ(bed.raw(QString::fromLatin1(c.key)), c.stored);
}

// These texts are a storage format, so a changed spelling would strand values already saved. The
// sign is part of the key in "toast-1song", which keeps the counter of -1 apart from that of 1. A
// whole width keeps its fraction, 240 becoming "240.0", and the old language code "iw" is saved as
// "he".
INSTANTIATE_TEST_SUITE_P(
    Writes, SettingsWrittenFormTest,
    ::testing::Values(
        WrittenFormCase{"flag", [](SettingsService &s) { s.setAutoPlay(false); }, "autoPlay",
                        QStringLiteral("false")},
        WrittenFormCase{"intro_is_always_true", [](SettingsService &s) { s.setIntro(); }, "intro",
                        QStringLiteral("true")},
        WrittenFormCase{"start_trial_resets", [](SettingsService &s) { s.setStartTrial(); },
                        "start_trial", QStringLiteral("false")},
        WrittenFormCase{"negative_integer", [](SettingsService &s) { s.setVersion(-3); },
                        "allPlVersion", QStringLiteral("-3")},
        WrittenFormCase{"toast_counter_of_dislike",
                        [](SettingsService &s) { s.setToastSong(-1, 2); }, "toast-1song",
                        QStringLiteral("2")},
        WrittenFormCase{"whole_number_keeps_fraction",
                        [](SettingsService &s) { s.setNavigationWidth(240); }, "navigationWidth",
                        QStringLiteral("240.0")},
        WrittenFormCase{"list_as_json",
                        [](SettingsService &s) {
                            s.setRecentSongs({QStringLiteral("a"), QStringLiteral("b")});
                        },
                        "recentSongs", QStringLiteral("[\"a\",\"b\"]")},
        WrittenFormCase{"dark_brightness_mode",
                        [](SettingsService &s) { s.setBrightness(Brightness::dark); },
                        "themeModeV2", QStringLiteral("dark")},
        WrittenFormCase{"dark_brightness_flag",
                        [](SettingsService &s) { s.setBrightness(Brightness::dark); }, "isDark",
                        QStringLiteral("true")},
        WrittenFormCase{"light_brightness_mode",
                        [](SettingsService &s) { s.setBrightness(Brightness::light); },
                        "themeModeV2", QStringLiteral("light")},
        WrittenFormCase{"lang_keeps_the_script",
                        [](SettingsService &s) {
                            s.setLang(l10n::LocaleId(QStringLiteral("zh"), QStringLiteral("Hant")));
                        },
                        "lang", QStringLiteral("zh_Hant")},
        WrittenFormCase{"lang_without_script_is_the_language",
                        [](SettingsService &s) { s.setLang(l10n::LocaleId(QStringLiteral("iw"))); },
                        "lang", QStringLiteral("he")}));

// Storing nullopt has to remove the row, not save an empty text: the raw read must find nothing.
// The shuffle key was never written, so deleting a missing key is exercised too.
TEST(SettingsServiceTest, WritingAnAbsentValueDeletesTheKey) {
    QTemporaryDir dir;
    SettingsTestBed bed(dir.path());
    bed.putRaw(QStringLiteral("showControlPanel"), QStringLiteral("false"));
    bed.preferences->putBool(QStringLiteral("showControlPanel"), std::nullopt);
    bed.preferences->putInt(QStringLiteral("shuffle"), std::nullopt);
    bed.settle();
    EXPECT_EQ(bed.raw(QStringLiteral("showControlPanel")), std::nullopt);
    EXPECT_EQ(runTask(bed.service.showControlPanel()), std::nullopt);
}

// Settings with a fixed default answer with it, while those read as nullopt keep "never chosen"
// apart from a stored false or zero. A caller relies on that difference, so giving one of them a
// default changes its meaning.
TEST(SettingsServiceTest, AFreshInstallationReadsEveryDefault) {
    QTemporaryDir dir;
    SettingsTestBed bed(dir.path());
    SettingsService &s = bed.service;
    EXPECT_TRUE(runTask(s.autoPlay()));
    EXPECT_FALSE(runTask(s.infinitePlayback()));
    EXPECT_FALSE(runTask(s.onlyNew()));
    EXPECT_FALSE(runTask(s.intro()));
    EXPECT_TRUE(runTask(s.loveToLibrary()));
    EXPECT_FALSE(runTask(s.isRotated()));
    EXPECT_FALSE(runTask(s.skipRu()));
    EXPECT_FALSE(runTask(s.skipExplicit()));
    EXPECT_FALSE(runTask(s.startTrial()));
    EXPECT_EQ(runTask(s.showControlPanel()), std::nullopt);
    EXPECT_EQ(runTask(s.librarySync()), std::nullopt);
    EXPECT_EQ(runTask(s.homeSc()), std::nullopt);
    EXPECT_EQ(runTask(s.dark()), std::nullopt);
    EXPECT_EQ(runTask(s.version()), -1);
    EXPECT_EQ(runTask(s.vibration()), 1);
    EXPECT_EQ(runTask(s.shuffle()), 0);
    EXPECT_EQ(runTask(s.toastSong(1)), 0);
    EXPECT_EQ(runTask(s.toastSong(-1)), 0);
    EXPECT_TRUE(runTask(s.recentSongs()).isEmpty());
    EXPECT_EQ(runTask(s.navigationWidth()), std::nullopt);
    EXPECT_EQ(runTask(s.pushToken()), std::nullopt);
    EXPECT_EQ(runTask(s.themeMode()), std::nullopt);
    EXPECT_EQ(runTask(s.brightness()), std::nullopt);
    EXPECT_EQ(runTask(s.getLocale()), std::nullopt);
}

TEST(SettingsServiceTest, ThemeModeReadsOnlyTheThreeKnownTexts) {
    // Case counts here, unlike for flags: "Dark" is unknown although "TRUE" is a valid flag.
    // Unknown and empty texts give nullopt rather than a fallback mode.
    const std::vector<std::pair<QString, std::optional<ThemeMode>>> cases{
        {QStringLiteral("light"), ThemeMode::light},   {QStringLiteral("dark"), ThemeMode::dark},
        {QStringLiteral("system"), ThemeMode::system}, {QStringLiteral("Dark"), std::nullopt},
        {QStringLiteral("sepia"), std::nullopt},       {QString(), std::nullopt}};
    QTemporaryDir dir;
    SettingsTestBed bed(dir.path());
    // All rows share one bed and one key, so each read has to pick up the text just written over
    // the previous one.
    for (const auto &[text, mode] : cases) {
        bed.putRaw(QStringLiteral("themeModeV2"), text);
        EXPECT_EQ(runTask(bed.service.themeMode()), mode) << text.toStdString();
    }
}

TEST(SettingsServiceTest, AnUnreadableValueIsLoggedOnceAndReadsAsUnset) {
    // Capturing has to begin before the first read, because that read is the one that logs.
    lirva::test::LogCapture logs;
    QTemporaryDir dir;
    SettingsTestBed bed(dir.path());
    bed.putRaw(QStringLiteral("allPlVersion"), QStringLiteral("soon"));
    EXPECT_EQ(runTask(bed.service.version()), -1);
    // The second read must give the same default but add no second report; the count below looks
    // for the key name in the messages.
    EXPECT_EQ(runTask(bed.service.version()), -1);
    int reports = 0;
    for (const auto &entry : logs.entries()) {
        reports += entry.record.message.contains(QStringLiteral("allPlVersion")) ? 1 : 0;
    }
    EXPECT_EQ(reports, 1);
}

// ---- the store: loaded once, written through ----

TEST(SettingsStoreTest, ReadsAfterARestartWhatTheSettersWrote) {
    QTemporaryDir dir;
    {
        // The block ends without settle(), so the writes must have landed by the time this bed is
        // gone; the second bed opens the same folder and has only the stored texts to go by.
        SettingsTestBed first(dir.path());
        first.load();
        EXPECT_TRUE(first.store.autoPlay());
        EXPECT_EQ(first.store.navigationWidth(), std::nullopt);
        first.store.setAutoPlay(false);
        first.store.setSkipExplicit(true);
        first.store.setShowControlPanel(false);
        first.store.setIntro();
        first.store.setNavigationWidth(300);
        first.store.setRecentSongs(
            {QStringLiteral("USA1"), QStringLiteral("USA1"), QStringLiteral("GBB2")});
        // Memory first: readers see the value before the write lands.
        EXPECT_FALSE(first.store.autoPlay());
        EXPECT_EQ(first.store.recentSongs().size(), 2);
        // This goes through the service rather than the store, and the restarted store still has
        // to pick it up as allPlVersion.
        first.service.setVersion(12);
    }
    SettingsTestBed restarted(dir.path());
    restarted.load();
    EXPECT_FALSE(restarted.store.autoPlay());
    EXPECT_TRUE(restarted.store.skipExplicit());
    EXPECT_EQ(restarted.store.showControlPanel(), false);
    EXPECT_TRUE(restarted.store.intro());
    EXPECT_EQ(restarted.store.navigationWidth(), 300.0);
    EXPECT_EQ(restarted.store.recentSongs(),
              (QSet<QString>{QStringLiteral("USA1"), QStringLiteral("GBB2")}));
    EXPECT_EQ(restarted.store.allPlVersion(), 12);
    // The stored text keeps the order and the duplicate exactly as passed in; duplicates fall away
    // only on reading, where the set holds two songs.
    EXPECT_EQ(restarted.raw(QStringLiteral("recentSongs")),
              QStringLiteral("[\"USA1\",\"USA1\",\"GBB2\"]"));
}

// An empty storedLang means the key is left out altogether, which is a different case from an
// unknown language.
struct LocaleCase {
    const char *name;
    std::optional<QString> storedLang;
    QString expected;
};

void PrintTo(const LocaleCase &c, std::ostream *os) {
    *os << c.name;
}

class SettingsLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(SettingsLocaleTest, StartUpResolvesAndStoresTheLanguage) {
    QTemporaryDir dir;
    SettingsTestBed bed(dir.path());
    // The platform language is German, a value no other row expects, so "de" in the result can
    // only come from the platform.
    bed.locale.current = l10n::LocaleId(QStringLiteral("de"));
    if (GetParam().storedLang) {
        bed.putRaw(QStringLiteral("lang"), *GetParam().storedLang);
    }
    bed.load();
    ASSERT_TRUE(bed.store.locale().has_value());
    EXPECT_EQ(bed.store.locale()->toString(), GetParam().expected);
    // Loading must switch the language exactly once, to the resolved locale and not first to the
    // stored text.
    ASSERT_EQ(bed.locale.switched.size(), 1U);
    EXPECT_EQ(bed.locale.switched[0].toString(), GetParam().expected);
    bed.settle();
    // The resolved form replaces the stored one: "iw" on disk has become "he" after start-up.
    EXPECT_EQ(bed.raw(QStringLiteral("lang")), GetParam().expected);
}

// Language and script are tried first, then the language alone, where "zh" meets zh_Hans first;
// that is why zh_Latn ends there too. A stored but unknown language such as "tlh" gives English,
// not the platform's German, which is used only when nothing is stored.
INSTANTIATE_TEST_SUITE_P(
    Languages, SettingsLocaleTest,
    ::testing::Values(
        LocaleCase{"stored_french", QStringLiteral("fr"), QStringLiteral("fr")},
        LocaleCase{"deprecated_hebrew", QStringLiteral("iw"), QStringLiteral("he")},
        LocaleCase{"chinese_is_the_first_match", QStringLiteral("zh"), QStringLiteral("zh_Hans")},
        LocaleCase{"traditional_chinese_keeps_its_script", QStringLiteral("zh_Hant"),
                   QStringLiteral("zh_Hant")},
        LocaleCase{"simplified_chinese_keeps_its_script", QStringLiteral("zh_Hans"),
                   QStringLiteral("zh_Hans")},
        LocaleCase{"unknown_script_takes_the_language", QStringLiteral("zh_Latn"),
                   QStringLiteral("zh_Hans")},
        LocaleCase{"unknown_language", QStringLiteral("tlh"), QStringLiteral("en")},
        LocaleCase{"none_stored_takes_the_platform", std::nullopt, QStringLiteral("de")}));

TEST(SettingsLocaleRestartTest, TraditionalChineseComesBackAfterARestart) {
    QTemporaryDir dir;
    {
        SettingsTestBed first(dir.path());
        first.load();
        // The script has to survive the save: "zh" alone would come back as zh_Hans.
        first.store.setLang(l10n::LocaleId(QStringLiteral("zh"), QStringLiteral("Hant")));
    }
    SettingsTestBed second(dir.path());
    second.load();
    ASSERT_TRUE(second.store.locale().has_value());
    EXPECT_EQ(second.store.locale()->toString(), QStringLiteral("zh_Hant"));
}

TEST(SettingsStoreTest, RowInsetsSitAtTheEndOfTheLine) {
    QTemporaryDir dir;
    SettingsTestBed bed(dir.path());
    bed.load();
    // The margins are left, top, right, bottom. The default inset of 8 sits on the right for a
    // left-to-right language; Arabic moves the inset to the left, and setLang takes effect without
    // another load.
    EXPECT_EQ(bed.store.getPaddingLocaleReverse(), QMarginsF(0, 0, 8, 0));
    bed.store.setLang(l10n::LocaleId(QStringLiteral("ar")));
    EXPECT_EQ(bed.store.getPaddingLocaleReverse(12), QMarginsF(12, 0, 0, 0));
}

// ---- the preferences of earlier versions ----

TEST(SettingsMigrationTest, PreferencesOfTheOldIniFileMoveInOnceWithTheirValues) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("preferences.ini"));
    {
        // As the earlier store wrote them: every value a JSON text.
        QSettings old(ini, QSettings::IniFormat);
        // The inner quotes belong to the JSON text and must be gone after the move, leaving
        // push-abc.
        old.setValue(QStringLiteral("pushToken"), QStringLiteral("\"push-abc\""));
        old.setValue(QStringLiteral("toast1song"), QStringLiteral("2"));
        old.setValue(QStringLiteral("toast-1song"), QStringLiteral("1"));
        old.setValue(QStringLiteral("skipRu"), QStringLiteral("true"));
        old.setValue(QStringLiteral("vibration_level"), QStringLiteral("0"));
        // Not valid JSON on purpose: this one value is given up and reads as the default false,
        // while the other keys still move.
        old.setValue(QStringLiteral("skipExplicit"), QStringLiteral("{broken"));
        // The file has to be complete on disk before a bed is opened with it as a legacy source.
        old.sync();
    }
    const std::vector<base::config::LegacyIniFile> legacy{
        {ini, base::config::LegacyIniFile::Form::jsonText}};
    {
        SettingsTestBed first(dir.path(), legacy);
        // A value this version wrote already wins over the old file's.
        first.putRaw(QStringLiteral("toast-1song"), QStringLiteral("0"));
        // Loading performs the move, so the existing "0" for toast-1song has to be in place before
        // this call. It beats the old file's 1, while toast1song has no newer value and takes the
        // 2.
        first.load();
        EXPECT_TRUE(first.store.skipRu());
        EXPECT_FALSE(first.store.skipExplicit());
        EXPECT_EQ(first.store.vibrationLevel(), 0);
        EXPECT_EQ(runTask(first.service.pushToken()), QStringLiteral("push-abc"));
        EXPECT_EQ(runTask(first.service.toastSong(1)), 2);
        EXPECT_EQ(runTask(first.service.toastSong(-1)), 0);
        // The old file said true. The next start has to find this false, not the old value again.
        first.store.setSkipRu(false);
    }
    EXPECT_FALSE(QFile::exists(ini));
    // The old file is kept under a new name rather than deleted.
    EXPECT_TRUE(QFile::exists(ini + QStringLiteral(".migrated")));

    // The same legacy list is passed again although the file is gone, so a missing source must not
    // disturb the start.
    SettingsTestBed restarted(dir.path(), legacy);
    restarted.load();
    EXPECT_FALSE(restarted.store.skipRu()) << "the move happens once";
}

TEST(PreferenceStoreTest, AFailedWriteNobodyAwaitsIsLoggedNotThrown) {
    lirva::test::LogCapture logs;
    int uncaught = 0;
    // This handler is process-wide and holds a reference to a local counter, so it has to be
    // cleared before the test returns.
    utils::setUncaughtErrorHandler(
        [&uncaught](std::exception_ptr, const QString &) { ++uncaught; });
    utils::VirtualScheduler scheduler;
    cache::SharedIsolatePool pool;
    // On Linux no folder can be created under /proc, so opening the storage fails there and the
    // write with it.
    auto manager = std::make_shared<cache::SettingsDriftManager>(QStringLiteral("/proc/forbidden"),
                                                                 scheduler, pool);
    base::config::PreferenceStore store(manager,
                                        utils::LoggerDi::logger(QStringLiteral("flowSettings")),
                                        QStringLiteral("SettingsService"));
    store.putBool(QStringLiteral("autoPlay"), false);
    // The write fails some time after putBool has returned, so the test keeps pumping until a
    // message names the key.
    const bool logged = lirva::test::pumpUntil([&logs]() {
        for (const auto &entry : logs.entries()) {
            if (entry.record.message.contains(QStringLiteral("autoPlay"))) {
                return true;
            }
        }
        return false;
    });
    // Expectations rather than assertions: a failed one lets the test go on to reset the handler
    // and close the manager.
    EXPECT_TRUE(logged);
    EXPECT_EQ(uncaught, 0);
    utils::setUncaughtErrorHandler({});
    runTask(manager->close());
}

} // namespace
} // namespace lirva::app::services::settings
