/*
 * Runs the update checks from the timer to the offer. start() validates the configuration,
 * prepares the download folder and arms two timers; these and the user's own request all lead to
 * checkAsync, which lets one check run and has later callers wait for its result. That check
 * fetches the feed, parses it on a worker thread, picks the newest version, downloads it and
 * verifies its signature before anything is offered. The updater may be destroyed during any wait,
 * so the coroutines keep copies of what they need and test a QPointer before touching members
 * again.
 */
#include "host/update/updater.h"

#include "host/update/update_rules.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryFile>

#include <qcoro/qcorofuture.h>

#include <variant>

namespace lirva::host::update {

namespace {

Q_LOGGING_CATEGORY(lcUpdater, "lirva.host.updater")

constexpr auto kPackagePrefix = "lirva-update-";

using ParsedFeed = std::variant<AppcastFeed, QString>;

// Turns the parser's exception into a value, so a bad feed comes back from the worker as an
// ordinary result. runCheckAsync makes an UpdateError of it.
ParsedFeed parseFeedText(const QByteArray &xml) {
    try {
        return parseAppcastFeed(xml);
    } catch (const AppcastFeedError &error) {
        return error.reason();
    }
}

QCoro::Task<ParsedFeed> parseOnWorkerAsync(QByteArray xml) {
    const auto parse = [xml]() { return parseFeedText(xml); };
    QFuture<ParsedFeed> parsing = QtConcurrent::run(parse);
    co_return co_await parsing;
}

// Reads the package straight from the file (mapped, not copied) and checks
// its signature.
bool verifyPackageFile(const QString &path, const QByteArray &publicKey,
                       const QByteArray &signature) {
    QFile file(path);
    // An empty file is refused here because there is nothing to map.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0) {
        return false;
    }
    uchar *mapped = file.map(0, file.size());
    if (mapped == nullptr) {
        return false;
    }
    // fromRawData copies nothing, so the bytes are valid only until unmap and the check must be
    // finished before it.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), file.size());
    const bool valid = verifyEd25519(publicKey, bytes, signature);
    file.unmap(mapped);
    return valid;
}

QCoro::Task<bool> verifyOnWorkerAsync(QString path, QByteArray publicKey, QByteArray signature) {
    const auto verify = [path, publicKey, signature]() {
        return verifyPackageFile(path, publicKey, signature);
    };
    QFuture<bool> verifying = QtConcurrent::run(verify);
    co_return co_await verifying;
}

void logSkippedItems(const AppcastFeed &feed) {
    // Logged even when an update is found, since a skipped item may be the version someone is
    // missing.
    if (feed.skippedItems > 0) {
        qCInfo(lcUpdater) << "update feed:" << feed.skippedItems << "item(s) left out";
    }
    // A feed has a handful of items; a hostile one cannot flood the log.
    constexpr qsizetype kMaxReasons = 20;
    for (const QString &reason : feed.skipReasons.mid(0, kMaxReasons)) {
        qCInfo(lcUpdater).noquote() << "update feed: left out" << reason;
    }
}

void logCheckFailed(const UpdateError &error) {
    qCWarning(lcUpdater).noquote() << "update check failed:" << error.message();
}

void logUnverified(const QString &version) {
    qCWarning(lcUpdater).noquote()
        << "the package of version" << version << "does not verify: deleted";
}

UpdateCheckResult failure(const UpdateError &error) {
    UpdateCheckResult result;
    result.outcome = UpdateCheckResult::Outcome::Failed;
    result.error = error.kind();
    result.message = error.message();
    return result;
}

} // namespace

Updater::Updater(UpdaterConfig config, QNetworkAccessManager &network, utils::Scheduler &scheduler,
                 UpdateUserDriver &userDriver, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_network(network)
    , m_scheduler(scheduler)
    , m_userDriver(userDriver)
    , m_firstCheck(scheduler)
    , m_dailyCheck(scheduler) {}

Updater::~Updater() = default;

// Returns the reason the updater cannot run, or nothing on success and when it is already running.
// m_started is set only after every test has passed, so a failed start can be repeated.
std::optional<QString> Updater::start() {
    if (m_started) {
        return std::nullopt;
    }
    if (!isAllowedUpdateUrl(m_config.feedUrl)) {
        return QStringLiteral("the feed address is not a secure address");
    }
    if (m_config.publicKey.size() != 32) {
        return QStringLiteral("the signing key is not a 32-byte key");
    }
    if (m_config.downloadDirectory.isEmpty() || !QDir().mkpath(m_config.downloadDirectory)) {
        return QStringLiteral("the download folder cannot be created");
    }
    // Packages wait here until the user installs them: nobody else may
    // read or replace them.
    if (!QFile::setPermissions(m_config.downloadDirectory,
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return QStringLiteral("the download folder cannot be made private");
    }
    // A package offered in an earlier run is stale by now.
    const QDir folder(m_config.downloadDirectory);
    // The prefix limits the clean-up to the updater's own packages; other files in the folder
    // stay.
    const QStringList leftovers =
        folder.entryList({QString::fromLatin1(kPackagePrefix) + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString &name : leftovers) {
        QFile::remove(folder.filePath(name));
    }
    m_started = true;
    // The result is dropped here because checkAsync has already passed it to the user driver and
    // to the signals.
    m_firstCheck.startSingleShot(m_config.firstCheckDelayMs, this, [this]() {
        QCoro::connect(checkAsync(false), this, [](const UpdateCheckResult &) {});
    });
    m_dailyCheck.startPeriodic(m_config.checkIntervalMs, this, [this]() {
        QCoro::connect(checkAsync(false), this, [](const UpdateCheckResult &) {});
    });
    return std::nullopt;
}

void Updater::checkForUpdates() {
    QCoro::connect(checkAsync(true), this, [](const UpdateCheckResult &) {});
}

QCoro::Task<UpdateCheckResult> Updater::checkAsync(bool userInitiated) {
    // Set before the test for a running check, so a user who asks during a background check still
    // gets an answer when it ends. It is only ever raised here; report() clears it.
    m_userWaiting = m_userWaiting || userInitiated;
    if (m_checking) {
        // A copy on the coroutine's frame, since the member goes away with the updater while this
        // caller may still be waiting.
        const utils::SharedCompletion<UpdateCheckResult> running = m_running;
        co_return co_await running.waitAsync();
    }
    m_checking = true;
    utils::SharedCompletion<UpdateCheckResult> running;
    // Stored before checkStarted is emitted, so a slot that asks for another check joins this one.
    m_running = running;
    const QPointer<Updater> self(this);
    emit checkStarted();
    UpdateCheckResult result = co_await runCheckAsync();
    if (self) {
        // Cleared before the result is announced, so a check requested from a dialog or a slot
        // starts anew instead of joining one that is over.
        m_checking = false;
        report(result);
        emit checkFinished(result);
    }
    // Uses the local handle, as the updater may be gone or m_running may already belong to a newer
    // check. Callers that joined are released even when the updater no longer exists.
    running.complete(result);
    co_return result;
}

QCoro::Task<UpdateCheckResult> Updater::runCheckAsync() {
    const QPointer<Updater> self(this);
    // The collaborators outlive the updater; the copies keep the check
    // sound if the updater goes first.
    UpdateHttp http(m_network, m_scheduler);
    const UpdaterConfig config = m_config;
    try {
        // The address comes from the copied configuration, and the size limit keeps an oversized
        // feed from filling memory.
        const QByteArray xml = co_await http.getAsync(config.feedUrl, kMaxAppcastFeedBytes);
        const ParsedFeed parsed = co_await parseOnWorkerAsync(xml);
        if (const auto *reason = std::get_if<QString>(&parsed)) {
            throw UpdateError(UpdateErrorKind::BadFeed, *reason);
        }
        const AppcastFeed &feed = std::get<AppcastFeed>(parsed);
        logSkippedItems(feed);
        const auto newest = newestUpdate(feed, config.currentVersion);
        if (!newest) {
            co_return UpdateCheckResult{};
        }
        // The steps below read m_offer and call a member, so they need a living updater. The
        // exception is caught at the end of this function and becomes an ordinary failed result.
        if (!self) {
            throw UpdateError(UpdateErrorKind::Storage, QStringLiteral("The updater has stopped."));
        }
        // Already downloaded and verified in this run: offer it again.
        if (m_offer && m_offer->version == newest->version && QFile::exists(m_offer->packagePath)) {
            UpdateCheckResult ready;
            ready.outcome = UpdateCheckResult::Outcome::UpdateReady;
            ready.offer = m_offer;
            co_return ready;
        }
        emit updateFound(newest->version, newest->displayVersion, newest->length);
        const UpdateOffer offer = co_await downloadAsync(*newest);
        if (self) {
            // The older package is deleted only now that its successor is verified. If the
            // download fails, the earlier offer and its file both remain.
            if (m_offer && m_offer->packagePath != offer.packagePath) {
                QFile::remove(m_offer->packagePath);
            }
            m_offer = offer;
        }
        UpdateCheckResult ready;
        ready.outcome = UpdateCheckResult::Outcome::UpdateReady;
        ready.offer = offer;
        co_return ready;
    } catch (const UpdateError &error) {
        logCheckFailed(error);
        co_return failure(error);
    }
}

// Reads members only before its first wait. After that it works with locals, the parameter and
// self, so a download can finish even if the updater is destroyed meanwhile.
QCoro::Task<UpdateOffer> Updater::downloadAsync(AppcastItem item) {
    UpdateHttp http(m_network, m_scheduler);
    const QByteArray publicKey = m_config.publicKey;
    // The file's name is ours, never the feed's.
    auto file = std::make_shared<QTemporaryFile>(
        QDir(m_config.downloadDirectory)
            .filePath(QString::fromLatin1(kPackagePrefix) + QStringLiteral("XXXXXX")));
    if (!file->open()) {
        throw UpdateError(
            UpdateErrorKind::Storage,
            QStringLiteral("The update cannot be saved (%1).").arg(file->errorString()));
    }
    file->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const qint64 expected = item.length;
    const QPointer<Updater> self(this);
    const UpdateHttp::BodySink sink = [file, expected, self](const QByteArray &piece) {
        // The size is tested before writing: with 100 bytes announced and 90 on disk, a piece of
        // 20 is refused unwritten. A short write, as on a full disk, ends the transfer in the same
        // way.
        if (file->size() + piece.size() > expected || file->write(piece) != piece.size()) {
            return false;
        }
        if (self) {
            emit self->downloadProgress(file->size(), expected);
        }
        return true;
    };
    const UpdateError refusal(UpdateErrorKind::BadPackage,
                              QStringLiteral("The update is larger than announced, or the disk "
                                             "is full."));
    co_await http.streamAsync(item.packageUrl, sink, refusal);
    // The sink only stops a body that is too long; this catches one that is too short. The flush
    // comes first so that bytes still in the buffer are written and counted.
    if (!file->flush() || file->size() != expected) {
        throw UpdateError(UpdateErrorKind::BadPackage,
                          QStringLiteral("The update is not the size the feed announced."));
    }
    // Closed before the worker opens the same path, so it reads a complete file through its own
    // handle.
    file->close();
    const QString path = file->fileName();
    const bool verified = co_await verifyOnWorkerAsync(path, publicKey, item.signature);
    if (!verified) {
        // Never opened, and gone before anyone could.
        file->remove();
        logUnverified(item.version);
        throw UpdateError(UpdateErrorKind::Unverified,
                          QStringLiteral("The downloaded update is not signed by Lirva's "
                                         "developers and was deleted."));
    }
    // Until this line the temporary file deletes itself when its last owner lets go, which cleans
    // up after each exception above. From here the file belongs to the offer.
    file->setAutoRemove(false);
    UpdateOffer offer;
    offer.title = item.title;
    offer.version = item.version;
    offer.displayVersion = item.displayVersion;
    offer.packagePath = path;
    co_return offer;
}

void Updater::report(const UpdateCheckResult &result) {
    // Read and cleared before the driver is called, because a dialog may let the user ask again
    // while it is open, and clearing afterwards would lose that request.
    const bool toUser = m_userWaiting;
    m_userWaiting = false;
    switch (result.outcome) {
    case UpdateCheckResult::Outcome::UpdateReady:
        // Shown whether or not the user asked. The result must carry an offer, which both ready
        // paths in runCheckAsync fill in.
        m_userDriver.showUpdateReady(*result.offer, m_config.currentVersion);
        break;
    case UpdateCheckResult::Outcome::UpToDate:
        if (toUser) {
            m_userDriver.showUpToDate(m_config.currentVersion);
        }
        break;
    case UpdateCheckResult::Outcome::Failed:
        // A background failure stays in the log, so a machine that is offline does not bring up an
        // error each day.
        if (toUser) {
            m_userDriver.showCheckFailed(result.message);
        }
        break;
    }
}

} // namespace lirva::host::update
