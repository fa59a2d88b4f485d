/*
 * Drives the genre editor and the filter screen as live widgets over the stores and blocs of a
 * FilterBed, and saves pictures of the listening filter views. A tap on a GenrePill goes through
 * the shared GenresBloc to the GenresStore and comes back as a change in the widgets that listen
 * to the same bloc, so the tests check both the pill lists and the store. Delayed work hangs on a
 * virtual clock, so a test has to pump before it reads a result that arrives later. Where a test
 * has a window, the bed is declared before it, so the widgets are destroyed while the blocs,
 * stores and theme they use still exist.
 */
#include "app/components/genre_pill.h"
#include "app/components/settings_list.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/listening_filter/filter_screen.h"
#include "app/screens/listening_filter/genres_screen.h"
#include "app/screens/listening_filter/year_range_view.h"
#include "tests/app/screens/listening_filter/listening_filter_bed.h"
#include "tests/app/screens/tab_stops.h"
#include "tests/support/screenshot.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <algorithm>

namespace lirva::app::screens::listening_filter::test {
namespace {

class FilterScreensTest : public ::testing::Test {
protected:
    // The expected texts are English, so the locale is set before the test body builds its first
    // widget.
    FilterScreensTest() { l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en"))); }
    ~FilterScreensTest() override {
        // The localization is shared by the whole process and the screenshot test leaves it on
        // Arabic; loading English again keeps that from reaching whichever test runs next.
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }

    // Writes straight to the store and not through the bloc. Both lists are added first and the
    // names in off are then disabled one at a time, so an excluded genre is also a known one.
    static void addGenres(FilterBed &bed, const QStringList &on, const QStringList &off) {
        lirva::test::runTask(bed.genres->add(on + off));
        for (const QString &name : off) {
            lirva::test::runTask(bed.genres->disable(name));
        }
    }
    // Reads the pill names below the widget with the object name in group. The order is that of
    // the object tree, not of painted positions. A group that isn't found gives an empty list, the
    // same as a group without pills.
    static QStringList pills(QWidget &root, const QString &group) {
        QStringList names;
        QWidget *box = root.findChild<QWidget *>(group);
        if (box == nullptr) {
            return names;
        }
        for (const components::GenrePill *pill : box->findChildren<components::GenrePill *>()) {
            names << pill->name();
        }
        return names;
    }
    // Alternates one virtual millisecond with one run of the event loop, five times, because a
    // handler may queue work that only the next round can run. Animations that need longer are not
    // finished after this.
    static void pump(FilterBed &bed) {
        for (int i = 0; i < 5; ++i) {
            bed.scheduler.advance(1);
            QCoreApplication::processEvents();
        }
    }

    // As a fixture member it outlives the bed in the test body, so the databases are closed before
    // the directory is removed.
    QTemporaryDir folder;
};

TEST_F(FilterScreensTest, TheSummaryCountsIncludedAndExcludedGenres) {
    FilterBed bed(folder.path());
    struct Case {
        int included;
        int excluded;
        QString expected;
    };
    // The primary genre counts as included.
    for (const Case &c : {Case{0, 0, QStringLiteral("All genres are included")},
                          Case{2, 10, QStringLiteral("3 genres included")},
                          Case{7, 5, QStringLiteral("All genres · 5 excluded")}}) {
        GenreEditorContent content;
        // The primary genre is the extra one: the case 2 and 10 becomes 3 included against 10
        // excluded and the text names the 3, while 7 and 5 becomes 8 against 5 and the text names
        // the 5.
        content.includedCount = c.included + 1;
        content.excludedCount = c.excluded;
        EXPECT_EQ(genreEditorSummary(content), c.expected);
    }
}

TEST_F(FilterScreensTest, TheEditorListsThePrimaryGenreFirstAndMovesATappedGenre) {
    FilterBed bed(folder.path());
    // Setting this after the bed was built works because the bed's topGenres callback copies the
    // member at the time it is called. The lower-case "jazz" checks that sorting ignores case: by
    // character codes it would come after "Rock", but it is expected before "Pop".
    bed.topGenres = {{QStringLiteral("34"), QStringLiteral("Music")},
                     {QStringLiteral("14"), QStringLiteral("Pop")},
                     {QStringLiteral("21"), QStringLiteral("Rock")},
                     {QStringLiteral("11"), QStringLiteral("jazz")}};
    FilterWindow window(bed.theme);
    auto *screen = new GenresScreen(bed.ui, bed.genresBloc, {}, &window);
    window.layout()->addWidget(screen);
    window.resize(600, 400);
    window.show();
    // The editor is null until the genres have arrived, so the test stops here if they never do.
    ASSERT_TRUE(lirva::test::pumpUntil([&]() { return screen->editor() != nullptr; }));
    pump(bed);
    EXPECT_EQ(pills(window, QStringLiteral("genre_included_list")),
              (QStringList{QStringLiteral("Music"), QStringLiteral("jazz"), QStringLiteral("Pop"),
                           QStringLiteral("Rock")}));
    EXPECT_TRUE(pills(window, QStringLiteral("genre_excluded_list")).isEmpty());
    auto *summary = window.findChild<QLabel *>(QStringLiteral("genre_summary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), QStringLiteral("All genres are included"));
    auto *music = window.findChild<components::GenrePill *>(QStringLiteral("genre_included_Music"));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->accessibleText(), QStringLiteral("Music, Always included"));
    QTest::mouseClick(music, Qt::LeftButton);
    pump(bed);
    // The click on the primary genre must have no effect: it stays included and the store has
    // nothing disabled.
    EXPECT_TRUE(bed.genres->disabled().isEmpty());

    // A tap elsewhere (the pill row of a song) shows in the open editor.
    auto *row = new GenrePillRow(
        bed.ui,
        QStringList{QStringLiteral("Rock"), QStringLiteral("rock"), QStringLiteral("Music")},
        bed.genresBloc, &window);
    pump(bed);
    auto *rock = row->findChild<components::GenrePill *>(QStringLiteral("playback_genre_Rock"));
    ASSERT_NE(rock, nullptr);
    // Three names give two pills: "Rock" and "rock" fold into one that keeps the first spelling,
    // and "Music" is the other.
    EXPECT_EQ(row->findChildren<components::GenrePill *>().size(), 2);
    QTest::mouseClick(rock, Qt::LeftButton);
    pump(bed);
    EXPECT_EQ(pills(window, QStringLiteral("genre_excluded_list")),
              QStringList{QStringLiteral("Rock")});
    EXPECT_EQ(summary->text(), QStringLiteral("All genres · 1 excluded"));
    // The exclusion has to reach playback too, so a song whose sole genre is Rock is now turned
    // down. The shared pointer made by the lambda lives until the end of the full expression,
    // which keeps the dereferenced song valid during the call.
    EXPECT_FALSE(bed.genres->isGood(*[]() {
        auto song = std::make_shared<apple::Song>();
        song->attributes.emplace();
        song->attributes->genreNames = QStringList{QStringLiteral("Rock")};
        return song;
    }()));

    // Back in from the editor.
    auto *excluded =
        window.findChild<components::GenrePill *>(QStringLiteral("genre_excluded_Rock"));
    // The object name carries the list as well as the genre, so finding the pill under this name
    // already shows that it moved.
    ASSERT_NE(excluded, nullptr);
    QTest::mouseClick(excluded, Qt::LeftButton);
    pump(bed);
    EXPECT_TRUE(pills(window, QStringLiteral("genre_excluded_list")).isEmpty());
}

TEST_F(FilterScreensTest, ASearchWithoutMatchesSaysSoAndClosingItShowsEverything) {
    FilterBed bed(folder.path());
    addGenres(bed, {QStringLiteral("Pop"), QStringLiteral("Rock")}, {QStringLiteral("Metal")});
    // The genres were written behind the bloc's back, so it has to be told to read them again.
    bed.genresBloc->emplace<RefreshGenresEvent>();
    FilterWindow window(bed.theme);
    auto *screen = new GenresScreen(bed.ui, bed.genresBloc, {}, &window);
    window.layout()->addWidget(screen);
    window.show();
    ASSERT_TRUE(lirva::test::pumpUntil([&]() { return screen->editor() != nullptr; }));
    GenreSettings *editor = screen->editor();
    editor->toggleSearch();
    // The spaces around the text and the upper case must not matter: "  ROC " still finds "Rock",
    // and the pills that don't match disappear from the list.
    editor->setSearchText(QStringLiteral("  ROC "));
    pump(bed);
    EXPECT_EQ(pills(window, QStringLiteral("genre_included_list")),
              QStringList{QStringLiteral("Rock")});
    editor->setSearchText(QStringLiteral("polka"));
    pump(bed);
    EXPECT_NE(window.findChild<QLabel *>(QStringLiteral("genre_no_matches")), nullptr);
    // The second toggle closes the search and must also clear its text, or the lists would stay
    // filtered with no field to show why.
    editor->toggleSearch();
    pump(bed);
    EXPECT_TRUE(editor->searchText().isEmpty());
    // Pop and Rock were added above; the third is the primary genre, which counts as included
    // without being added.
    EXPECT_EQ(pills(window, QStringLiteral("genre_included_list")).size(), 3);
    EXPECT_EQ(pills(window, QStringLiteral("genre_excluded_list")),
              QStringList{QStringLiteral("Metal")});
}

TEST_F(FilterScreensTest, TheSwitchesStoreTheirChoicesAndTheCountIsGrouped) {
    FilterBed bed(folder.path());
    bool onlyNew = false;
    bool skipExplicit = false;
    int known = 0;
    int loads = 0;
    // The callbacks capture the locals above by reference, so those have to outlive the screens
    // built from these deps.
    FilterScreenDeps deps;
    deps.onlyNew = [&]() { return onlyNew; };
    deps.setOnlyNew = [&](bool on) { onlyNew = on; };
    deps.knownCount = [&]() { return known; };
    // QCoro tasks start at once and this body never suspends, so the counters are already updated
    // when the call returns.
    deps.loadRecentSongs = [&]() -> QCoro::Task<void> {
        ++loads;
        known = 1234;
        co_return;
    };
    deps.skipExplicit = [&]() { return skipExplicit; };
    deps.setSkipExplicit = [&](bool on) { skipExplicit = on; };
    FilterWindow window(bed.theme);
    auto *screen = new FilterScreen(bed.ui, deps, false, &window);
    window.layout()->addWidget(screen);
    window.show();
    // Visibility is asked relative to the screen, so the answer is about the label's own hidden
    // state. With a known count of 0 there is nothing to show.
    EXPECT_FALSE(screen->countLabel()->isVisibleTo(screen));
    screen->onlyNewRow()->switchView()->accessiblePress();
    pump(bed);
    EXPECT_TRUE(onlyNew);
    EXPECT_EQ(loads, 1);
    // The count was 0 when the switch was pressed and became 1234 inside the load, so this text
    // also proves that the label is refreshed after loading.
    EXPECT_EQ(screen->countLabel()->text(), QStringLiteral("1,234 ♬"));
    // Off fetches the listened songs again too.
    screen->onlyNewRow()->switchView()->accessiblePress();
    pump(bed);
    EXPECT_FALSE(onlyNew);
    EXPECT_EQ(loads, 2);
    screen->explicitRow()->switchView()->accessiblePress();
    EXPECT_TRUE(skipExplicit);
    EXPECT_NE(screen->scroll(), nullptr);
    // With true as the third argument the screen is embedded in another page and makes no scroll
    // area of its own.
    FilterScreen embedded(bed.ui, deps, true);
    EXPECT_EQ(embedded.scroll(), nullptr);
}

// On a page of its own the filters scroll: Tab goes from switch to switch
// and scrolls each into view, and the scroll area is no stop of its own (a
// screen reader heard a nameless frame there).
TEST_F(FilterScreensTest, OnItsOwnPageTabStopsAtTheSwitchesNeverAtTheScrollArea) {
    FilterBed bed(folder.path());
    FilterScreenDeps deps;
    deps.genres = bed.genresBloc;
    deps.years = bed.yearBloc;
    FilterWindow window(bed.theme);
    auto *screen = new FilterScreen(bed.ui, deps, false, &window);
    window.layout()->addWidget(screen);
    window.resize(600, 500);
    window.show();
    pump(bed);
    ASSERT_NE(screen->scroll(), nullptr);
    const std::vector<QWidget *> stops = lirva::test::tabStops(window);
    // The focus may sit on the row or on a widget inside it, and isAncestorOf() is false for the
    // widget itself, hence both checks.
    const auto onRow = [&stops](const QWidget *row) {
        return std::any_of(stops.begin(), stops.end(), [row](const QWidget *stop) {
            return stop == row || row->isAncestorOf(stop);
        });
    };
    EXPECT_TRUE(onRow(screen->onlyNewRow()));
    EXPECT_TRUE(onRow(screen->cyrillicRow()));
    // Joining the names into one string makes a failure print which scroll areas took the focus.
    EXPECT_EQ(lirva::test::bareScrollAreaStops(stops).join(u' ').toStdString(), "");
}

// The direction is listed beside the code because the test sets it on the window itself; both also
// go into the picture's name.
struct ShotLanguage {
    const char *code;
    Qt::LayoutDirection direction;
};

// Two languages, two brightnesses, two widths and three views make the 24 pictures checked at the
// end. The language is loaded before the widgets of a shot are built.
TEST_F(FilterScreensTest, Screenshots) {
    int saved = 0;
    for (const ShotLanguage &language :
         {ShotLanguage{"en", Qt::LeftToRight}, ShotLanguage{"ar", Qt::RightToLeft}}) {
        l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(language.code)));
        for (const auto brightness :
             {services::settings::Brightness::light, services::settings::Brightness::dark}) {
            for (const int width : {340, 1024}) {
                for (const char *view : {"page", "genres", "years"}) {
                    // A folder for each shot keeps the genres and years stored for one picture out
                    // of the next. It is declared before the bed so that it is removed after the
                    // databases close.
                    QTemporaryDir shotFolder;
                    FilterBed bed(shotFolder.path());
                    addGenres(bed,
                              {QStringLiteral("Pop"), QStringLiteral("Rock"),
                               QStringLiteral("Alternative"), QStringLiteral("Hip-Hop/Rap"),
                               QStringLiteral("Electronic"), QStringLiteral("Jazz")},
                              {QStringLiteral("Metal"), QStringLiteral("Country"),
                               QStringLiteral("Classical")});
                    lirva::test::runTask(bed.genres->music(QStringLiteral("Music")));
                    lirva::test::runTask(bed.years->update(YearRangeViewModel{1995, 2010}));
                    // Shows the data as the next start of the app would read it from the files. It
                    // replaces the stores and blocs, so the refresh event and the deps below must
                    // use the bed's pointers after this call, not before.
                    bed.restart();
                    bed.genresBloc->emplace<RefreshGenresEvent>();
                    bed.theme.setBrightness(brightness);
                    FilterWindow window(bed.theme);
                    window.setLayoutDirection(language.direction);
                    FilterScreenDeps deps;
                    deps.knownCount = []() { return 1234; };
                    deps.onlyNew = []() { return true; };
                    deps.genres = bed.genresBloc;
                    deps.years = bed.yearBloc;
                    int height = 900;
                    // Comparing as QLatin1String compares the text; == on two char pointers would
                    // compare addresses.
                    if (QLatin1String(view) == QLatin1String("page")) {
                        window.layout()->addWidget(new FilterPage(bed.ui, deps, {}, &window));
                        height = 1100;
                    } else if (QLatin1String(view) == QLatin1String("genres")) {
                        auto *genres = new GenresScreen(bed.ui, bed.genresBloc, {}, &window);
                        window.layout()->addWidget(genres);
                        // At 340 wide the pills wrap onto more rows than at 1024, so the narrow
                        // window has to be taller.
                        height = width < 400 ? 520 : 300;
                    } else {
                        window.layout()->addWidget(
                            new YearRangeScreen(bed.ui, bed.yearBloc, {}, &window));
                        height = width < 400 ? 220 : 160;
                    }
                    window.resize(width, height);
                    window.show();
                    // The switches' knobs slide into place.
                    for (int step = 0; step < 40; ++step) {
                        // 40 steps of 10 make 400 virtual milliseconds; running events between the
                        // steps lets an animation advance bit by bit.
                        bed.scheduler.advance(10);
                        QCoreApplication::processEvents();
                    }
                    // The four strings are filled in by one arg() call and the width by a second,
                    // giving for example "listening_filter/page_light_en_ltr_340".
                    const QString name =
                        QStringLiteral("listening_filter/%1_%2_%3_%4_%5")
                            .arg(QString::fromLatin1(view),
                                 brightness == services::settings::Brightness::dark
                                     ? QStringLiteral("dark")
                                     : QStringLiteral("light"),
                                 QString::fromLatin1(language.code),
                                 language.direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                       : QStringLiteral("ltr"))
                            .arg(width);
                    // An empty result counts as a failed save. The expectation doesn't end the
                    // test, so the remaining pictures are still taken.
                    EXPECT_FALSE(lirva::test::saveScreenshot(window, name).isEmpty())
                        << name.toStdString();
                    ++saved;
                }
            }
        }
    }
    EXPECT_EQ(saved, 24);
}

} // namespace
} // namespace lirva::app::screens::listening_filter::test
