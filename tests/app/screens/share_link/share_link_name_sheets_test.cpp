/*
 * Pins down what counts as a valid link name and how the create and rename sheets act on it. A
 * value table calls the validator directly; the fixture after it opens real sheets over a window,
 * finds their parts by object name, types and clicks, and reads what the callbacks recorded. Time
 * runs on a virtual scheduler, so the tests call settle() to let a sheet come to rest or go away
 * before they look. The last fixture joins the sheets to a bloc, and its test follows one name
 * from the field to the link the backend holds.
 */
#include "app/components/sheet/bottom_sheet.h"
#include "app/screens/share_link/share_link_name_actions.h"
#include "app/screens/share_link/share_link_name_sheets.h"
#include "app/screens/share_link/share_link_name_validation.h"
#include "app/share_link/share_link_session.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace name_sheets_test {

using app::share_link::ShareLinkMode;

// Compared word for word with the validator's English result, so a change of wording there has to
// be made here too. The length text also answers an empty or blank name.
const QString kLength = QStringLiteral("Name must be 1-64 characters.");
const QString kContent = QStringLiteral("Name cannot contain links or email addresses.");

// ---------- the check of a name ----------

struct NameCase {
    const char *label;
    QString name;
    // True lets a name that is blank after trimming pass; false turns the same name into the
    // length error.
    bool allowEmpty;
    // No value means the name is accepted; otherwise the exact text of the refusal.
    std::optional<QString> expected;
};

class ShareLinkNameValidationTest : public ::testing::TestWithParam<NameCase> {};

// The locale is passed in rather than taken from the system, so the English texts match on a
// machine set to another language.
TEST_P(ShareLinkNameValidationTest, RefusesLinksAddressesAndLengthsOutsideOneTo64) {
    const NameCase &c = GetParam();
    EXPECT_EQ(validateShareLinkName(QLocale(QStringLiteral("en_US")), c.name, c.allowEmpty),
              c.expected);
}

// `times` counts copies of `unit`, not code units: 33 copies of an emoji that takes two UTF-16
// units give a text of size 66.
QString repeated(const QString &unit, int times) {
    QString text;
    for (int k = 0; k < times; ++k) {
        text += unit;
    }
    return text;
}

// Several rows are pairs around one border. A dot followed by a blank passes ("Vol. 2"), a dot
// followed directly by letters is refused ("Dr.Who"). The Kelvin sign folds to "k" under Unicode
// case rules, so its row fails if the letter test starts to accept such look-alikes. The trimmed
// row holds 2 + 64 + 1 = 67 units and passes only because the blanks are taken off before
// counting.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkNameValidationTest,
    ::testing::Values(
        NameCase{"plain", QStringLiteral("Friends"), false, std::nullopt},
        NameCase{"year", QStringLiteral("Party 2025"), false, std::nullopt},
        NameCase{"ampersand", QStringLiteral("Friends & family"), false, std::nullopt},
        NameCase{"dot_then_digit", QStringLiteral("Vol. 2"), false, std::nullopt},
        NameCase{"dot_then_blank", QStringLiteral("Mr. Smith"), false, std::nullopt},
        NameCase{"scheme", QStringLiteral("see https://example"), false, kContent},
        NameCase{"scheme_upper_case", QStringLiteral("HTTP://x"), false, kContent},
        NameCase{"www_prefix", QStringLiteral("www.party"), false, kContent},
        NameCase{"bare_domain", QStringLiteral("Party at lirva.app"), false, kContent},
        NameCase{"domain_with_path", QStringLiteral("go.to/x"), false, kContent},
        NameCase{"label_dot_letters", QStringLiteral("Dr.Who"), false, kContent},
        NameCase{"two_dots", QStringLiteral("Rock.n.roll"), false, kContent},
        NameCase{"email", QStringLiteral("mail anna@example.org"), false, kContent},
        NameCase{"kelvin_sign_is_no_letter", QStringLiteral("Dr.\u212A\u212A"), false,
                 std::nullopt},
        NameCase{"empty_refused", QString(), false, kLength},
        NameCase{"blank_refused", QStringLiteral("   "), false, kLength},
        NameCase{"blank_allowed", QStringLiteral("  \t "), true, std::nullopt},
        NameCase{"64_units", repeated(QStringLiteral("a"), 64), false, std::nullopt},
        NameCase{"65_units", repeated(QStringLiteral("a"), 65), false, kLength},
        NameCase{"64_units_trimmed",
                 QStringLiteral("  ") + repeated(QStringLiteral("a"), 64) + QStringLiteral(" "),
                 false, std::nullopt},
        // 33 emoji are 33 characters but 66 code units.
        NameCase{"emoji_count_as_two", repeated(QStringLiteral("\U0001F3B5"), 33), false, kLength}),
    [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.label); });

TEST(ShareLinkNameTextsTest, RussianWhenTheLanguageIsRussian) {
    const QLocale russian(QStringLiteral("ru_RU"));
    // Called without the third argument, an empty name is refused, so leaving `allowEmpty` out
    // means the strict check.
    EXPECT_EQ(validateShareLinkName(russian, QString()),
              QStringLiteral("Название должно быть от 1 до 64 символов."));
    EXPECT_EQ(validateShareLinkName(russian, QStringLiteral("a@b.cd")),
              QStringLiteral("Название не должно содержать ссылки или email."));
    EXPECT_EQ(shareLinkEditTitle(russian), QStringLiteral("Название ссылки"));
    EXPECT_EQ(shareLinkRenameLabel(russian), QStringLiteral("Переименовать"));
    const QLocale english(QStringLiteral("en_GB"));
    EXPECT_EQ(shareLinkEditTitle(english), QStringLiteral("Link name"));
    EXPECT_EQ(shareLinkRenameLabel(english), QStringLiteral("Rename"));
}

// ---------- the sheets ----------

void press(QWidget *control) {
    // A fatal assertion in a helper ends the helper alone: with no such control the test is marked
    // failed but carries on after the call.
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

// One call of the create callback. The calls are kept in a list so that a second, unwanted call
// shows up in the size.
struct Created {
    QString name;
    ShareLinkMode mode;
};

class ShareLinkNameSheetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The motion settings are one shared object, so a value left by an earlier test would
        // otherwise carry over into this one.
        ui::MotionSettings::shared().setReduceMotion(false);
        window.resize(1000, 800);
        auto *column = new QVBoxLayout(&window);
        opener = new QWidget(&window);
        opener->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(opener);
        column->addStretch(1);
        window.show();
        // Escape is later sent to QApplication::focusWidget(), which is null as long as no window
        // of the application has the focus.
        QApplication::setActiveWindow(&window);
    }
    // Lets a sheet that is still closing finish while the scheduler and the window exist.
    void TearDown() override { settle(); }

    // Both steps are needed, in this order. Moving the clock runs the sheet's timed work; a widget
    // given to deleteLater() then still exists until its DeferredDelete event is delivered, and
    // without that sheet() could go on finding a closed sheet.
    void settle() {
        scheduler.advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns null when no sheet came up, which is why callers assert on the result before using
    // it.
    ShareLinkNameSheet *openCreate() {
        showCreateLinkSheet(opener, ui, [this](const QString &name, ShareLinkMode mode) {
            created.push_back(Created{name, mode});
        });
        settle();
        return sheet();
    }
    ShareLinkNameSheet *openRename(const QString &current) {
        showRenameLinkSheet(opener, ui, current,
                            [this](const QString &name) { renamed.push_back(name); });
        settle();
        return sheet();
    }
    // Finds the first sheet below the window at any depth, so a test that opens a second one has
    // to let the first go away before.
    ShareLinkNameSheet *sheet() const { return window.findChild<ShareLinkNameSheet *>(); }
    QWidget *control(const char *key) const {
        return window.findChild<QWidget *>(QString::fromLatin1(key));
    }
    // Replaces the text instead of adding to it, and sends one key per character, so the check
    // sees the intermediate texts as well. A sheet must be open: the result of sheet() is used
    // unchecked.
    void type(const QString &text) {
        QLineEdit *field = sheet()->nameField();
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Order matters here: `ui` is built from the theme and the scheduler and must follow them.
    // Members are destroyed in reverse, so the window goes, with the widgets on it, while these
    // three still exist.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    QWidget window;
    QWidget *opener = nullptr;
    std::vector<Created> created;
    QStringList renamed;
};

TEST_F(ShareLinkNameSheetsTest, CreateHandsOnTheTrimmedNameOrTheDefaultWithTheChosenMode) {
    struct Case {
        const char *label;
        QString typed;
        bool listen;
        QString expectedName;
        ShareLinkMode expectedMode;
    };
    const Case cases[] = {
        {"empty", QString(), false, QStringLiteral("New link"), ShareLinkMode::control},
        {"blank", QStringLiteral("   "), true, QStringLiteral("New link"), ShareLinkMode::listen},
        {"trimmed", QStringLiteral("  Friends  "), false, QStringLiteral("Friends"),
         ShareLinkMode::control}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture lives through the whole loop; without this the second round would count two
        // creations.
        created.clear();
        ShareLinkNameSheet *open = openCreate();
        ASSERT_NE(open, nullptr);
        // Every opening starts with an empty name and "Control".
        EXPECT_TRUE(open->nameField()->text().isEmpty());
        EXPECT_EQ(open->mode(), ShareLinkMode::control);
        EXPECT_FALSE(open->errorText().has_value());
        type(c.typed);
        if (c.listen) {
            press(control("share_create_link_mode_listen"));
        }
        press(control("share_link_sheet_submit"));
        settle();
        // Fatal because the next lines index into the list.
        ASSERT_EQ(created.size(), 1U);
        EXPECT_EQ(created[0].name, c.expectedName);
        EXPECT_EQ(created[0].mode, c.expectedMode);
        EXPECT_EQ(sheet(), nullptr);
    }
}

TEST_F(ShareLinkNameSheetsTest, ARefusedNameKeepsTheSheetOpenWithItsReason) {
    ShareLinkNameSheet *open = openCreate();
    ASSERT_NE(open, nullptr);
    type(QStringLiteral("Dr.Who"));
    // The check runs while typing already.
    EXPECT_EQ(open->errorText(), kContent);
    press(control("share_link_sheet_submit"));
    settle();
    EXPECT_TRUE(created.empty());
    // The same pointer as before: the refused submit left this sheet standing and did not replace
    // it with a new one.
    ASSERT_EQ(sheet(), open);
    auto *error = window.findChild<QLabel *>(QStringLiteral("share_link_name_error"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), kContent);
    // Mending the name takes the reason away, and the invitation is made.
    type(QStringLiteral("Doctor Who"));
    EXPECT_FALSE(open->errorText().has_value());
    EXPECT_FALSE(error->isVisible());
    press(control("share_link_sheet_submit"));
    settle();
    ASSERT_EQ(created.size(), 1U);
    EXPECT_EQ(created[0].name, QStringLiteral("Doctor Who"));
}

TEST_F(ShareLinkNameSheetsTest, TypingThatKeepsTheResultLeavesTheErrorLineAlone) {
    ShareLinkNameSheet *open = openCreate();
    ASSERT_NE(open, nullptr);
    // Keys go straight to the field because type() would clear it first, and the three steps have
    // to build up one growing text. "Friends" stays valid, so nothing is redrawn. With " at x.io"
    // the result changes once, from accepted to the content error. "/more" leaves that error the
    // same, so the count stays at 1.
    QTest::keyClicks(open->nameField(), QStringLiteral("Friends"));
    EXPECT_EQ(open->errorRedraws(), 0);
    QTest::keyClicks(open->nameField(), QStringLiteral(" at x.io"));
    EXPECT_EQ(open->errorRedraws(), 1);
    QTest::keyClicks(open->nameField(), QStringLiteral("/more"));
    EXPECT_EQ(open->errorRedraws(), 1);
}

TEST_F(ShareLinkNameSheetsTest, TheFieldTakesAtMost64Characters) {
    ShareLinkNameSheet *open = openCreate();
    ASSERT_NE(open, nullptr);
    // The field drops the last 6 of the 70 keys. The 64 that remain are the longest name allowed,
    // hence no error.
    QTest::keyClicks(open->nameField(), repeated(QStringLiteral("b"), 70));
    EXPECT_EQ(open->nameField()->text().size(), 64);
    EXPECT_FALSE(open->errorText().has_value());
}

TEST_F(ShareLinkNameSheetsTest, CancelAndEscapeChangeNothing) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "cancel");
        openCreate();
        // A name the sheet would accept, so an empty list afterwards is due to the cancelling and
        // not to a refusal.
        type(QStringLiteral("Friends"));
        if (escape) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            press(control("share_link_sheet_cancel"));
        }
        settle();
        EXPECT_EQ(sheet(), nullptr);
        EXPECT_TRUE(created.empty());
    }
}

TEST_F(ShareLinkNameSheetsTest, RenameStartsWithTheNameAndRefusesABlankOne) {
    ShareLinkNameSheet *open = openRename(QStringLiteral("Friday mix"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->nameField()->text(), QStringLiteral("Friday mix"));
    auto *title = window.findChild<QLabel *>(QStringLiteral("share_link_sheet_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Link name"));
    // Renaming leaves the mode alone, so the sheet has no mode buttons.
    EXPECT_EQ(control("share_create_link_mode_control"), nullptr);
    type(QStringLiteral("   "));
    // The create sheet turns the same blanks into "New link"; here there is no default to fall
    // back on.
    EXPECT_EQ(open->errorText(), kLength);
    press(control("share_link_sheet_submit"));
    settle();
    EXPECT_TRUE(renamed.isEmpty());
    ASSERT_EQ(sheet(), open);
    // The keyboard's done key renames, trimmed.
    type(QStringLiteral(" Saturday "));
    QTest::keyClick(open->nameField(), Qt::Key_Return);
    settle();
    // Comparing the whole list also proves that the refused submit before it did not reach the
    // callback.
    EXPECT_EQ(renamed, QStringList{QStringLiteral("Saturday")});
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(ShareLinkNameSheetsTest, RussianSheetsSpeakRussian) {
    // Set before opening: the sheet's language follows the widget it is opened from.
    opener->setLocale(QLocale(QStringLiteral("ru_RU")));
    ShareLinkNameSheet *open = openRename(QString());
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->nameField()->text().isEmpty());
    // Nothing has been typed, so it is the submit itself that runs the check and brings up the
    // error.
    press(control("share_link_sheet_submit"));
    EXPECT_EQ(open->errorText(), QStringLiteral("Название должно быть от 1 до 64 символов."));
    auto *title = window.findChild<QLabel *>(QStringLiteral("share_link_sheet_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Название ссылки"));
}

// ---------- through the share-link bloc to the backend ----------

class ShareLinkNameSheetsBlocTest : public ShareLinkNameSheetsTest {
protected:
    void SetUp() override {
        ShareLinkNameSheetsTest::SetUp();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs without
        // its backend.
        ASSERT_TRUE(rig.started);
        rig.makeBloc();
    }

    // Declared before `rig`, which is built with the host's `appEnd`.
    playback::host_fixture::CurrentPlayHostEnd host{scheduler};
    app::share_link::rig::ShareLinkBlocRig rig{scheduler, host.appEnd};
};

TEST_F(ShareLinkNameSheetsBlocTest, CreateAndRenameReachTheBackend) {
    showCreateLinkSheet(opener, ui, createShareLinkAction(*rig.bloc));
    rig.pump();
    settle();
    type(QStringLiteral(" Evening "));
    press(control("share_create_link_mode_listen"));
    press(control("share_link_sheet_submit"));
    // Creation is asynchronous, so the test waits for the state to change and not for a fixed
    // time.
    ASSERT_TRUE(rig.pumpUntil([this]() { return rig.bloc->state().activeSession.has_value(); }));
    const QString shortId = rig.bloc->state().activeSession->shortId.value_or(QString());
    ASSERT_FALSE(shortId.isEmpty());
    std::optional<nlohmann::ordered_json> made = rig.backend().link(shortId);
    ASSERT_TRUE(made.has_value());
    // A key that is absent reads as an empty string here and fails the comparison instead of
    // throwing.
    EXPECT_EQ(made->value("name", std::string()), "Evening");
    EXPECT_EQ(made->value("mode", std::string()), "Listen");
    // Created from the sheet, the invitation is not handed to the system
    // share sheet.
    EXPECT_TRUE(rig.invitations->texts.isEmpty());

    std::optional<app::share_link::ShareLinkView> done;
    showRenameLinkSheet(opener, ui, QStringLiteral("Evening"),
                        renameShareLinkAction(
                            *rig.bloc, shortId,
                            [&done](const app::share_link::ShareLinkView &link) { done = link; }));
    settle();
    type(QStringLiteral("Late evening"));
    press(control("share_link_sheet_submit"));
    // The callback runs once the rename has gone through. The new name is then checked in three
    // places: the view handed to the callback, the link at the backend and the session in the
    // bloc's state.
    ASSERT_TRUE(rig.pumpUntil([&done]() { return done.has_value(); }));
    EXPECT_EQ(done->name, QStringLiteral("Late evening"));
    EXPECT_EQ(rig.backend().link(shortId)->value("name", std::string()), "Late evening");
    EXPECT_EQ(rig.bloc->state().activeSession->name, QStringLiteral("Late evening"));
}

} // namespace name_sheets_test
} // namespace lirva::app::screens::share_link
