/*
 * Covers the views that appear when somebody joins a shared session: the prompt for the join mode,
 * the dialog for a conflict with a running session, and the presentation of the bloc's errors.
 * Tables check the texts without a window; the fixtures then open the views on a window and answer
 * them by click or Escape. The views are awaited as coroutines, so the tests spawn them, act, let
 * time pass and then read a shared result. The error tests add a bloc and a message bar, and check
 * that one error is presented once and that a retry needs a confirmation.
 */
#include "app/components/custom_snack_bar.h"
#include "app/components/lirva_icon.h"
#include "app/screens/share_link/present_share_link_error.h"
#include "app/screens/share_link/share_join_mode_prompt.h"
#include "app/screens/share_link/share_session_conflict_dialog.h"
#include "app/share_link/share_link_session.h"
#include "app/share_link/share_link_session_events.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "tests/support/screenshot.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <set>

namespace lirva::app::screens::share_link {
namespace {

using api::models::SessionMode;
using api::models::ShareLink;
using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkState;
using app::share_link::ShareSessionConflict;

// An empty optional leaves the field absent in the link, which the prompt's table tells apart from
// a mode or flag that is set.
ShareLink linkOf(std::optional<QString> name, std::optional<SessionMode> mode,
                 std::optional<bool> revoked) {
    ShareLink link;
    link.shortId = QStringLiteral("abc123");
    link.name = std::move(name);
    link.mode = mode;
    link.isRevoked = revoked;
    return link;
}

// `retries` may be null, and the retry then does nothing. Otherwise the counter has to outlive the
// conflict, as the closure keeps only the pointer.
std::shared_ptr<const ShareSessionConflict> conflictOf(std::optional<QString> name, bool everyone,
                                                       int *retries = nullptr) {
    auto conflict = std::make_shared<ShareSessionConflict>();
    conflict->sessionName = std::move(name);
    conflict->endsForEveryone = everyone;
    conflict->retry = [retries]() {
        if (retries != nullptr) {
            ++*retries;
        }
    };
    return conflict;
}

// ---------- texts ----------

struct DialogTextCase {
    const char *label;
    const char *locale;
    std::optional<QString> name;
    bool everyone;
    QString title;
    QString body;
};

class ShareSessionConflictTextsTest : public ::testing::TestWithParam<DialogTextCase> {};

TEST_P(ShareSessionConflictTextsTest, SaysWhatASwitchEnds) {
    const DialogTextCase &c = GetParam();
    const QLocale locale{QString::fromLatin1(c.locale)};
    EXPECT_EQ(ShareSessionConflictDialog::titleText(locale), c.title);
    // The temporary conflict lives until the end of the full expression, so dereferencing it in
    // the argument is fine.
    EXPECT_EQ(ShareSessionConflictDialog::bodyText(locale, *conflictOf(c.name, c.everyone)),
              c.body);
}

// The text has two independent parts: the name decides the first sentence and `everyone` the
// second. "  Evening  " is trimmed before it is quoted, and a name of blanks counts as none.
// Languages other than Russian, here German and the old code for Hebrew, fall back to English,
// while a bare "ru" without a country is enough for Russian.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareSessionConflictTextsTest,
    ::testing::Values(
        DialogTextCase{"english_named_own", "en_US", QStringLiteral("  Evening  "), true,
                       QStringLiteral("Switch sessions?"),
                       QStringLiteral("You are connected to “Evening”.\n\nThe current session will "
                                      "end for everyone. Then we’ll retry your selected action.")},
        DialogTextCase{"english_unnamed_joined", "en_GB", std::nullopt, false,
                       QStringLiteral("Switch sessions?"),
                       QStringLiteral("A session is already active.\n\nYour current connection "
                                      "will be closed. Then we’ll retry your selected action.")},
        DialogTextCase{"english_blank_name", "de_DE", QStringLiteral("   "), false,
                       QStringLiteral("Switch sessions?"),
                       QStringLiteral("A session is already active.\n\nYour current connection "
                                      "will be closed. Then we’ll retry your selected action.")},
        DialogTextCase{"russian_named_joined", "ru_RU", QStringLiteral("Вечер"), false,
                       QStringLiteral("Переключить сессию?"),
                       QStringLiteral("Сейчас вы подключены к «Вечер».\n\nТекущее подключение "
                                      "будет закрыто. Затем повторим выбранное действие.")},
        DialogTextCase{"russian_unnamed_own", "ru", std::nullopt, true,
                       QStringLiteral("Переключить сессию?"),
                       QStringLiteral("Уже есть активная сессия.\n\nТекущая сессия завершится для "
                                      "всех участников. Затем повторим выбранное действие.")},
        DialogTextCase{"hebrew_old_code_is_english", "iw_IL", std::nullopt, false,
                       QStringLiteral("Switch sessions?"),
                       QStringLiteral("A session is already active.\n\nYour current connection "
                                      "will be closed. Then we’ll retry your selected action.")}),
    [](const ::testing::TestParamInfo<DialogTextCase> &info) {
        return std::string(info.param.label);
    });

struct PromptTextCase {
    const char *label;
    const char *locale;
    ShareLink link;
    QString title;
    QString description;
    // These two expect which join buttons the prompt offers. Neither is set for a revoked link,
    // where only cancelling is left.
    bool listen;
    bool remote;
};

class ShareJoinModePromptTextsTest : public ::testing::TestWithParam<PromptTextCase> {};

TEST_P(ShareJoinModePromptTextsTest, OffersWhatTheLinkAllows) {
    const PromptTextCase &c = GetParam();
    // The link goes through shareLinkView() first, so these cases also cover how absent fields are
    // carried over into the view.
    const ShareJoinModePromptTexts texts = shareJoinModePromptTexts(
        QLocale(QString::fromLatin1(c.locale)), app::share_link::shareLinkView(c.link));
    EXPECT_EQ(texts.title, c.title);
    EXPECT_EQ(texts.description, c.description);
    EXPECT_EQ(texts.offersListen, c.listen);
    EXPECT_EQ(texts.offersRemote, c.remote);
}

// Revocation outweighs the mode: a revoked link offers nothing, even with Control. Otherwise
// Control offers both ways, while Listen or an absent mode offers listening alone. An absent
// revoked flag counts as not revoked. The title keeps the blanks around "  Party " as they are,
// unlike the conflict dialog's text, but a name of nothing but blanks gives way to the default
// title.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareJoinModePromptTextsTest,
    ::testing::Values(
        PromptTextCase{
            "control_not_revoked_flag_absent", "en_US",
            linkOf(QStringLiteral("Party"), SessionMode::Control, std::nullopt),
            QStringLiteral("Party"),
            QStringLiteral("Choose whether to play here or use this device only as a remote."),
            true, true},
        PromptTextCase{
            "control_revoked", "en_US", linkOf(QStringLiteral("Party"), SessionMode::Control, true),
            QStringLiteral("Party"), QStringLiteral("The owner disabled new joins."), false, false},
        PromptTextCase{
            "listen_link", "en_US", linkOf(QStringLiteral("  Party "), SessionMode::Listen, false),
            QStringLiteral("  Party "),
            QStringLiteral("Music will play on this device in sync with the owner."), true, false},
        PromptTextCase{"mode_absent_blank_name", "en_US",
                       linkOf(QStringLiteral("   "), std::nullopt, std::nullopt),
                       QStringLiteral("Listen together"),
                       QStringLiteral("Music will play on this device in sync with the owner."),
                       true, false},
        PromptTextCase{"russian_control", "ru_RU",
                       linkOf(std::nullopt, SessionMode::Control, false),
                       QStringLiteral("Слушать вместе"),
                       QStringLiteral("Выберите: играть на этом устройстве или использовать его "
                                      "только как пульт."),
                       true, true},
        PromptTextCase{
            "russian_listen", "ru_RU", linkOf(std::nullopt, SessionMode::Listen, false),
            QStringLiteral("Слушать вместе"),
            QStringLiteral("Музыка будет играть на этом устройстве синхронно с владельцем."), true,
            false},
        PromptTextCase{"russian_revoked", "ru_RU",
                       linkOf(QStringLiteral("Вечер"), SessionMode::Listen, true),
                       QStringLiteral("Вечер"),
                       QStringLiteral("Владелец отключил новые подключения."), false, false}),
    [](const ::testing::TestParamInfo<PromptTextCase> &info) {
        return std::string(info.param.label);
    });

// ---------- views on a window ----------

QCoro::Task<void> recordChoice(QCoro::Task<std::optional<ShareJoinMode>> task,
                               std::shared_ptr<std::optional<std::optional<ShareJoinMode>>> into) {
    *into = co_await std::move(task);
}

class ShareLinkViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MotionSettings::shared().setReduceMotion(false);
        window.resize(1000, 800);
        auto *column = new QVBoxLayout(&window);
        opener = new QWidget(&window);
        opener->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(opener);
        column->addStretch(1);
        window.show();
        QApplication::setActiveWindow(&window);
        // Gives the opener the focus a user's click would have left there before a view opens on
        // top.
        opener->setFocus(Qt::OtherFocusReason);
    }

    void TearDown() override {
        // Deletes what is waiting for deleteLater() now, so that it does not linger into the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Moves the clock first and deletes second, because the timed end of a closing view can be
    // what schedules its deletion.
    void settle() {
        scheduler.advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the prompt for `link` and lets the sheet come to rest.
    std::shared_ptr<std::optional<std::optional<ShareJoinMode>>> prompt(const ShareLink &link) {
        // Two optionals tell three situations apart. The outer one is empty while the prompt is
        // still waiting; once it is filled, an empty inner one means that the prompt was left
        // without a choice.
        auto choice = std::make_shared<std::optional<std::optional<ShareJoinMode>>>();
        // The coroutine holds its own share of `choice`, so the result has a place to go even if
        // the caller drops the returned pointer.
        utils::spawn(recordChoice(
            showShareJoinModePrompt(opener, ui, app::share_link::shareLinkView(link)), choice));
        settle();
        return choice;
    }

    // `ui` is built from the two members before it, and the window after it is destroyed sooner
    // than they are.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    QWidget window;
    QWidget *opener = nullptr;
};

// A null control is reported as a failure here and not clicked; the calling test still continues
// with its next statement.
void press(QWidget *control) {
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

TEST_F(ShareLinkViewsTest, PromptReturnsTheChosenModeOrNothing) {
    struct Case {
        const char *control;
        std::optional<ShareJoinMode> expected;
    };
    const Case cases[] = {{"share_deep_link_listen", ShareJoinMode::listen},
                          {"share_deep_link_remote", ShareJoinMode::remoteControl},
                          {"share_deep_link_cancel", std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        auto choice = prompt(linkOf(QStringLiteral("Party"), SessionMode::Control, std::nullopt));
        // Still open: no answer has been recorded yet, not even an empty one.
        EXPECT_FALSE(choice->has_value());
        press(window.findChild<QWidget *>(QString::fromLatin1(c.control)));
        settle();
        ASSERT_TRUE(choice->has_value());
        // The first star follows the shared pointer, the second opens the outer optional. What is
        // compared is the inner one, so cancelling matches std::nullopt.
        EXPECT_EQ(**choice, c.expected);
        // Also a condition for the next round, which looks up its controls by the same names.
        EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("share_join_mode_prompt")), nullptr);
    }
}

TEST_F(ShareLinkViewsTest, PromptsRemoteOnlyShowsTheRemoteControlGlyph) {
    auto choice = prompt(linkOf(QStringLiteral("Party"), SessionMode::Control, std::nullopt));
    auto *remote = window.findChild<QWidget *>(QStringLiteral("share_deep_link_remote"));
    ASSERT_NE(remote, nullptr);
    QStringList glyphs;
    // The glyphs are gathered by name from all icons inside the row, so the check does not depend
    // on where in the row the icon sits, and a failure can print the whole list.
    for (const auto *icon : remote->findChildren<components::LirvaIcon *>()) {
        glyphs << components::glyphName(icon->glyph());
    }
    EXPECT_TRUE(glyphs.contains(QStringLiteral("remoteControl")))
        << glyphs.join(u' ').toStdString();
    EXPECT_FALSE(glyphs.contains(QStringLiteral("devices"))) << glyphs.join(u' ').toStdString();
    // Answers the prompt so that the spawned coroutine comes to its end within the test.
    press(window.findChild<QWidget *>(QStringLiteral("share_deep_link_cancel")));
    settle();
}

TEST_F(ShareLinkViewsTest, PromptDismissedWithEscapeJoinsNothing) {
    auto choice = prompt(linkOf(QStringLiteral("Party"), SessionMode::Listen, false));
    QWidget *focused = QApplication::focusWidget();
    // QTest needs a widget to send the key to; a prompt that failed to take the focus would leave
    // none.
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Escape);
    settle();
    ASSERT_TRUE(choice->has_value());
    // Escape gives the same result as the cancel button: answered, but with no mode.
    EXPECT_EQ(**choice, std::nullopt);
}

TEST_F(ShareLinkViewsTest, RevokedLinkOffersOnlyCancel) {
    // The mode is Control, which would offer both buttons; their absence is due to the revoked
    // flag alone.
    auto choice = prompt(linkOf(QStringLiteral("Party"), SessionMode::Control, true));
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("share_deep_link_listen")), nullptr);
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("share_deep_link_remote")), nullptr);
    auto *description = window.findChild<QLabel *>(QStringLiteral("share_join_mode_description"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->text(), QStringLiteral("The owner disabled new joins."));
    press(window.findChild<QWidget *>(QStringLiteral("share_deep_link_cancel")));
    settle();
    ASSERT_TRUE(choice->has_value());
    EXPECT_EQ(**choice, std::nullopt);
}

TEST_F(ShareLinkViewsTest, ListenLinkOffersPlayHereAsTheFilledRow) {
    prompt(linkOf(QStringLiteral("Party"), SessionMode::Listen, std::nullopt));
    auto *listen = window.findChild<QWidget *>(QStringLiteral("share_deep_link_listen"));
    ASSERT_NE(listen, nullptr);
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("share_deep_link_remote")), nullptr);
    EXPECT_GE(listen->height(), 64);
    // Asks for what a screen reader would be told. The interface belongs to Qt and is not deleted
    // here.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(listen);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Play here"));
}

TEST_F(ShareLinkViewsTest, ConflictDialogAnswers) {
    struct Case {
        const char *how;
        std::optional<bool> expected;
    };
    const Case cases[] = {{"share_session_conflict_confirm", true},
                          {"share_session_conflict_cancel", false},
                          {"escape", std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        auto *dialog = new ShareSessionConflictDialog(ui, conflictOf(std::nullopt, false), &window);
        // open() returns at once, which leaves the test free to press a button; answer() is empty
        // until then.
        dialog->open();
        EXPECT_EQ(dialog->answer(), std::nullopt);
        // "escape" is no object name but a marker for the key. It leads to an empty answer,
        // whereas the cancel button gives an explicit false.
        if (QString::fromLatin1(c.how) == QStringLiteral("escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            press(dialog->findChild<QWidget *>(QString::fromLatin1(c.how)));
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->answer(), c.expected);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("share_session_conflict_dialog"));
        EXPECT_EQ(dialog->accessibleName(), QStringLiteral("Switch sessions?"));
        // The dialog has to outlive its closing, since its answer and names are read after it is
        // hidden. Deleting it by hand keeps it from piling up on the window over the rounds.
        delete dialog;
    }
}

// ---------- error presentation against a real bloc ----------

class PresentShareLinkErrorTest : public ShareLinkViewsTest {
protected:
    // The base class comes first because the messenger needs the window it prepares. If the rig
    // did not start, SetUp() ends here and the test body is skipped.
    void SetUp() override {
        ShareLinkViewsTest::SetUp();
        ASSERT_TRUE(rig.started);
        rig.makeBloc();
        messenger = new components::SnackBarMessenger(ui, &window, &window);
        components::CustomSnackBar::install(messenger);
    }
    void TearDown() override {
        // The installed messenger is reached through a static call and would otherwise stay in
        // place after this fixture's window is gone. GoogleTest calls TearDown() even after a
        // failed SetUp(), and then this line resets something that was not installed.
        components::CustomSnackBar::install(nullptr);
        ShareLinkViewsTest::TearDown();
    }

    // Changes a copy of the bloc's state. The bloc is not told, so its own error stays as it was.
    ShareLinkState stateWith(std::optional<QString> error,
                             std::shared_ptr<const ShareSessionConflict> conflict = nullptr) {
        ShareLinkState state = rig.bloc->state();
        state.error = std::move(error);
        state.sessionConflict = std::move(conflict);
        return state;
    }

    // What the bottom of the window says now; none without a message.
    std::optional<QString> message() const {
        QWidget *bar = messenger->current();
        if (bar == nullptr) {
            return std::nullopt;
        }
        // The message may be the bar itself or a label inside it. A bar without a label yields an
        // empty text and not std::nullopt, so it cannot pass for "no message shown".
        auto *label = qobject_cast<QLabel *>(bar);
        if (label == nullptr) {
            label = bar->findChild<QLabel *>();
        }
        return label ? std::optional(label->text()) : std::optional(QString());
    }

    void hideMessage() { messenger->hideCurrent(); }

    void present(const ShareLinkState &state) {
        // Spawned and not awaited: with a conflict the presentation waits for the dialog's answer,
        // which the test gives only later.
        utils::spawn(presentShareLinkError(*rig.bloc, opener, ui, state));
    }

    ShareSessionConflictDialog *dialog() const {
        // Null when no dialog is up; several tests rely on that to show that none appeared or that
        // it has gone.
        return window.findChild<ShareSessionConflictDialog *>();
    }

    // `rig` is built from the scheduler and the host's `appEnd`, so the host has to come before
    // it.
    playback::host_fixture::CurrentPlayHostEnd host{scheduler};
    app::share_link::rig::ShareLinkBlocRig rig{scheduler, host.appEnd};
    components::SnackBarMessenger *messenger = nullptr;
};

TEST_F(PresentShareLinkErrorTest, EachDistinctErrorIsShownOnceAcrossScreens) {
    // Two screens hand every state they receive to the presentation; each
    // new message bar is one message shown.
    QObject first;
    // The two plain objects stand in for screens; the bloc only needs something to tie each
    // listener to.
    QObject second;
    // A set, so a bar seen again by the other listener or in a later state is counted once.
    std::set<QWidget *> bars;
    int presented = 0;
    for (QObject *screen : {&first, &second}) {
        rig.bloc->listen(screen, [this, &bars, &presented](const ShareLinkState &state) {
            present(state);
            ++presented;
            if (messenger->current() != nullptr) {
                bars.insert(messenger->current());
            }
        });
    }
    const auto joinBadLink = [this]() {
        rig.bloc->add(std::make_shared<app::share_link::JoinShareLinkEvent>(
            QStringLiteral("not a link!"), ShareJoinMode::listen));
        rig.pump();
    };
    joinBadLink();
    // One failed join brings at least two states, one with the error and one with it cleared, and
    // each reaches both listeners: 2 x 2 = 4. Although the error is handed over more than once,
    // only one bar appears.
    EXPECT_GE(presented, 4);
    EXPECT_EQ(bars.size(), 1U);
    const std::optional<QString> shown = message();
    ASSERT_TRUE(shown.has_value());
    EXPECT_FALSE(shown->isEmpty());
    // The clearing event has run: the error is gone from the state.
    EXPECT_FALSE(rig.bloc->state().error.has_value());
    // The same failure again is news.
    hideMessage();
    // The text is the same as before, but clearing the error has released its claim, so a second
    // bar comes up.
    joinBadLink();
    EXPECT_EQ(bars.size(), 2U);
    EXPECT_EQ(message(), shown);
}

TEST_F(PresentShareLinkErrorTest, AClaimedErrorIsNotShownTwice) {
    // Before the clearing event: the same text from a second caller is
    // shown no second time.
    const QString text = QStringLiteral("Link not found");
    // The first claim of a text succeeds, and from then on the presentation treats it as already
    // taken. That is why the present() below stays silent.
    ASSERT_TRUE(rig.bloc->claimErrorForPresentation(text));
    present(stateWith(text));
    EXPECT_EQ(message(), std::nullopt);
    // Clearing releases it; no error, or the empty one, shows nothing.
    rig.bloc->add(std::make_shared<app::share_link::ClearShareErrorInternalEvent>());
    // Clearing is an event, so the claim is released only when the bloc has run it.
    rig.pump();
    // A conflict without an error text brings up nothing: it is the error that sets off the
    // presentation, with or without a conflict beside it.
    present(stateWith(std::nullopt, conflictOf(std::nullopt, false)));
    present(stateWith(QString()));
    EXPECT_EQ(message(), std::nullopt);
    EXPECT_EQ(dialog(), nullptr);
    // The very text that was silent above is shown now that its claim is gone.
    present(stateWith(text));
    EXPECT_EQ(message(), text);
    // Blanks are an error text like any other, shown as they are.
    hideMessage();
    present(stateWith(QStringLiteral("   ")));
    EXPECT_EQ(message(), QStringLiteral("   "));
}

TEST_F(PresentShareLinkErrorTest, ConflictRetriesOnlyOnConfirm) {
    struct Case {
        const char *how;
        int retries;
    };
    const Case cases[] = {
        {"share_session_conflict_confirm", 1}, {"share_session_conflict_cancel", 0}, {"escape", 0}};
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // Counted afresh in each round; the conflict's closure writes to it, so it must live until
        // the dialog has been answered.
        int retries = 0;
        // A new text each round: the previous one may still be claimed.
        present(stateWith(QStringLiteral("Disconnect first ") + QString::number(++round),
                          conflictOf(QStringLiteral("Evening"), true, &retries)));
        // With a conflict the dialog takes the place of the message bar; the error text is not
        // shown as well.
        EXPECT_EQ(message(), std::nullopt);
        ShareSessionConflictDialog *shown = dialog();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isModal());
        if (QString::fromLatin1(c.how) == QStringLiteral("escape")) {
            QTest::keyClick(shown, Qt::Key_Escape);
        } else {
            press(shown->findChild<QWidget *>(QString::fromLatin1(c.how)));
        }
        // The order counts: pumping lets the presentation resume with the answer, and only then
        // can the dialog's deletion, if it was deferred, be carried out. Without the second step
        // the check for a dialog could still find the closed one.
        rig.pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(retries, c.retries);
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_FALSE(rig.bloc->state().error.has_value());
    }
}

TEST_F(PresentShareLinkErrorTest, ConfirmAfterTheBlocClosedRetriesNothing) {
    int retries = 0;
    present(
        stateWith(QStringLiteral("Disconnect first"), conflictOf(std::nullopt, false, &retries)));
    ASSERT_NE(dialog(), nullptr);
    // The bloc closes while the dialog is still up and waiting for its answer.
    EXPECT_EQ(rig.finish(rig.bloc->closeAsync()), std::nullopt);
    press(dialog()->findChild<QWidget *>(QStringLiteral("share_session_conflict_confirm")));
    rig.pump();
    // Confirming is not enough by itself: with the bloc closed, the retry is left out.
    EXPECT_EQ(retries, 0);
}

// Makes the end of a task visible to the test. The flag is shared, so the coroutine can still
// write to it after the test's own pointer is gone.
QCoro::Task<void> markDone(QCoro::Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

TEST_F(PresentShareLinkErrorTest, ADialogGoneWithItsWindowEndsThePresentationWithoutRetry) {
    int retries = 0;
    auto done = std::make_shared<bool>(false);
    utils::spawn(
        markDone(presentShareLinkError(*rig.bloc, opener, ui,
                                       stateWith(QStringLiteral("Disconnect first"),
                                                 conflictOf(std::nullopt, false, &retries))),
                 done));
    ASSERT_NE(dialog(), nullptr);
    // The presentation is suspended on the dialog's answer.
    EXPECT_FALSE(*done);
    // Does what a parent window does to its children on destruction: the dialog vanishes without
    // having been answered.
    delete dialog();
    rig.pump();
    // The waiting coroutine has to come to its end here too; otherwise it would stay suspended for
    // good. The missing answer counts as no confirmation.
    EXPECT_TRUE(*done);
    EXPECT_EQ(retries, 0);
}

// ---------- screenshots ----------

TEST_F(ShareLinkViewsTest, Screenshots) {
    if (!test::appTypefaceInstalled()) {
        GTEST_SKIP() << "the app's typeface is not installed";
    }
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        // Set before the page is built, because the page takes its background colour from the
        // current theme.
        theme.setBrightness(brightness);
        for (const int width : {599, 1024}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                const QString suffix =
                    QStringLiteral("%1_%2_%3")
                        .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                                       : QStringLiteral("light"))
                        .arg(width)
                        .arg(direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                          : QStringLiteral("ltr"));
                QWidget page;
                page.setLayoutDirection(direction);
                // Russian goes with right-to-left only to cover both languages and both directions
                // in the same four pages per brightness.
                page.setLocale(QLocale(direction == Qt::RightToLeft ? QStringLiteral("ru_RU")
                                                                    : QStringLiteral("en_US")));
                page.setAutoFillBackground(true);
                QPalette palette = page.palette();
                palette.setColor(QPalette::Window, theme.theme().scaffoldBackground);
                page.setPalette(palette);
                page.resize(width, 720);
                auto *column = new QVBoxLayout(&page);
                auto *anchor = new QWidget(&page);
                column->addWidget(anchor);
                column->addStretch(1);
                page.show();
                auto choice = std::make_shared<std::optional<std::optional<ShareJoinMode>>>();
                utils::spawn(
                    recordChoice(showShareJoinModePrompt(
                                     anchor, ui,
                                     app::share_link::shareLinkView(linkOf(
                                         QStringLiteral("Friday mix"), SessionMode::Control, {}))),
                                 choice));
                // Lets the prompt come to rest, so that the picture does not catch it halfway
                // through opening.
                scheduler.advance(1000);
                ASSERT_FALSE(test::saveScreenshot(
                                 page, QStringLiteral("share_link/join_mode_prompt_") + suffix)
                                 .isEmpty());
                ++saved;
                // Closes the prompt, and so ends the coroutine waiting for it, before the page it
                // lies on is destroyed.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                scheduler.advance(1000);

                // Lives on the stack but has the page as parent. Being declared after the page, it
                // is destroyed first and takes itself off the parent; the other way round the page
                // would try to delete a stack object.
                ShareSessionConflictDialog conflict(
                    ui, conflictOf(QStringLiteral("Friday mix"), true), &page);
                conflict.show();
                // The dialog is a window of its own, so it is captured itself and not through the
                // page.
                ASSERT_FALSE(test::saveScreenshot(
                                 conflict, QStringLiteral("share_link/conflict_dialog_") + suffix)
                                 .isEmpty());
                ++saved;
            }
        }
    }
    // Two brightnesses, two widths and two directions make 8 pages, with 2 pictures each.
    EXPECT_EQ(saved, 16);
}

} // namespace
} // namespace lirva::app::screens::share_link
