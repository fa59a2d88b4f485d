/*
 * Drives the settings page the way a user would and checks what its rows then say, what reached
 * the settings, and how often the host was asked. A test makes a bed, adjusts its answers, opens
 * the page, presses controls through their accessible action, and lets settle() or waitFor() run
 * the work before it looks. Time is virtual, so delays pass at once and in a fixed order;
 * waitFor() is for answers that come from the settings database's thread. Restarts are played by
 * two beds, one after the other, over the fixture's folder. The last part saves pictures over
 * grids of language, theme, width and direction, and checks the region card by itself.
 */
#include "app/components/kit_button.h"
#include "app/components/settings_list.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/change_lang.h"
#include "app/screens/settings/storefront_picker.h"
#include "app/ui/adaptive_modal.h"
#include "tests/app/screens/settings/settings_page_bed.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

#include <functional>

namespace lirva::app::screens::settings {
namespace {

using components::SettingsListRow;
using components::SettingsSwitchRow;
using services::settings::SettingsStore;
using test::SettingsPageBed;

// GoogleTest makes a new fixture for each test, so tests do not share a folder, while two beds
// inside one test do. English is loaded before and after, because the expected texts are English
// and the screenshot tests load other languages.
class SettingsPageTest : public ::testing::Test {
protected:
    SettingsPageTest() { l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en"))); }
    ~SettingsPageTest() override {
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }

    // Lets the page's work run to its end: the loop's turns, what is due on
    // the virtual clock now, and 400 ms of it for the sheets' motion.
    static void settle(SettingsPageBed &bed, qint64 ms = 400) {
        // One turn is not enough: a handled event may post another, start a coroutine or schedule
        // a deletion. The explicit DeferredDelete pass is needed because processEvents() outside a
        // running event loop leaves deleteLater() objects alive, and findChild() would still find
        // them.
        for (int turn = 0; turn < 8; ++turn) {
            QCoreApplication::processEvents();
            bed.settings.scheduler.advance(0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Moves the clock in one step, and the second set of turns handles what that step set off.
        // With `ms` at 0 the clock stays where it is and just the pending work runs.
        bed.settings.scheduler.advance(ms);
        for (int turn = 0; turn < 8; ++turn) {
            QCoreApplication::processEvents();
            bed.settings.scheduler.advance(0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The settings database answers on its own thread: waits (boundedly)
    // until the page shows what the test expects next.
    static bool waitFor(SettingsPageBed &bed, const std::function<bool()> &condition) {
        // settle() cannot replace this: an answer from another thread needs real time, which
        // moving the virtual clock does not give it.
        return lirva::test::pumpUntil(condition, bed.settings.scheduler);
    }

    // A fixture member, so the folder is removed only after the beds in the test's body are gone.
    QTemporaryDir dir;
};

// ---- each switch writes at once and is read again after a restart ----

struct SwitchCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits and
    // underscores, as GoogleTest demands.
    const char *name;
    // The object name by which the switch's row is found on the page.
    const char *key;
    // Reads the stored value past the page, so the switch and the store are checked against each
    // other.
    std::function<bool(const SettingsStore &)> read;
};

class SettingsSwitchTest
    : public SettingsPageTest
    , public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingsSwitchTest, WritesAtOnceAndSurvivesARestart) {
    const SwitchCase &c = GetParam();
    // Kept outside the block because the restarted bed is compared with it. The starting value is
    // read and not assumed, so the test serves switches that begin on as well as those that begin
    // off.
    bool before = false;
    {
        SettingsPageBed bed(dir.path());
        SettingsPage &page = bed.open();
        auto *row = page.findChild<SettingsSwitchRow *>(QString::fromLatin1(c.key));
        ASSERT_NE(row, nullptr) << c.key;
        before = c.read(bed.settings.store);
        EXPECT_EQ(row->switchView()->value(), before);
        row->switchView()->accessiblePress();
        EXPECT_EQ(row->switchView()->value(), !before);
        // The memory copy at once, for every reader.
        EXPECT_EQ(c.read(bed.settings.store), !before);
        // The page goes before the settings are shut down, so no widget is left to read them. A
        // deleted widget takes itself out of its parent, so the window does not delete it again.
        delete bed.page;
        bed.settings.shutDown();
    }
    SettingsPageBed restarted(dir.path());
    // Checked before the new page is opened: the value has to come from the folder and not from
    // anything the page does.
    EXPECT_EQ(c.read(restarted.settings.store), !before);
    SettingsPage &page = restarted.open();
    EXPECT_EQ(
        page.findChild<SettingsSwitchRow *>(QString::fromLatin1(c.key))->switchView()->value(),
        !before);
}

// Each entry ties a row to the getter of its own setting; a wrong pair fails because pressing the
// row leaves that getter unchanged. The last lambda replaces GoogleTest's numbers with names, such
// as `Rows/SettingsSwitchTest.WritesAtOnceAndSurvivesARestart/auto_play`.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsSwitchTest,
    ::testing::Values(SwitchCase{"love_to_library", "settings_love_to_library",
                                 [](const SettingsStore &s) { return s.loveToLibrary(); }},
                      SwitchCase{"auto_play", "settings_auto_play",
                                 [](const SettingsStore &s) { return s.autoPlay(); }},
                      SwitchCase{"skip_explicit", "settings_skip_explicit",
                                 [](const SettingsStore &s) { return s.skipExplicit(); }},
                      SwitchCase{"skip_cyrillic", "settings_skip_cyrillic",
                                 [](const SettingsStore &s) { return s.skipRu(); }},
                      SwitchCase{"only_new", "settings_only_new",
                                 [](const SettingsStore &s) { return s.onlyNew(); }}),
    [](const ::testing::TestParamInfo<SwitchCase> &info) { return std::string(info.param.name); });

// ---- rows that do nothing on a desktop ----

TEST_F(SettingsPageTest, HasNoRowThatTurnsTheScreen) {
    SettingsPageBed bed(dir.path());
    SettingsPage &page = bed.open();
    settle(bed);
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("settings_rotate")), nullptr);
    // Looks for the words too, so the row is also caught if it comes back under another object
    // name. The text matches because the fixture loaded English.
    for (const QLabel *label : page.findChildren<QLabel *>()) {
        EXPECT_NE(label->text(), QStringLiteral("Rotate Screen"));
    }
}

// ---- the dark-mode row ----

TEST_F(SettingsPageTest, DarkModeSwitchHandsTheBrightnessToTheThemeAtOnce) {
    SettingsPageBed bed(dir.path());
    SettingsPage &page = bed.open();
    // The state has no data until the load is done, and the test reads through data() further
    // down.
    ASSERT_TRUE(waitFor(bed, [&bed]() { return bed.bloc->state().data().has_value(); }));
    ASSERT_FALSE(page.themeRow()->switchView()->value());
    page.themeRow()->switchView()->accessiblePress();
    settle(bed);
    // Exactly one choice: the theme's own change, which follows from the press, must not come back
    // as a second one.
    ASSERT_EQ(bed.chosen.size(), 1U);
    EXPECT_EQ(bed.chosen[0], services::settings::Brightness::dark);
    EXPECT_EQ(bed.bloc->state().data()->brightness, services::settings::Brightness::dark);
    // The switch follows the theme on screen, whoever changed it.
    bed.theme.setBrightness(services::settings::Brightness::light);
    // There is no settle() in between, so the switch has to follow within the setBrightness() call
    // itself.
    EXPECT_FALSE(page.themeRow()->switchView()->value());
    bed.theme.setBrightness(services::settings::Brightness::dark);
    EXPECT_TRUE(page.themeRow()->switchView()->value());
}

// ---- the filter's fold ----

// Return on the filter's row folds its section out and in, and a reader
// hears which: the row is expandable, expanded while the section shows.
TEST_F(SettingsPageTest, TheFilterRowSaysWhetherItsSectionIsFoldedOut) {
    SettingsPageBed bed(dir.path());
    SettingsPage &page = bed.open();
    settle(bed);
    auto *row = page.findChild<QWidget *>(QStringLiteral("settings_filter"));
    auto *body = page.findChild<QWidget *>(QStringLiteral("settings_filter_body"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(body, nullptr);
    // The node is fetched once and asked for its state again after each key press, as a screen
    // reader does with an element it already holds.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->state().expandable);
    EXPECT_FALSE(node->state().expanded);
    EXPECT_TRUE(node->state().collapsed);
    // The first Return folds the section out and the second folds it in again.
    for (const bool out : {true, false}) {
        QTest::keyClick(row, Qt::Key_Return);
        settle(bed);
        // The window is never shown here, so isVisible() would be false either way. isVisibleTo()
        // tells whether the body would show if the page did.
        EXPECT_EQ(body->isVisibleTo(&page), out);
        EXPECT_EQ(node->state().expanded, out);
        EXPECT_EQ(node->state().collapsed, !out);
    }
}

// ---- the lines at the page's end ----

TEST_F(SettingsPageTest, TheWebSiteAndVersionLinesAreNamedByTheirText) {
    SettingsPageBed bed(dir.path());
    SettingsPage &page = bed.open();
    settle(bed);
    // A screen reader announces a tappable line by its name: without one the
    // web site's link is a nameless button.
    auto *site = page.findChild<QWidget *>(QStringLiteral("settings_website"));
    auto *version = page.findChild<QWidget *>(QStringLiteral("settings_version"));
    ASSERT_NE(site, nullptr);
    ASSERT_NE(version, nullptr);
    // Both texts come from the bed's `website` and `version`; changing them there means changing
    // them here.
    EXPECT_EQ(site->accessibleName(), QStringLiteral("https://lirva.app"));
    EXPECT_EQ(version->accessibleName(), QStringLiteral("version: 7.1.3477+1142"));
}

// ---- the storefront row and picker ----

TEST_F(SettingsPageTest, StorefrontRowShowsTheSelectionAndThePickerChangesIt) {
    SettingsPageBed bed(dir.path());
    SettingsPage &page = bed.open();
    bed.window.resize(1024, 800);
    bed.window.show();
    settle(bed);
    // The row stays hidden until the storefronts are loaded, so its text is read after this wait.
    ASSERT_TRUE(waitFor(bed, [&page]() { return page.storefrontRow()->isVisibleTo(&page); }));
    EXPECT_EQ(page.storefrontRow()->subtitle(), QStringLiteral("US - United States"));
    page.openStorefronts();
    settle(bed);
    auto *picker = bed.window.findChild<StorefrontPicker *>();
    ASSERT_NE(picker, nullptr);
    // The picker keeps the order of the loaded list and shows ids in upper case. `XK` has no name
    // and is listed all the same.
    EXPECT_EQ(picker->shownIds(), (QStringList{"US", "GB", "DE", "FR", "JP", "XK"}));
    // The search ignores case and looks at names: `GER` is found in `Germany` and in none of the
    // other five entries.
    picker->setQuery(QStringLiteral("GER"));
    EXPECT_EQ(picker->shownIds(), QStringList{"DE"});
    picker->setQuery(QStringLiteral("zz"));
    EXPECT_TRUE(picker->shownIds().isEmpty());
    EXPECT_TRUE(
        picker->findChild<QWidget *>(QStringLiteral("store_front_no_result"))->isVisibleTo(picker));
    // Clears the empty result and brings the German entry back, so there is a row to press. This
    // query matches its id.
    picker->setQuery(QStringLiteral("de"));
    auto *entry = picker->findChild<components::AppleInteractiveSurface *>(QStringLiteral("DE"));
    ASSERT_NE(entry, nullptr);
    entry->accessiblePress();
    settle(bed);
    // The id arrives in its stored form, in lower case, although the entry shows and is named
    // `DE`.
    EXPECT_EQ(bed.selectedId, QStringLiteral("de"));
    EXPECT_EQ(page.storefrontRow()->subtitle(), QStringLiteral("DE - Germany"));
    // The choice closes the sheet, and settle() has carried out its deletion, so nothing is found
    // any more.
    EXPECT_EQ(bed.window.findChild<StorefrontPicker *>(), nullptr);
}

TEST_F(SettingsPageTest, AFailedLoadShowsTheErrorPanelUntilItsRetry) {
    SettingsPageBed bed(dir.path());
    // An empty optional is how the loader reports failure; an empty list would be a load that
    // worked. It is reset before open(), so the first load already fails.
    bed.storefronts.reset();
    SettingsPage &page = bed.open();
    settle(bed);
    auto *error = page.findChild<QWidget *>(QStringLiteral("settings_storefront_error"));
    ASSERT_TRUE(waitFor(bed, [error, &page]() { return error->isVisibleTo(&page); }));
    EXPECT_FALSE(page.storefrontRow()->isVisibleTo(&page));
    // The bed's loader reads this field when it is called, so the next load would succeed. The
    // panel must still stay until someone asks for that load.
    bed.storefronts = test::settingsStorefronts();
    settle(bed);
    EXPECT_TRUE(error->isVisibleTo(&page)) << "no retry of its own";
    auto *retry = error->findChild<components::AppleInteractiveSurface *>(
        QStringLiteral("error_retry_button"));
    ASSERT_NE(retry, nullptr);
    retry->accessiblePress();
    // The press makes the page load again, and now the list is there: the row takes the place of
    // the panel.
    ASSERT_TRUE(waitFor(bed, [&page]() { return page.storefrontRow()->isVisibleTo(&page); }));
    EXPECT_FALSE(error->isVisibleTo(&page));
}

// ---- the artist privacy card ----

TEST_F(SettingsPageTest, AnArtistPrivacyReadThatFailedSaysSoAndReadsAgainOnItsButton) {
    SettingsPageBed bed(dir.path());
    // Shared by pointer, so copies of the closure count in one place and the test can read the
    // total at the end.
    auto answers = std::make_shared<int>(0);
    bed.deps.loadArtistPrivacy = [answers]() -> QCoro::Task<std::optional<ArtistPrivacy>> {
        // The first read fails as the backend's 404 does; the second works.
        if ((*answers)++ == 0) {
            co_return std::nullopt;
        }
        // Differs from the bed's usual answer in both values, so the switch checked below cannot
        // pass on that one.
        co_return ArtistPrivacy{false, true};
    };
    SettingsPage &page = bed.open();
    settle(bed);
    auto *retry = page.findChild<components::KitButton *>(QStringLiteral("settings_privacy_retry"));
    ASSERT_NE(retry, nullptr);
    ASSERT_TRUE(waitFor(bed, [retry, &page]() { return retry->isVisibleTo(&page); }));
    // A read failed, not a save: nothing was saved yet.
    EXPECT_EQ(retry->label(), QStringLiteral("Could not load artist privacy settings. Try again"));
    auto *hideDislikes =
        page.findChild<SettingsSwitchRow *>(QStringLiteral("settings_hide_dislikes"));
    ASSERT_NE(hideDislikes, nullptr);
    // With no answer there is no value to show, so the switches stay hidden and do not present a
    // guess.
    EXPECT_FALSE(hideDislikes->isVisibleTo(&page));
    retry->accessiblePress();
    ASSERT_TRUE(waitFor(bed, [hideDislikes, &page]() { return hideDislikes->isVisibleTo(&page); }));
    EXPECT_FALSE(retry->isVisibleTo(&page));
    // The second value of the answer, `true`, is the one this switch shows.
    EXPECT_TRUE(hideDislikes->switchView()->value());
    // One read on opening and one for the button: the page did not try again by itself.
    EXPECT_EQ(*answers, 2);
}

// ---- the language row and chooser ----

TEST_F(SettingsPageTest, TraditionalChineseIsChosenAndComesBackAfterARestart) {
    {
        SettingsPageBed bed(dir.path());
        SettingsPage &page = bed.open();
        bed.window.resize(1024, 800);
        bed.window.show();
        settle(bed);
        // Nothing is stored in the new folder yet, so the bed's currentLocale falls back to `en`.
        EXPECT_EQ(page.languageRow()->subtitle(), QStringLiteral("en - English"));
        page.openLanguages();
        settle(bed);
        auto *chooser = bed.window.findChild<ChangeLang *>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->shownLabels().size(), 38);
        // Both Chinese names end in 中文, so the query uses the character that only the Traditional
        // one has.
        chooser->setQuery(QStringLiteral("繁"));
        ASSERT_EQ(chooser->shownLabels(), QStringList{QStringLiteral("ZH - 繁體中文")});
        // The object name carries the code without its script, so it is the filter above that
        // makes this the Traditional row.
        auto *row = chooser->findChild<components::AppleInteractiveSurface *>(
            QStringLiteral("language_ZH"));
        ASSERT_NE(row, nullptr);
        row->accessiblePress();
        settle(bed);
        EXPECT_EQ(bed.window.findChild<ChangeLang *>(), nullptr);
        EXPECT_EQ(page.languageRow()->subtitle(), QStringLiteral("zh - 繁體中文"));
        // Ends this run in the order a restart needs: first the page, then the settings, and only
        // then a second bed on the same folder.
        delete bed.page;
        bed.settings.shutDown();
    }
    SettingsPageBed restarted(dir.path());
    SettingsPage &page = restarted.open();
    // Shows that the script was stored with the language: a bare `zh` could not tell this name
    // from the Simplified one. No settle() is needed, since the row has its text as soon as the
    // page is built.
    EXPECT_EQ(page.languageRow()->subtitle(), QStringLiteral("zh - 繁體中文"));
}

// ---- the host's readings ----

TEST_F(SettingsPageTest, SoundFormatFollowsThePlayerWithoutPolling) {
    SettingsPageBed bed(dir.path());
    int asked = 0;
    QString format = QStringLiteral("notPlaying");
    // Replaces the bed's fixed answer before open(). The closure refers to the locals, so the test
    // changes the host's answer by assigning to `format`.
    bed.deps.audioQuality = [&asked, &format]() -> QCoro::Task<QString> {
        ++asked;
        co_return format;
    };
    SettingsPage &page = bed.open();
    bed.window.show();
    settle(bed);
    auto *sound = page.findChild<SettingsListRow *>(QStringLiteral("settings_sound_format"));
    EXPECT_EQ(sound->subtitle(), QStringLiteral("No music is playing"));
    // Opening the page asks once, which is the base for the counts that follow.
    EXPECT_EQ(asked, 1);
    // However long the page stays on screen, the host is not asked again
    // until its player reports something.
    format = QStringLiteral("lossless");
    // Ten virtual seconds would let a polling timer fire; the count must not move, and the row
    // keeps its old text although `format` has changed.
    bed.settings.scheduler.advance(10000);
    settle(bed, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sound->subtitle(), QStringLiteral("No music is playing"));
    // A new song: the row follows at once, with one question.
    bed.reportPlayerEvent();
    settle(bed, 0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(sound->subtitle(), QStringLiteral("Lossless"));
    // A name it does not know is "unknown".
    format = QStringLiteral("hiResSomething");
    bed.reportPlayerEvent();
    settle(bed, 0);
    // An answer the page cannot name still counts as an answer: one report, one question.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(sound->subtitle(), QStringLiteral("Format information is unavailable"));
    // Waits once more, because an unknown format must not start a retry timer either.
    bed.settings.scheduler.advance(10000);
    settle(bed, 0);
    EXPECT_EQ(asked, 3);
}

TEST_F(SettingsPageTest, AChangeReportedWhileAskingIsAskedOnceMore) {
    SettingsPageBed bed(dir.path());
    int asked = 0;
    QString format = QStringLiteral("notPlaying");
    // The host answers after 300 ms.
    bed.deps.audioQuality = [&asked, &format, &bed]() -> QCoro::Task<QString> {
        // Counted when the question starts, not when it is answered, so the test can see a
        // question that is still out.
        ++asked;
        // Sleeps on the virtual clock, so the answer comes only when the test moves that clock by
        // 300 ms.
        co_await bed.settings.scheduler.sleepAsync(300);
        // A copy: g++ 12 moves a captured reference out on `co_return`.
        const QString answer = format;
        co_return answer;
    };
    SettingsPage &page = bed.open();
    bed.window.show();
    // Leaves the clock alone so that the first question is still unanswered when the reports come;
    // the usual 400 ms would have finished it.
    settle(bed, 0);
    auto *sound = page.findChild<SettingsListRow *>(QStringLiteral("settings_sound_format"));
    EXPECT_EQ(asked, 1);
    // Two songs start while the first question is out: one more question,
    // after the first answer, with the newest format.
    format = QStringLiteral("dolbyAtmos");
    bed.reportPlayerEvent();
    bed.reportPlayerEvent();
    settle(bed, 0);
    // Still one: the reports are remembered while a question is out and do not start another
    // beside it.
    EXPECT_EQ(asked, 1);
    // The first 300 ms bring the first answer, upon which the page asks again; the next 300 ms
    // bring the second.
    settle(bed, 300);
    settle(bed, 300);
    // Two and not three, because both reports fold into one further question. This count is the
    // real proof: `format` is read after the sleep, so the first answer already says `dolbyAtmos`.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(sound->subtitle(), QStringLiteral("Dolby Atmos"));
}

TEST_F(SettingsPageTest, MediaKeysSayWhatTheHostReports) {
    SettingsPageBed bed(dir.path());
    bool access = false;
    bed.deps.mediaKeyAccess = [&access]() -> QCoro::Task<std::optional<bool>> { co_return access; };
    SettingsPage &page = bed.open();
    bed.window.show();
    settle(bed);
    auto *keys = page.findChild<SettingsListRow *>(QStringLiteral("settings_media_keys"));
    EXPECT_EQ(keys->subtitle(), QStringLiteral("Permission not granted"));
    // No permission exists to grant on this desktop: the row says so.
    access = true;
    // Nothing announces a change of access, so the row's check button is what makes the page ask
    // the host again.
    page.findChild<components::AppleInteractiveSurface *>(
            QStringLiteral("settings_media_keys_check"))
        ->accessiblePress();
    settle(bed);
    EXPECT_EQ(keys->subtitle(),
              QStringLiteral("No permission needed: the desktop hands the keys to Lirva"));
}

// ---- the Apple ID row ----

TEST_F(SettingsPageTest, DisconnectAsksFirstAndForgetsOnlyTheLink) {
    SettingsPageBed bed(dir.path());
    // Plays the account's record: it is read when the page asks for the user id and emptied by
    // unlinkAccount, so a later read finds no link.
    std::optional<QString> userId = QStringLiteral("001234.abcd");
    int unlinked = 0;
    bool answer = false;
    bed.deps.accountUserId = [&userId]() -> QCoro::Task<std::optional<QString>> {
        co_return userId;
    };
    bed.deps.unlinkAccount = [&unlinked, &userId]() -> QCoro::Task<void> {
        ++unlinked;
        userId.reset();
        co_return;
    };
    // Answers in place of a dialog, with the value `answer` has at the time of the question. That
    // lets one page go through a refusal first and a consent after it.
    bed.deps.confirm = [&answer](QString, QString) -> QCoro::Task<bool> { co_return answer; };
    SettingsPage &page = bed.open();
    settle(bed);
    auto *account = page.findChild<SettingsListRow *>(QStringLiteral("settings_account"));
    auto *action = page.findChild<QLabel *>(QStringLiteral("settings_account_action"));
    EXPECT_EQ(account->subtitle(), QStringLiteral("Connected"));
    EXPECT_EQ(action->text(), QStringLiteral("Disconnect"));
    account->accessiblePress();
    settle(bed);
    // The refusal leaves both the link and the row's text as they were.
    EXPECT_EQ(unlinked, 0);
    EXPECT_EQ(account->subtitle(), QStringLiteral("Connected"));
    answer = true;
    account->accessiblePress();
    settle(bed);
    EXPECT_EQ(unlinked, 1);
    EXPECT_EQ(account->subtitle(), QStringLiteral("Not connected"));
    // The same label turns into the way back: without a link the row offers to connect.
    EXPECT_EQ(action->text(), QStringLiteral("Connect"));
}

// ---- the streaming account row ----

TEST_F(SettingsPageTest, TheStreamingAccountRowIsInTheAccountSectionOnlyWhereItCanConnect) {
    {
        // In its own block, so this bed is gone before the second one opens the same folder.
        SettingsPageBed bed(dir.path());
        SettingsPage &page = bed.open();
        settle(bed);
        auto *apple = page.findChild<SettingsListRow *>(QStringLiteral("settings_account"));
        auto *streaming = page.findChild<SettingsListRow *>(QStringLiteral("spotify_account"));
        ASSERT_NE(streaming, nullptr);
        // On the card of the Apple ID row, under it.
        EXPECT_EQ(streaming->parentWidget()->parentWidget(), apple->parentWidget());
        EXPECT_EQ(streaming->title(), QStringLiteral("Spotify"));
        EXPECT_EQ(streaming->subtitle(), QStringLiteral("Not connected"));
        auto *action = page.findChild<QLabel *>(QStringLiteral("spotify_account_action"));
        EXPECT_EQ(action->text(), QStringLiteral("Connect"));
        // isHidden() reports an explicit hide and works although the window was never shown, where
        // isVisible() would be false in any case.
        EXPECT_FALSE(action->isHidden());
        delete bed.page;
        bed.settings.shutDown();
    }
    // No client id with the service: nothing to connect, no row.
    SettingsPageBed bed(dir.path());
    // Leaves `connected`, `connect` and `watch` empty, which is how the page learns that there is
    // nothing to connect. It has to happen before open().
    bed.deps.streamingAccount = {};
    SettingsPage &page = bed.open();
    settle(bed);
    // findChild() also finds hidden widgets, so a null result means that the row was not built at
    // all.
    EXPECT_EQ(page.findChild<SettingsListRow *>(QStringLiteral("spotify_account")), nullptr);
    EXPECT_NE(page.findChild<SettingsListRow *>(QStringLiteral("settings_account")), nullptr);
}

TEST_F(SettingsPageTest, ConnectOpensTheBrowserAndTheRowSaysConnectedOnceTheCallbackCame) {
    SettingsPageBed bed(dir.path());
    SettingsPage &page = bed.open();
    bed.window.resize(1024, 900);
    bed.window.show();
    settle(bed);
    auto *streaming = page.findChild<SettingsListRow *>(QStringLiteral("spotify_account"));
    auto *action = page.findChild<QLabel *>(QStringLiteral("spotify_account_action"));
    // The browser does not open: nothing changes, the tap may come again.
    bed.streamingOpens = false;
    // Reaches the bed's `connect`, which counts the start and then answers `false`.
    streaming->accessiblePress();
    settle(bed);
    EXPECT_EQ(bed.streamingStarts, 1);
    EXPECT_EQ(streaming->subtitle(), QStringLiteral("Not connected"));
    bed.streamingOpens = true;
    streaming->accessiblePress();
    settle(bed);
    // The failed start did not lock the row, or this second press would not have been counted.
    EXPECT_EQ(bed.streamingStarts, 2);
    // The page is open in the browser; the account is not connected yet.
    EXPECT_EQ(streaming->subtitle(), QStringLiteral("Not connected"));
    // A browser that opened is only half the way, so the action stays on offer until the callback
    // arrives.
    EXPECT_TRUE(action->isVisibleTo(&page));
    bed.connectStreamingAccount();
    // No settle() comes before this: the bed's signal is delivered directly, and the row changes
    // within connectStreamingAccount().
    EXPECT_EQ(streaming->subtitle(), QStringLiteral("Connected"));
    EXPECT_FALSE(action->isVisibleTo(&page));
    // A connected account has nothing more to start.
    EXPECT_FALSE(streaming->accessiblePressable());
    // Pressed even so: the call itself must start nothing, whatever a caller made of
    // accessiblePressable(). The count stays at two.
    streaming->accessiblePress();
    settle(bed);
    EXPECT_EQ(bed.streamingStarts, 2);
}

TEST_F(SettingsPageTest, AConnectionMadeWhileThePageWasHiddenShowsWhenItIsShownAgain) {
    SettingsPageBed bed(dir.path());
    SettingsPage &page = bed.open();
    bed.window.show();
    settle(bed);
    auto *streaming = page.findChild<SettingsListRow *>(QStringLiteral("spotify_account"));
    bed.window.hide();
    // Connected without a word to the page (another page started it).
    bed.streamingConnected = true;
    // The field was set without the signal of connectStreamingAccount(), so the row can learn of
    // it only by asking again when it is shown.
    bed.window.show();
    settle(bed);
    EXPECT_EQ(streaming->subtitle(), QStringLiteral("Connected"));
}

// ---- screenshots ----

struct ShotLanguage {
    const char *code;
    // Set on the window by the test, since loading Arabic texts does not by itself mirror a bed's
    // window.
    Qt::LayoutDirection direction;
};

TEST_F(SettingsPageTest, Screenshots) {
    const std::vector<ShotLanguage> languages{
        {"en", Qt::LeftToRight}, {"de", Qt::LeftToRight}, {"ar", Qt::RightToLeft}};
    int saved = 0;
    for (const ShotLanguage &language : languages) {
        // Loaded before the page is built, so its texts are in this language from the start.
        l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(language.code)));
        for (const auto brightness :
             {services::settings::Brightness::light, services::settings::Brightness::dark}) {
            for (const int width : {599, 1024}) {
                for (const char *view : {"page", "storefronts", "languages"}) {
                    // A new folder for each picture, so no stored language or other setting
                    // carries over from the one before.
                    QTemporaryDir folder;
                    SettingsPageBed bed(folder.path());
                    // Separate from load() above: that picks the texts, while this is the stored
                    // choice that the language row reports.
                    bed.settings.store.setLang(l10n::LocaleId(QString::fromLatin1(language.code)));
                    bed.theme.setBrightness(brightness);
                    bed.window.setLayoutDirection(language.direction);
                    SettingsPage &page = bed.open();
                    bed.window.resize(width, 900);
                    bed.window.show();
                    settle(bed);
                    // Only expected and not asserted, so one slow load is reported and the rest of
                    // the pictures are still made.
                    EXPECT_TRUE(waitFor(
                        bed, [&page]() { return page.storefrontRow()->isVisibleTo(&page); }));
                    // The view `page` matches neither branch and is taken without a sheet.
                    if (QLatin1String(view) == QLatin1String("storefronts")) {
                        page.openStorefronts();
                    } else if (QLatin1String(view) == QLatin1String("languages")) {
                        page.openLanguages();
                    }
                    // Runs the sheet's motion to its end, so the picture does not catch it
                    // halfway.
                    settle(bed);
                    // The first arg() fills %1 to %4 and the second puts the width into the
                    // remaining %5, giving for example `settings/languages_dark_ar_rtl_599`.
                    const QString name =
                        QStringLiteral("settings/%1_%2_%3_%4_%5")
                            .arg(QString::fromLatin1(view),
                                 brightness == services::settings::Brightness::dark
                                     ? QStringLiteral("dark")
                                     : QStringLiteral("light"),
                                 QString::fromLatin1(language.code),
                                 language.direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                       : QStringLiteral("ltr"))
                            .arg(width);
                    // An empty result means that no picture was saved.
                    EXPECT_FALSE(lirva::test::saveScreenshot(bed.window, name).isEmpty())
                        << name.toStdString();
                    ++saved;
                }
            }
        }
    }
    // 3 languages × 2 themes × 2 widths × 3 views = 36. The count shows that the loops ran in
    // full; whether each save worked is checked above.
    EXPECT_EQ(saved, 36);
}

// The account section scrolled into view, with the streaming account not
// yet connected and connected.
TEST_F(SettingsPageTest, AccountSectionScreenshots) {
    int saved = 0;
    for (const ShotLanguage &language :
         {ShotLanguage{"en", Qt::LeftToRight}, ShotLanguage{"ar", Qt::RightToLeft}}) {
        l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(language.code)));
        for (const auto brightness :
             {services::settings::Brightness::light, services::settings::Brightness::dark}) {
            for (const int width : {599, 1024}) {
                for (const bool connected : {false, true}) {
                    QTemporaryDir folder;
                    SettingsPageBed bed(folder.path());
                    bed.settings.store.setLang(l10n::LocaleId(QString::fromLatin1(language.code)));
                    bed.theme.setBrightness(brightness);
                    bed.window.setLayoutDirection(language.direction);
                    // Set before open(), so the page finds the account connected from the start
                    // and no signal is needed.
                    bed.streamingConnected = connected;
                    SettingsPage &page = bed.open();
                    bed.window.resize(width, 700);
                    bed.window.show();
                    settle(bed);
                    auto *streaming =
                        page.findChild<SettingsListRow *>(QStringLiteral("spotify_account"));
                    ASSERT_NE(streaming, nullptr);
                    // Asks for 240 px of room above and below the row and none at the sides, so
                    // that the rest of its card comes into the picture with it.
                    page.findChild<QScrollArea *>()->ensureWidgetVisible(streaming, 0, 240);
                    settle(bed);
                    // Gives for example `settings/account_not_connected_light_en_ltr_1024`, with
                    // the width filled in last as above.
                    const QString name =
                        QStringLiteral("settings/account_%1_%2_%3_%4_%5")
                            .arg(connected ? QStringLiteral("connected")
                                           : QStringLiteral("not_connected"),
                                 brightness == services::settings::Brightness::dark
                                     ? QStringLiteral("dark")
                                     : QStringLiteral("light"),
                                 QString::fromLatin1(language.code),
                                 language.direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                       : QStringLiteral("ltr"))
                            .arg(width);
                    EXPECT_FALSE(lirva::test::saveScreenshot(bed.window, name).isEmpty())
                        << name.toStdString();
                    ++saved;
                }
            }
        }
    }
    // 2 languages × 2 themes × 2 widths × 2 states = 16.
    EXPECT_EQ(saved, 16);
}

TEST_F(SettingsPageTest, RegionCardScreenshots) {
    for (const auto brightness :
         {services::settings::Brightness::light, services::settings::Brightness::dark}) {
        // Only the direction changes and the texts stay English, so these pictures show the
        // mirroring alone.
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QTemporaryDir folder;
            SettingsPageBed bed(folder.path());
            bed.theme.setBrightness(brightness);
            bed.window.setLayoutDirection(direction);
            // Put straight into the window, without a settings page. The window owns the card, and
            // the empty callback is enough because nothing is pressed.
            auto *card = new TopChartsRegionCard(
                bed.ui, test::settingsStorefront(QStringLiteral("de"), QStringLiteral("Germany")),
                []() {}, &bed.window);
            // The bed's window has no margins, as a page fills it; the card needs some space
            // around it to be seen as a card.
            bed.window.layout()->setContentsMargins(16, 16, 16, 16);
            bed.window.layout()->addWidget(card);
            bed.window.resize(420, 140);
            bed.window.show();
            settle(bed);
            // As it sits in a page: no keyboard focus of its own yet.
            bed.window.setFocusPolicy(Qt::StrongFocus);
            // Gives the focus to the window, so the card is drawn without it.
            bed.window.setFocus();
            settle(bed);
            // A reader hears title, region and action as one phrase, and the region is the name
            // and not the code.
            EXPECT_EQ(card->accessibleText(), QStringLiteral("Top Playlists, Germany, Change"));
            EXPECT_FALSE(
                lirva::test::saveScreenshot(
                    bed.window, QStringLiteral("settings/region_card_%1_%2")
                                    .arg(brightness == services::settings::Brightness::dark
                                             ? QStringLiteral("dark")
                                             : QStringLiteral("light"),
                                         direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                      : QStringLiteral("ltr")))
                    .isEmpty());
        }
    }
}

struct CardCase {
    // Empty means that no storefront is given to the card at all; `name` then plays no part.
    std::optional<QString> id;
    // Empty leaves the attributes unset, while an empty string sets them with a blank name. Both
    // are possible input and have a case below.
    std::optional<QString> name;
    QString code;
    QString shownName;
};

class RegionCardTest
    : public SettingsPageTest
    , public ::testing::WithParamInterface<CardCase> {};

TEST_P(RegionCardTest, CodeAndName) {
    SettingsPageBed bed(dir.path());
    std::optional<auth::sign_in::StorefrontData> storefront;
    if (GetParam().id) {
        storefront = test::settingsStorefront(*GetParam().id, GetParam().name);
    }
    // Made on the stack without a parent and after the bed, so it is destroyed first, while the
    // theme and the context it was built with still exist.
    TopChartsRegionCard card(bed.ui, storefront, []() {});
    EXPECT_EQ(card.code(), GetParam().code);
    EXPECT_EQ(card.name(), GetParam().shownName);
}

// The code is the id in upper case and the name is trimmed, so `"  France "` shows as `France`. A
// blank or absent name falls back to the code, as `xk` and `jp` show, and without a storefront
// both read `--`.
INSTANTIATE_TEST_SUITE_P(Storefronts, RegionCardTest,
                         ::testing::Values(CardCase{"us", "United States", "US", "United States"},
                                           CardCase{"fr", "  France ", "FR", "France"},
                                           CardCase{"xk", "", "XK", "XK"},
                                           CardCase{"jp", std::nullopt, "JP", "JP"},
                                           CardCase{std::nullopt, std::nullopt, "--", "--"}));

} // namespace
} // namespace lirva::app::screens::settings
