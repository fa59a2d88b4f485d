#include "host/platform/music_token_vault.h"

#include "host/platform/music_web_api.h"
#include "host/secure_storage/secret_items.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QWaitCondition>

namespace lirva::host::platform {

namespace {

Q_LOGGING_CATEGORY(lcTokenVault, "lirva.host.music.token")

using secure_storage::SecretItems;
using secure_storage::SecretItemsError;

// A store for the time before attach(): nothing outlives the run.
std::shared_ptr<SecretItems> vaultRunOnlyItems() {
    auto none = std::make_shared<secure_storage::MemorySecretItems>();
    none->setUnavailable(true);
    return std::make_shared<secure_storage::RunMemorySecretItems>(
        none, std::vector<QString>{QString::fromLatin1(MusicTokenVault::kKey)});
}

// What one job on the worker left behind; shared with the job, which may
// finish after the caller gave up waiting.
struct VaultOutcome {
    QMutex mutex;
    QWaitCondition finished;
    bool done = false;
    std::exception_ptr error;

    void finish(std::exception_ptr failure) {
        const QMutexLocker lock(&mutex);
        if (done) {
            return;
        }
        error = std::move(failure);
        done = true;
        finished.wakeAll();
    }
};

// Travels with a job: a job that is dropped unrun (its worker is gone)
// ends the wait at once instead of at its limit.
struct VaultTicket {
    explicit VaultTicket(std::shared_ptr<VaultOutcome> waitedFor) : outcome(std::move(waitedFor)) {}
    VaultTicket(const VaultTicket &) = delete;
    VaultTicket &operator=(const VaultTicket &) = delete;
    ~VaultTicket() {
        outcome->finish(std::make_exception_ptr(
            SecretItemsError(SecretItemsError::Kind::failed, "the secret store's worker is gone")));
    }

    std::shared_ptr<VaultOutcome> outcome;
};

} // namespace

struct MusicTokenVault::State {
    explicit State(MusicUserSettingsFile file) : settings(std::move(file)) {}

    const MusicUserSettingsFile settings;
    QMutex mutex;
    std::shared_ptr<SecretItems> items = vaultRunOnlyItems();
    Dispatch dispatch;
    bool attached = false;
    // Worker side: the settings file was looked at (once per run), and the
    // token it held when the store could not take it over.
    bool migrated = false;
    std::optional<QString> legacyToken;
};

namespace {

using VaultState = MusicTokenVault::State;

// Runs `job` with the items on the store's worker and waits for it; before
// attach(), right here. The job may run after the wait gave up: it holds
// nothing of the caller's by reference.
void vaultRun(const std::shared_ptr<VaultState> &state,
              const std::function<void(VaultState &, SecretItems &)> &job) {
    std::shared_ptr<SecretItems> items;
    MusicTokenVault::Dispatch dispatch;
    {
        const QMutexLocker lock(&state->mutex);
        items = state->items;
        dispatch = state->dispatch;
    }
    if (!dispatch) {
        job(*state, *items);
        return;
    }
    const auto outcome = std::make_shared<VaultOutcome>();
    // Only the job holds its ticket.
    dispatch([state, items, job, ticket = std::make_shared<VaultTicket>(outcome)]() {
        std::exception_ptr error;
        try {
            job(*state, *items);
        } catch (...) {
            error = std::current_exception();
        }
        ticket->outcome->finish(error);
    });
    const QDeadlineTimer deadline(MusicTokenVault::kWaitMs);
    const QMutexLocker lock(&outcome->mutex);
    while (!outcome->done) {
        if (!outcome->finished.wait(&outcome->mutex, deadline)) {
            break;
        }
    }
    if (!outcome->done) {
        throw SecretItemsError(SecretItemsError::Kind::failed, "the secret store did not answer");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
}

// The settings file without its token, the rest as it was.
void vaultScrubFile(const MusicUserSettingsFile &file, const MusicUserSettings &settings) {
    MusicUserSettings without = settings;
    without.userToken.reset();
    if (!file.write(without)) {
        qCWarning(lcTokenVault) << "the old settings file could not be written without its token";
    }
}

// On the worker, once per run after attach(): a token the settings file
// still holds moves into the items, then leaves the file.
void vaultMigrate(VaultState &state, SecretItems &items) {
    if (state.migrated || !state.attached) {
        return;
    }
    state.migrated = true;
    const MusicUserSettingsFile::Reading reading = state.settings.read();
    if (reading.outcome != MusicUserSettingsFile::Outcome::Read || !reading.settings.userToken) {
        return;
    }
    const QString &token = *reading.settings.userToken;
    try {
        // A token the store already keeps is the newer one.
        if (!items.read(QString::fromLatin1(MusicTokenVault::kKey))) {
            items.write(QString::fromLatin1(MusicTokenVault::kKey), token.toUtf8());
        }
    } catch (const SecretItemsError &) {
        qCWarning(lcTokenVault) << "the secret store did not take the token of the old settings "
                                   "file; it is used from there for now";
        state.legacyToken = token;
        return;
    }
    vaultScrubFile(state.settings, reading.settings);
    qCInfo(lcTokenVault) << "moved the music-service token out of the settings file";
}

} // namespace

MusicTokenVault::MusicTokenVault(MusicUserSettingsFile settings)
    : m_state(std::make_shared<State>(std::move(settings))) {}

MusicTokenVault::~MusicTokenVault() = default;

void MusicTokenVault::attach(std::shared_ptr<secure_storage::SecretItems> items,
                             Dispatch dispatch) {
    const QMutexLocker lock(&m_state->mutex);
    m_state->items = std::move(items);
    m_state->dispatch = std::move(dispatch);
    m_state->attached = true;
}

std::optional<QString> MusicTokenVault::read() {
    const auto token = std::make_shared<std::optional<QString>>();
    try {
        vaultRun(m_state, [token](VaultState &state, SecretItems &items) {
            vaultMigrate(state, items);
            if (state.legacyToken) {
                *token = state.legacyToken;
                return;
            }
            if (const auto value = items.read(QString::fromLatin1(kKey))) {
                *token = QString::fromUtf8(*value);
            }
        });
    } catch (const SecretItemsError &error) {
        qCWarning(lcTokenVault) << "the music-service token could not be read:" << error.what();
        return std::nullopt;
    }
    // Whatever else the item holds is not sent anywhere.
    if (*token && !isHeaderSafeToken(**token)) {
        return std::nullopt;
    }
    return *token;
}

MusicTokenVault::Kept MusicTokenVault::write(const QString &token) {
    const auto remembered = std::make_shared<bool>(false);
    vaultRun(m_state, [token, remembered](VaultState &state, SecretItems &items) {
        vaultMigrate(state, items);
        items.write(QString::fromLatin1(kKey), token.toUtf8());
        state.legacyToken.reset();
        *remembered = state.attached && items.available();
    });
    return *remembered ? Kept::remembered : Kept::forThisRun;
}

void MusicTokenVault::remove() {
    vaultRun(m_state, [](VaultState &state, SecretItems &items) {
        state.legacyToken.reset();
        items.remove(QString::fromLatin1(kKey));
        const MusicUserSettingsFile::Reading reading = state.settings.read();
        if (reading.outcome == MusicUserSettingsFile::Outcome::Read && reading.settings.userToken) {
            vaultScrubFile(state.settings, reading.settings);
        }
    });
}

bool MusicTokenVault::remembers() {
    const auto remembers = std::make_shared<bool>(false);
    try {
        vaultRun(m_state, [remembers](VaultState &state, SecretItems &items) {
            *remembers = state.attached && items.available();
        });
    } catch (const SecretItemsError &) {
        return false;
    }
    return *remembers;
}

} // namespace lirva::host::platform
