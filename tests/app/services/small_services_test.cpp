/*
 * Drives the rating hint, song filter, sharing, mail and vibration code through fakes and, where
 * settings matter, a real settings database in a temporary folder. The recording fakes keep what
 * they were called with in public members, and a test reads those back once runTask has finished
 * the service's coroutine. A restart is played by closing one SettingsTestBed and loading a second
 * on the same folder. Some checks read stored values as raw text, so they also fix the key names
 * and the text form of flags and counters.
 */
#include "app/l10n/custom_localization.h"
#include "app/services/lang_song_service.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/reporting/error_filter.h"
#include "app/services/sharing.h"
#include "app/services/toast_lirva_service.h"
#include "app/services/translate_service.h"
#include "app/services/vibration_service.h"
#include "fakes.h"
#include "tests/app/services/settings/settings_test_bed.h"
#include "tests/support/run_task.h"
#include "utils/base_exception.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace lirva::app::services {
namespace {

// Bundles the analytics service with the collaborators it is built from. Members are constructed
// in declaration order, so the service comes last: its three arguments exist before it and are
// destroyed after it. Tests read `events` directly to see what the service reported.
struct Analytics {
    Analytics()
        : service(true, events, crashes, filter,
                  utils::LoggerDi::logger(QStringLiteral("serviceAnalytics"))) {}
    test::RecordingAnalytics events;
    test::NullCrashes crashes;
    reporting::ErrorFilter filter;
    reporting::AnalyticService service;
};

// ---- rating hint ----

class RecordingHints final : public RatingHintPresenter {
public:
    void showRatingHint(int rating, RatingHintAccent accent, qint64 durationMs) override {
        shown.push_back({rating, accent, durationMs});
    }
    struct Shown {
        int rating;
        RatingHintAccent accent;
        qint64 durationMs;
    };
    std::vector<Shown> shown;
};

using settings::test::SettingsTestBed;

// Three calls with rating 1 give two hints, and the stored counter stops at "2" under
// "toast1song". The third call must neither show a hint nor raise the counter.
TEST(ToastLirvaServiceTest, ShowsEachRatingHintTwiceAtMost) {
    QTemporaryDir dir;
    SettingsTestBed settings(dir.path());
    test::FakeArtistRatings artists;
    RecordingHints hints;
    ToastLirvaService service(settings.service, artists, hints);
    for (int call = 0; call < 3; ++call) {
        lirva::test::runTask(service.doubleRatingForSongAsync(QStringLiteral("a1"), 1));
    }
    ASSERT_EQ(hints.shown.size(), 2U);
    EXPECT_EQ(hints.shown[0].accent, RatingHintAccent::like);
    EXPECT_EQ(hints.shown[0].durationMs, 4000);
    settings.settle();
    EXPECT_EQ(settings.raw(QStringLiteral("toast1song")), QStringLiteral("2"));

    // A dislike counts under its own key, so the used-up like hint doesn't hold it back: this is
    // the third hint overall but the first for -1, and its counter reads "1".
    lirva::test::runTask(service.doubleRatingForSongAsync(QStringLiteral("a1"), -1));
    ASSERT_EQ(hints.shown.size(), 3U);
    EXPECT_EQ(hints.shown[2].accent, RatingHintAccent::dislike);
    settings.settle();
    EXPECT_EQ(settings.raw(QStringLiteral("toast-1song")), QStringLiteral("1"));
}

// Rating 0 takes a rating away, so it deserves a hint only if there was one to take away. The
// first call finds no rating for "a1" and stays silent; after -1 is put in the fake, the same call
// shows the neutral hint.
TEST(ToastLirvaServiceTest, ClearingTheRatingOfAnUnratedArtistShowsNothing) {
    QTemporaryDir dir;
    SettingsTestBed settings(dir.path());
    test::FakeArtistRatings artists;
    RecordingHints hints;
    ToastLirvaService service(settings.service, artists, hints);
    lirva::test::runTask(service.doubleRatingForSongAsync(QStringLiteral("a1"), 0));
    EXPECT_TRUE(hints.shown.empty());
    // Changed after the service was built, so the service has to look the rating up during the
    // call and not keep an earlier copy.
    artists.ratings.insert(QStringLiteral("a1"), -1);
    lirva::test::runTask(service.doubleRatingForSongAsync(QStringLiteral("a1"), 0));
    ASSERT_EQ(hints.shown.size(), 1U);
    EXPECT_EQ(hints.shown[0].accent, RatingHintAccent::neutral);
    EXPECT_EQ(ToastLirvaService::counterKey(0), QStringLiteral("toast0song"));
}

// ---- song filter ----

struct FilterCase {
    const char *name;
    bool skipCyrillic;
    bool skipExplicit;
    SongFilterFacts song;
    bool canPlay;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside FilterCase.
// Failures then print the case name and not the raw bytes of the struct.
void PrintTo(const FilterCase &c, std::ostream *os) {
    *os << c.name;
}

class LangSongFilterTest : public ::testing::TestWithParam<FilterCase> {};

// Builds the facts for one table row. The default artist "unrated" has an id but no entry in the
// ratings. Passing `{}` is different: it makes an empty optional, so the song has no artist id at
// all.
SongFilterFacts song(std::optional<QString> name,
                     std::optional<QString> artist = QStringLiteral("unrated"),
                     bool isExplicit = false, std::optional<int> personal = std::nullopt) {
    SongFilterFacts facts;
    facts.name = std::move(name);
    facts.artistId = std::move(artist);
    facts.isExplicit = isExplicit;
    facts.personalRating = personal;
    return facts;
}

// A fresh folder for each case keeps the flags of one row from reaching the next. Both flags are
// set explicitly, and no load() is needed because the filter reads them from the store that was
// just set.
TEST_P(LangSongFilterTest, CanPlay) {
    QTemporaryDir dir;
    SettingsTestBed settings(dir.path());
    settings.store.setSkipRu(GetParam().skipCyrillic);
    settings.store.setSkipExplicit(GetParam().skipExplicit);
    test::FakeArtistRatings artists;
    // These two ids are the ones the table refers to. "unrated" must stay out of the map, or the
    // rows relying on the default artist would test something else.
    artists.ratings.insert(QStringLiteral("liked"), 1);
    artists.ratings.insert(QStringLiteral("disliked"), -1);
    Analytics analytics;
    const LangSongService service(artists, analytics.service, settings.store);
    EXPECT_EQ(service.canPlay(GetParam().song), GetParam().canPlay);
}

// The Cyrillic title and unrated artist would be skipped under the Cyrillic filter, as
// "cyrillic_unrated_artist" shows. Clearing hasAttributes is the sole difference, so that flag
// alone makes the song playable.
SongFilterFacts withoutAttributes() {
    SongFilterFacts facts = song(QStringLiteral("Кино"));
    facts.hasAttributes = false;
    return facts;
}

// The explicit filter has no exception for liked artists, while the Cyrillic filter lets a song
// through if its artist is liked or its own rating is 1. A disliked, unrated or missing artist
// gives no such pass. The letter ё (U+0451) lies outside а-я (U+0430 to U+044F) yet must count as
// Cyrillic, whereas the Ukrainian Ї and І must not. A song without a name has nothing to match and
// plays.
INSTANTIATE_TEST_SUITE_P(
    Songs, LangSongFilterTest,
    ::testing::Values(
        FilterCase{"filters_off", false, false, song(QStringLiteral("Кино"), {}, true), true},
        FilterCase{"explicit_skipped", false, true, song(QStringLiteral("Song"), {}, true), false},
        FilterCase{"explicit_skipped_even_if_liked", true, true,
                   song(QStringLiteral("Song"), QStringLiteral("liked"), true), false},
        FilterCase{"cyrillic_unrated_artist", true, false, song(QStringLiteral("Группа крови")),
                   false},
        FilterCase{"cyrillic_liked_artist", true, false,
                   song(QStringLiteral("Группа крови"), QStringLiteral("liked")), true},
        FilterCase{"cyrillic_disliked_artist", true, false,
                   song(QStringLiteral("Группа крови"), QStringLiteral("disliked")), false},
        FilterCase{"cyrillic_liked_song", true, false, song(QStringLiteral("Ёлка"), {}, false, 1),
                   true},
        FilterCase{"cyrillic_yo_only", true, false, song(QStringLiteral("ё")), false},
        FilterCase{"cyrillic_capitals_only", true, false, song(QStringLiteral("ЁЖ")), false},
        FilterCase{"ukrainian_capitals_not_in_range", true, false, song(QStringLiteral("ЇІ")),
                   true},
        FilterCase{"latin_title", true, false, song(QStringLiteral("Blood Type")), true},
        FilterCase{"ukrainian_only_letters_not_in_range", true, false, song(QStringLiteral("Її")),
                   true},
        FilterCase{"no_name", true, false, song(std::nullopt), true},
        FilterCase{"no_attributes", true, false, withoutAttributes(), true},
        FilterCase{"no_artist_id", true, false, song(QStringLiteral("Кино"), std::nullopt),
                   false}));

// Follows a flag from the setter to the database, to the analytics event and through a restart.
// Setting false is checked as well: it is written as "false" and reported like true, not dropped
// as a default.
TEST(LangSongServiceTest, SettersStoreAndReport) {
    QTemporaryDir dir;
    SettingsTestBed settings(dir.path());
    test::FakeArtistRatings artists;
    Analytics analytics;
    LangSongService service(artists, analytics.service, settings.store);
    EXPECT_FALSE(service.isSkippingCyrillic());
    service.skipCyrillic(true);
    service.skipExplicit(false);
    settings.settle();
    EXPECT_EQ(settings.raw(QStringLiteral("skipRu")), QStringLiteral("true"));
    EXPECT_EQ(settings.raw(QStringLiteral("skipExplicit")), QStringLiteral("false"));
    ASSERT_EQ(analytics.events.names,
              (std::vector<QString>{QStringLiteral("skip_ru"), QStringLiteral("skip_explicit")}));
    // The event carries the flag as the text "true", not as a JSON boolean.
    EXPECT_EQ(analytics.events.parameterList[0], (toolkit::Value{{"value", "true"}}));
    EXPECT_EQ(analytics.events.parameterList[1], (toolkit::Value{{"value", "false"}}));

    // `settings` lives until the end of the test, so its destructor would close the database too
    // late for the second bed. The destructor's own shutDown() then does nothing, since closed_ is
    // already set.
    settings.shutDown();
    SettingsTestBed restarted(dir.path());
    restarted.load();
    const LangSongService reloaded(artists, analytics.service, restarted.store);
    EXPECT_TRUE(reloaded.isSkippingCyrillic());
}

// ---- sharing ----

class RecordingSnackBar final : public SnackBarPresenter {
public:
    // Texts pile up so that a repeated message would be noticed, while `seconds` keeps just the
    // latest value. The parameter hides the member of the same name, hence `this->`.
    void showMessage(const QString &text, int seconds) override {
        texts << text;
        this->seconds = seconds;
    }
    QStringList texts;
    int seconds = 0;
};

class RecordingShareSheet final : public ShareSheet {
public:
    QCoro::Task<void> shareAsync(QString subject, QString text, QRect origin) override {
        lastSubject = subject;
        lastText = text;
        lastOrigin = origin;
        co_return;
    }
    QString lastSubject;
    QString lastText;
    QRect lastOrigin;
};

// Declaration order matters here: the constructor uses dir.path() for the settings, and the later
// services take the earlier members. Destruction runs the other way, so the database is closed
// before QTemporaryDir removes its folder.
struct SharingFixture {
    SharingFixture()
        : catalogue(l10n::MessageCatalogue::TableSource{})
        , translate(QStringLiteral("en_US"), catalogue)
        , settings(dir.path())
        , vibration(settings.store)
        , sharing(translate, vibration, snackBar, sheet) {}
    l10n::MessageCatalogue catalogue;
    TranslateService translate;
    QTemporaryDir dir;
    settings::test::SettingsTestBed settings;
    VibrationService vibration;
    RecordingSnackBar snackBar;
    RecordingShareSheet sheet;
    Sharing sharing;
};

// Copying needs a loaded localization for its message, so the first attempt throws. Changing to
// the locale already chosen is enough to load one, after which the same call succeeds. The
// clipboard belongs to QGuiApplication, so an application object must exist when this runs.
TEST(SharingTest, CopyPutsTheTextOnTheClipboardAndSaysSo) {
    SharingFixture f;
    EXPECT_THROW(lirva::test::runTask(f.sharing.copyToClipboard(QStringLiteral("x"))),
                 utils::LocalizationNotInitialized);
    lirva::test::runTask(f.translate.changeLocale(f.translate.locale()));
    lirva::test::runTask(
        f.sharing.copyToClipboard(QStringLiteral("https://lirva.app/playlist/us/1")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("https://lirva.app/playlist/us/1"));
    EXPECT_EQ(f.snackBar.texts, QStringList{QStringLiteral("Copied to clipboard")});
    EXPECT_EQ(f.snackBar.seconds, 11);
}

// With no origin the sheet is anchored to a strip made from the width 375. QRect built from two
// points counts both corners in, so (0, 0) to (375, 1) is 376 wide and 2 high. A given origin is
// passed on unchanged.
TEST(SharingTest, ShareAnchorsAtTheOriginOrAStripAcrossTheWidth) {
    SharingFixture f;
    EXPECT_TRUE(lirva::test::runTask(
        f.sharing.share(QStringLiteral("S"), std::nullopt, QStringLiteral("T"), 375)));
    EXPECT_EQ(f.sheet.lastOrigin, QRect(QPoint(0, 0), QPoint(375, 1)));
    EXPECT_EQ(f.sheet.lastSubject, QStringLiteral("S"));
    const QRect button(10, 20, 30, 40);
    EXPECT_TRUE(lirva::test::runTask(
        f.sharing.share(QStringLiteral("S"), button, QStringLiteral("T"), 375)));
    EXPECT_EQ(f.sheet.lastOrigin, button);
}

// The sample texts hold characters with a meaning in a URL: a bare & would end the subject, and a
// bare # would cut the body off as a fragment. Reading both items back whole shows that they were
// percent-encoded.
TEST(SharingTest, MailShareSheetEncodesSubjectAndBody) {
    test::RecordingUrlOpener opener;
    MailShareSheet sheet(opener);
    lirva::test::runTask(
        sheet.shareAsync(QStringLiteral("Hi & bye"), QStringLiteral("a=b #1"), QRect()));
    ASSERT_EQ(opener.opened.size(), 1U);
    const QUrl &url = opener.opened[0];
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Hi & bye"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("a=b #1"));
}

// An empty folder gives level 1. The inner scope ends the first bed, which finishes its writes and
// closes the database, so that the second can load the stored "0" as level 0 and not mistake it
// for a missing value.
TEST(VibrationServiceTest, ReadsTheHapticLevel) {
    QTemporaryDir dir;
    {
        SettingsTestBed settings(dir.path());
        settings.load();
        EXPECT_EQ(VibrationService(settings.store).level(), 1);
        settings.putRaw(QStringLiteral("vibration_level"), QStringLiteral("0"));
    }
    SettingsTestBed restarted(dir.path());
    restarted.load();
    EXPECT_EQ(VibrationService(restarted.store).level(), 0);
}

} // namespace
} // namespace lirva::app::services
