/*
 * Exercises the question for a music-service token from both ends: the dialog that puts it to the
 * user, and the desktop authorisation that decides whether to put it. The dialog tests start an
 * ask, let settle() turn Qt's events and a virtual clock, work the open dialog's widgets by object
 * name, then compare the outcome, the secret store and the settings file. The authorisation tests
 * put a counting prompt in the dialog's place, so they see when it is asked and how its answer
 * becomes a status. Files live in a temporary folder and secrets in memory, fresh for each test.
 */
#include "host/platform/desktop_music_authorization.h"
#include "host/secure_storage/secret_items.h"
#include "host/sign_in/dialog_credential_prompt.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace lirva::host::sign_in {
namespace {

using Outcome = platform::MusicCredentialPrompt::Outcome;

// Member order carries the set-up: the folder exists before path() is used, the store before the
// items that wrap it, and the scheduler before the prompt. The prompt holds a raw pointer to the
// scheduler, so it is declared later and destroyed earlier.
class DialogCredentialPromptTest : public ::testing::Test {
protected:
    DialogCredentialPromptTest() {
        // The vault was built from the settings file alone; this gives it a place for secrets
        // before the prompt can use it. Tests that need another store attach theirs over this one
        // before they ask.
        vault->attach(items, {});
        DialogCredentialPrompt::Options options;
        options.settingsPath = path();
        options.vault = vault;
        options.scheduler = &scheduler;
        // A fixed language lets a test compare an error label with its English text on every
        // machine. The fixed storefront is the one that ends up in the settings file when a test
        // chooses none.
        options.language = []() { return QStringLiteral("en"); };
        options.storefront = []() { return QStringLiteral("de"); };
        prompt = std::make_unique<DialogCredentialPrompt>(std::move(options));
    }

    [[nodiscard]] QString path() const {
        return folder.filePath(QStringLiteral("lirva/music-service.json"));
    }

    // Starts an ask; its outcome lands in `into`.
    void ask(std::optional<Outcome> *into, bool renewal = false) {
        platform::MusicCredentialPrompt::Request request;
        request.renewal = renewal;
        // The lambda captures nothing and takes the task and the target as parameters, which the
        // coroutine keeps in its own frame. A capture would dangle, since the lambda object dies
        // when ask() returns while the coroutine is still waiting for the dialog.
        const auto keep = [](QCoro::Task<Outcome> task,
                             std::optional<Outcome> *target) -> QCoro::Task<void> {
            *target = co_await std::move(task);
        };
        // The target must outlive the task, as the outcome is written through the pointer whenever
        // the dialog is answered.
        tasks.push_back(keep(prompt->askAsync(request), into));
    }

    // Events can queue scheduler work and that work can post events, so a single pass could stop
    // halfway along a chain. The loop is bounded, so work that keeps posting more cannot hang a
    // test. Timeouts are reached with scheduler.advance(), not by settling longer.
    void settle() {
        for (int turn = 0; turn < 10; ++turn) {
            QCoreApplication::processEvents();
            scheduler.runPending();
        }
    }

    QTemporaryDir folder;
    // A desktop with a secret store.
    std::shared_ptr<secure_storage::MemorySecretItems> store =
        std::make_shared<secure_storage::MemorySecretItems>();
    // Stands between the vault and the store for the listed key. With the store available the
    // token goes through to it; with the store unavailable the token can still be read in this run
    // while the store stays empty.
    std::shared_ptr<secure_storage::SecretItems> items =
        std::make_shared<secure_storage::RunMemorySecretItems>(
            store, std::vector<QString>{QStringLiteral("musicUserToken")});
    // Uses the same path as the prompt's settingsPath, so both work on one settings file.
    std::shared_ptr<platform::MusicTokenVault> vault =
        std::make_shared<platform::MusicTokenVault>(platform::MusicUserSettingsFile(path()));
    utils::VirtualScheduler scheduler;
    std::unique_ptr<DialogCredentialPrompt> prompt;
    std::vector<QCoro::Task<void>> tasks;
};

// Three asks made before any answer share one dialog, and a single successful connect settles all
// three. Otherwise the user would face a dialog for each request of the same sign-in.
TEST_F(DialogCredentialPromptTest, EveryCycleOfOneSignInWaitsForTheOneDialog) {
    std::optional<Outcome> first;
    std::optional<Outcome> second;
    std::optional<Outcome> third;
    ask(&first);
    ask(&second);
    ask(&third);
    settle();
    EXPECT_EQ(prompt->shownCount(), 1);
    MusicTokenDialog *dialog = prompt->openDialog();
    ASSERT_NE(dialog, nullptr);
    // A store that remembers: the dialog says nothing about it.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("token_dialog_not_remembered")), nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("token_dialog_token"))
        ->setText(QStringLiteral("  pasted-token  "));
    // True means that the token was accepted and kept. The outcomes are compared after a further
    // settle(), which gives the three waiting asks the chance to resume.
    EXPECT_TRUE(test::runTask(dialog->connectAccountAsync()));
    settle();
    EXPECT_EQ(first, Outcome::granted);
    EXPECT_EQ(second, Outcome::granted);
    EXPECT_EQ(third, Outcome::granted);
    // The token in the secret store, trimmed; the storefront chosen at first
    // in the settings file, which holds no token.
    EXPECT_EQ(store->read(QStringLiteral("musicUserToken")), QByteArray("pasted-token"));
    const platform::MusicUserSettingsFile file(path());
    const auto reading = file.read();
    ASSERT_EQ(reading.outcome, platform::MusicUserSettingsFile::Outcome::Read);
    EXPECT_FALSE(reading.settings.userToken.has_value());
    EXPECT_EQ(reading.settings.storefront, QStringLiteral("de"));
    // The parsed check above looks at one field; searching the raw bytes catches the token
    // wherever in the file it might have been written.
    QFile written(path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("pasted-token"));
    // The mask picks out reading by group and others and writing by others; a result of 0 means
    // that none of these bits is set. A file that others may read would make the authorisation
    // answer Restricted, as a later test shows.
    EXPECT_EQ(QFileInfo(path()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              0);
}

TEST_F(DialogCredentialPromptTest, WithoutASecretStoreTheDialogSaysTheTokenIsKeptForThisRun) {
    // Set before the ask, because the notice looked for below has to be there when the dialog
    // opens.
    store->setUnavailable(true);
    std::optional<Outcome> outcome;
    ask(&outcome);
    settle();
    MusicTokenDialog *dialog = prompt->openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->findChild<QLabel *>(QStringLiteral("token_dialog_not_remembered")), nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("token_dialog_token"))
        ->setText(QStringLiteral("run-token"));
    EXPECT_TRUE(test::runTask(dialog->connectAccountAsync()));
    settle();
    EXPECT_EQ(outcome, Outcome::granted);
    EXPECT_EQ(store->size(), 0U);
    // The vault gives the token back although the store is empty and the file does not hold it, so
    // it lives in memory alone.
    EXPECT_EQ(vault->read(), QStringLiteral("run-token"));
    QFile written(path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("run-token"));
}

// A store that fails every call, as a locked keyring whose prompt the user
// dismissed.
class FailingSecretItems final : public secure_storage::SecretItems {
public:
    std::optional<QByteArray> read(const QString &) override { throw failure(); }
    void write(const QString &, const QByteArray &) override { throw failure(); }
    void remove(const QString &) override { throw failure(); }

private:
    // The kind is failed, which tells a store that refused from one that is absent. The test below
    // expects an error for it, not the fallback of keeping the token for this run.
    static secure_storage::SecretItemsError failure() {
        return {secure_storage::SecretItemsError::Kind::failed, "refused"};
    }
};

TEST_F(DialogCredentialPromptTest, AStoreThatRefusesTheTokenKeepsTheDialogOpenWithTheReason) {
    // Attached bare, with no RunMemorySecretItems around it, so the exception comes straight to
    // the vault.
    vault->attach(std::make_shared<FailingSecretItems>(), {});
    std::optional<Outcome> outcome;
    ask(&outcome);
    settle();
    MusicTokenDialog *dialog = prompt->openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("token_dialog_token"))
        ->setText(QStringLiteral("refused-token"));
    EXPECT_FALSE(test::runTask(dialog->connectAccountAsync()));
    settle();
    // A failed connect does not answer the ask: the user may correct the token or try again in the
    // same dialog.
    EXPECT_FALSE(outcome.has_value());
    auto *error = dialog->findChild<QLabel *>(QStringLiteral("token_dialog_error"));
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), TokenDialogTexts::forLanguage(QStringLiteral("en")).keepFailed);
    // The ask is still pending and would write to `outcome`, a local of this test, while its task
    // lives on in the fixture. Closing the dialog finishes it while the local exists; the other
    // tests that end with a reject() need it for the same reason.
    dialog->reject();
    settle();
}

// A store that answers a write only when the test lets it, as a keyring
// waiting for the user to unlock it.
class GatedSecretItems final : public secure_storage::SecretItems {
public:
    std::optional<QByteArray> read(const QString &key) override { return kept.read(key); }
    // Both semaphores start at zero. Releasing `entered` tells the test that the write has begun,
    // and acquiring `gate` blocks the calling thread until the test lets it go on. The value is
    // kept after that, so nothing is stored while the gate is shut. Called on the test's own
    // thread, this would deadlock.
    void write(const QString &key, const QByteArray &value) override {
        entered.release();
        gate.acquire();
        kept.write(key, value);
    }
    void remove(const QString &key) override { kept.remove(key); }

    // Public, so that the test can look at what was stored without going through the gate.
    secure_storage::MemorySecretItems kept;
    QSemaphore entered;
    QSemaphore gate;
};

TEST_F(DialogCredentialPromptTest, TheWindowKeepsRunningWhileTheStoreDecidesAndCannotBeClosed) {
    auto gated = std::make_shared<GatedSecretItems>();
    vault->attach(gated, {});
    std::optional<Outcome> outcome;
    ask(&outcome);
    settle();
    MusicTokenDialog *dialog = prompt->openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("token_dialog_token"))
        ->setText(QStringLiteral("slow-token"));
    // Started but not yet waited for: running it to its end here would block, since the gate opens
    // further down.
    QCoro::Task<bool> connecting = dialog->connectAccountAsync();
    // This thread is free: the write waits on another one.
    gated->entered.acquire();
    for (const char *name : {"token_dialog_token", "token_dialog_connect", "token_dialog_cancel",
                             "token_dialog_deny"}) {
        EXPECT_FALSE(dialog->findChild<QWidget *>(QString::fromLatin1(name))->isEnabled()) << name;
    }
    // Both ways of closing must have no effect during the write: the ask stays open and the dialog
    // is the same object. Otherwise the ask could end as cancelled while the token was still being
    // stored.
    dialog->reject();
    dialog->deny();
    settle();
    EXPECT_FALSE(outcome.has_value());
    EXPECT_EQ(prompt->openDialog(), dialog);
    // Has to come before runTask(), which would otherwise wait for a write that cannot finish.
    gated->gate.release();
    EXPECT_TRUE(test::runTask(std::move(connecting)));
    settle();
    EXPECT_EQ(outcome, Outcome::granted);
    EXPECT_EQ(gated->kept.read(QStringLiteral("musicUserToken")), QByteArray("slow-token"));
}

TEST_F(DialogCredentialPromptTest, TheCycleRightAfterACancellationGetsItWithoutASecondDialog) {
    std::optional<Outcome> first;
    ask(&first);
    settle();
    prompt->openDialog()->reject();
    settle();
    EXPECT_EQ(first, Outcome::cancelled);
    // The clock counts milliseconds. 4,999 after the cancellation an ask is still answered with
    // it; the next test shows that 5,001 is too late.
    scheduler.advance(4'999);
    std::optional<Outcome> next;
    ask(&next);
    settle();
    EXPECT_EQ(next, Outcome::cancelled);
    EXPECT_EQ(prompt->shownCount(), 1);
    // Only once: the user's next try asks again.
    std::optional<Outcome> retry;
    // No virtual time has passed since `next`, so it is not the clock that opens this second
    // dialog: `next` used up the remembered cancellation.
    ask(&retry);
    settle();
    EXPECT_EQ(prompt->shownCount(), 2);
    EXPECT_FALSE(retry.has_value());
    // Denying and rejecting are different answers: deny() gives denied, while reject() gives
    // cancelled.
    prompt->openDialog()->deny();
    settle();
    EXPECT_EQ(retry, Outcome::denied);
}

TEST_F(DialogCredentialPromptTest, ALaterSignInAfterACancellationAsksAgain) {
    std::optional<Outcome> first;
    ask(&first);
    settle();
    prompt->openDialog()->reject();
    settle();
    // Past the five seconds, the old cancellation no longer answers for the user, and the count
    // goes from 1 to 2.
    scheduler.advance(5'001);
    std::optional<Outcome> later;
    ask(&later);
    settle();
    EXPECT_EQ(prompt->shownCount(), 2);
    EXPECT_FALSE(later.has_value());
    prompt->openDialog()->reject();
    settle();
}

TEST_F(DialogCredentialPromptTest, ADialogNobodyAnswersClosesAfterTenMinutes) {
    std::optional<Outcome> outcome;
    ask(&outcome);
    settle();
    // One millisecond short of ten minutes: 599,999 + 1 = 600,000. The two steps pin the limit
    // from both sides, and the settle() between them leaves the clock where it is.
    scheduler.advance(599'999);
    settle();
    EXPECT_FALSE(outcome.has_value());
    scheduler.advance(1);
    settle();
    EXPECT_EQ(outcome, Outcome::cancelled);
    EXPECT_EQ(prompt->openDialog(), nullptr);
}

TEST_F(DialogCredentialPromptTest, ATokenThatCannotGoIntoAHeaderIsRefusedWithItsReason) {
    std::optional<Outcome> outcome;
    ask(&outcome);
    settle();
    MusicTokenDialog *dialog = prompt->openDialog();
    dialog->findChild<QLineEdit *>(QStringLiteral("token_dialog_token"))
        ->setText(QStringLiteral("two words"));
    // Trimming takes spaces from the ends only, so the one inside "two words" remains and the
    // token is refused.
    EXPECT_FALSE(test::runTask(dialog->connectAccountAsync()));
    settle();
    EXPECT_FALSE(outcome.has_value());
    auto *error = dialog->findChild<QLabel *>(QStringLiteral("token_dialog_error"));
    EXPECT_FALSE(error->isHidden());
    // The refusal comes before anything is written: not even the storefront has created a settings
    // file.
    EXPECT_FALSE(QFileInfo::exists(path()));
    dialog->reject();
    settle();
}

TEST_F(DialogCredentialPromptTest, TheTokenIsHiddenUntilTheUserAsks) {
    std::optional<Outcome> outcome;
    // Asked as a renewal, which adds the label looked for below.
    ask(&outcome, true);
    settle();
    MusicTokenDialog *dialog = prompt->openDialog();
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("token_dialog_token"));
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // Ticking the box must switch the field at once, with no further event processing.
    dialog->findChild<QCheckBox *>(QStringLiteral("token_dialog_show"))->setChecked(true);
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    // The renewal says why it asks.
    EXPECT_NE(dialog->findChild<QLabel *>(QStringLiteral("token_dialog_renewal")), nullptr);
    EXPECT_TRUE(dialog->storefrontCodes().contains(QStringLiteral("us")));
    EXPECT_TRUE(dialog->storefrontCodes().contains(QStringLiteral("ru")));
    dialog->reject();
    settle();
}

TEST_F(DialogCredentialPromptTest, TheDialogSaysWhereATokenComesFromAndLinksTheReadmeThatSaysIt) {
    std::optional<Outcome> outcome;
    ask(&outcome);
    settle();
    MusicTokenDialog *dialog = prompt->openDialog();
    auto *help = dialog->findChild<QLabel *>(QStringLiteral("token_dialog_help"));
    ASSERT_NE(help, nullptr);
    // The accessible name carries the section's title in words, so a screen reader can tell where
    // the link leads.
    EXPECT_TRUE(help->accessibleName().contains(
        QStringLiteral("“The music-service user token” in Lirva’s README")))
        << help->accessibleName().toStdString();
    // Run from the build tree, the link opens the checkout's README at the
    // section that explains the token.
    const QRegularExpressionMatch href =
        QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).match(help->text());
    ASSERT_TRUE(href.hasMatch()) << help->text().toStdString();
    const QUrl link(href.captured(1));
    // The fragment is the heading in lower case with hyphens for spaces, so "The music-service
    // user token" becomes "the-music-service-user-token". If the heading is renamed, the link must
    // change with it.
    EXPECT_EQ(link.fragment(), QStringLiteral("the-music-service-user-token"));
    QFile readme(link.toLocalFile());
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly)) << link.toLocalFile().toStdString();
    // The line breaks on both sides make this match the whole heading line, not a mention of the
    // title in running text.
    EXPECT_TRUE(readme.readAll().contains("\n## The music-service user token\n"));
    dialog->reject();
    settle();
}

// The desktop's authorisation asks through the prompt only where it helps.
class DesktopAuthorizationPromptTest : public ::testing::Test {
protected:
    class CountingPrompt final : public platform::MusicCredentialPrompt {
    public:
        // Answers without suspending and records each request. When it grants, it first writes a
        // storefront to the file and a token to the vault, as the dialog would, so that the
        // authorisation finds them when it looks again. Other answers write nothing.
        QCoro::Task<Outcome> askAsync(Request request) override {
            requests.push_back(request);
            if (answer == Outcome::granted && file && vault) {
                platform::MusicUserSettings settings;
                settings.storefront = QStringLiteral("us");
                (void)file->write(settings);
                (void)vault->write(QStringLiteral("from-prompt"));
            }
            co_return answer;
        }
        std::vector<Request> requests;
        Outcome answer = Outcome::granted;
        std::optional<platform::MusicUserSettingsFile> file;
        std::shared_ptr<platform::MusicTokenVault> vault;
    };

    // The initialisers follow the declaration order: the file comes before the vault and the
    // authorisation that are built from it. The prompt gets the same file and vault, or what it
    // grants would land where the authorisation does not look.
    DesktopAuthorizationPromptTest()
        : file(folder.filePath(QStringLiteral("music-service.json")))
        , vault(std::make_shared<platform::MusicTokenVault>(file))
        , authorization(file, vault, std::make_shared<platform::MusicApiCredentialStore>()) {
        vault->attach(std::make_shared<secure_storage::MemorySecretItems>(), {});
        prompt->file = file;
        prompt->vault = vault;
        authorization.setPrompt(prompt);
    }

    QTemporaryDir folder;
    platform::MusicUserSettingsFile file;
    std::shared_ptr<platform::MusicTokenVault> vault;
    std::shared_ptr<CountingPrompt> prompt = std::make_shared<CountingPrompt>();
    platform::DesktopMusicAuthorization authorization;
};

TEST_F(DesktopAuthorizationPromptTest, WithoutATokenThePromptDecides) {
    EXPECT_EQ(test::runTask(authorization.requestAsync()),
              platform::AuthorizationStatus::Authorized);
    ASSERT_EQ(prompt->requests.size(), 1U);
    // A plain request is passed on as one, so a dialog would not claim that an old token needs
    // renewing.
    EXPECT_FALSE(prompt->requests.front().renewal);
    // Now authorised: nothing more is asked.
    EXPECT_EQ(test::runTask(authorization.requestAsync()),
              platform::AuthorizationStatus::Authorized);
    EXPECT_EQ(prompt->requests.size(), 1U);
}

// Neither answer leaves a token behind, and the second request reaches the prompt again, so an
// earlier denial is not remembered. A cancellation becomes NotDetermined, which leaves the
// question open.
TEST_F(DesktopAuthorizationPromptTest, DeniedAndCancelledAreTheStatusesTheFlowsKnow) {
    prompt->answer = Outcome::denied;
    EXPECT_EQ(test::runTask(authorization.requestAsync()), platform::AuthorizationStatus::Denied);
    prompt->answer = Outcome::cancelled;
    EXPECT_EQ(test::runTask(authorization.requestAsync()),
              platform::AuthorizationStatus::NotDetermined);
}

TEST_F(DesktopAuthorizationPromptTest, ARenewalAsksEvenWhenAuthorised) {
    // A storefront in the file and a token in the vault make up the authorised state, in which a
    // plain request would ask nothing.
    ASSERT_TRUE(file.write(platform::MusicUserSettings{std::nullopt, QStringLiteral("us")}));
    (void)vault->write(QStringLiteral("old"));
    EXPECT_EQ(test::runTask(authorization.requestRenewalAsync()),
              platform::AuthorizationStatus::Authorized);
    ASSERT_EQ(prompt->requests.size(), 1U);
    EXPECT_TRUE(prompt->requests.front().renewal);
    // The old token has been replaced, so the renewal did not settle for what was there.
    EXPECT_EQ(vault->read(), QStringLiteral("from-prompt"));
}

TEST_F(DesktopAuthorizationPromptTest, AFileOthersMayReadIsRestrictedAndAsksNothing) {
    ASSERT_TRUE(file.write(platform::MusicUserSettings{std::nullopt, QStringLiteral("us")}));
    (void)vault->write(QStringLiteral("old"));
    // Reading by others is added to an otherwise complete sign-in, so the permissions alone
    // explain the status. Even a renewal stops here: a new token would not change who may read the
    // file.
    QFile(file.path())
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_EQ(test::runTask(authorization.requestAsync()),
              platform::AuthorizationStatus::Restricted);
    EXPECT_EQ(test::runTask(authorization.requestRenewalAsync()),
              platform::AuthorizationStatus::Restricted);
    EXPECT_TRUE(prompt->requests.empty());
}

} // namespace
} // namespace lirva::host::sign_in
