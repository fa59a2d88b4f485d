/*
 * Keeps typed preferences as text in one cache database and first moves in the entries of old INI
 * files. Typed reads go through rawAsync and writes through writeAsync; both await migrateAsync,
 * so no value is read or written before the move has been tried. The writes that are not awaited
 * wrap the awaitable ones in start, which logs their failures. The migration state and the set of
 * reported keys have no lock, so one store must be used from one thread.
 */
#include "app/base/config/preference_store.h"

#include "cache/cache_value_codec.h"
#include "cache/drift_manager.h"
#include "utils/bounded_json.h"
#include "utils/logger.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>

#include <utility>

namespace lirva::app::base::config {

namespace {

using cache::CacheValueCodec;
using Json = PreferenceStore::Json;

// Runs a write nobody awaits; its failure is logged, not thrown into the
// uncaught-error guard (which would replace the splash with an error screen
// for a preference that merely was not saved).
QCoro::Task<void> loggedWrite(QCoro::Task<void> write, utils::Logger *logger, QString tag,
                              QString key) {
    try {
        co_await std::move(write);
    } catch (...) {
        logger->e(QStringLiteral("Preference not written: ") + key, std::current_exception(), tag);
    }
}

// Broken JSON gives an empty result, which differs from a JSON null, a parsed value. Exceptions of
// other types pass through.
std::optional<Json> parseJson(const QString &text) {
    try {
        return utils::BoundedJson::parse(text);
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}

} // namespace

// Nothing is moved yet: the legacy files wait for the first read or write. The logger is held by
// reference and must outlive the store.
PreferenceStore::PreferenceStore(std::shared_ptr<cache::DriftManager> manager,
                                 utils::Logger &logger, QString tag,
                                 std::vector<LegacyIniFile> legacy)
    : manager_(std::move(manager))
    , logger_(logger)
    , tag_(std::move(tag))
    , legacy_(std::move(legacy)) {}

// Defined here because the header only forward-declares SharedCompletion, and deleting it through
// the unique_ptr needs the full type.
PreferenceStore::~PreferenceStore() = default;

// Turns a JSON text into the form the typed reads expect. For example, "abc" in quotes becomes abc
// without them, 42 stays 42, an array is encoded as JSON again, and null or broken JSON gives no
// value.
std::optional<QString> PreferenceStore::legacyValueText(const QString &value,
                                                        LegacyIniFile::Form form) {
    if (form == LegacyIniFile::Form::plainText) {
        return value;
    }
    const std::optional<Json> json = parseJson(value);
    if (!json || json->is_null()) {
        return std::nullopt;
    }
    if (json->is_string()) {
        return QString::fromStdString(json->get<std::string>());
    }
    if (json->is_boolean()) {
        return CacheValueCodec::encodeBool(json->get<bool>());
    }
    // Must come before is_number, which is true for integers as well: 5 would otherwise be stored
    // with a fractional part and no longer as an integer.
    if (json->is_number_integer()) {
        return CacheValueCodec::encodeInt(json->get<std::int64_t>());
    }
    if (json->is_number()) {
        return CacheValueCodec::encodeDouble(json->get<double>());
    }
    return CacheValueCodec::encode(*json);
}

QCoro::Task<void> PreferenceStore::migrateAsync() {
    if (legacy_.empty()) {
        co_return;
    }
    if (migrated_) {
        const utils::SharedCompletion<bool> done = *migrated_;
        co_await done.waitAsync();
        co_return;
    }
    // Set before the first co_await, so a call that arrives while files are moving finds it and
    // waits instead of starting a second move. It stays set, so this object tries the move only
    // once.
    migrated_ = std::make_unique<utils::SharedCompletion<bool>>();
    utils::SharedCompletion<bool> done = *migrated_;
    for (const LegacyIniFile &file : legacy_) {
        try {
            co_await migrateFileAsync(file);
        } catch (...) {
            // Caught per file, so the next file still gets its turn and the completion below is
            // reached; without it the waiting calls would never go on.
            logger_.e(QStringLiteral("Legacy preferences not moved; kept for the next start: ") +
                          file.path,
                      std::current_exception(), tag_);
        }
    }
    done.complete(true);
}

// The order makes an interruption harmless: the entries are committed first and the file is
// renamed after. If the program stops in between, the next start repeats the move and finds the
// keys already there.
QCoro::Task<void> PreferenceStore::migrateFileAsync(LegacyIniFile file) {
    if (!QFile::exists(file.path)) {
        co_return;
    }
    std::vector<std::pair<QString, QString>> entries;
    {
        // The inner block ends the QSettings object before the file is renamed.
        const QSettings ini(file.path, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError) {
            logger_.w(QStringLiteral("Legacy preferences unreadable; kept: ") + file.path, tag_);
            co_return;
        }
        for (const QString &key : ini.allKeys()) {
            if (const std::optional<QString> text =
                    legacyValueText(ini.value(key).toString(), file.form)) {
                entries.emplace_back(key, *text);
            } else {
                logger_.w(QStringLiteral("Legacy preference without a value skipped: ") + key,
                          tag_);
            }
        }
    }
    // One transaction: either every entry moves or none does. A key the
    // database holds already was written by this version and wins.
    auto job = [entries = std::move(entries)](cache::CacheTransaction &t) {
        // Counts only the entries written: with a and b in the file and a already in the database,
        // b is written and the result is 1.
        int count = 0;
        for (const auto &[key, text] : entries) {
            if (!t.getString(key, false)) {
                t.putString(key, text, std::nullopt);
                ++count;
            }
        }
        return count;
    };
    const int moved = co_await manager_->transactAsync(std::move(job));
    const QString done = file.path + QStringLiteral(".migrated");
    // QFile::rename does not overwrite, so a leftover from an earlier move has to go first.
    QFile::remove(done);
    if (!QFile::rename(file.path, done)) {
        logger_.w(QStringLiteral("Legacy preferences moved but not renamed: ") + file.path, tag_);
    }
    logger_.i(QStringLiteral("Legacy preferences moved: ") + QString::number(moved), tag_);
}

QCoro::Task<std::optional<QString>> PreferenceStore::rawAsync(QString key) {
    co_await migrateAsync();
    const std::optional<QString> text = co_await manager_->getStringItemAsync(key, false);
    // The text form of an absent value.
    if (text && *text == QLatin1String("null")) {
        // This holds for every kind, so a stored text of exactly null reads as unset in textAsync
        // too.
        co_return std::nullopt;
    }
    co_return text;
}

// One warning per key until writeAsync clears the mark: reading abc as an integer twice logs once,
// and a later write makes the key reportable again.
void PreferenceStore::reportUnreadable(const QString &key, const QString &kind) {
    if (reported_.contains(key)) {
        return;
    }
    reported_.insert(key);
    logger_.w(QStringLiteral("Preference ") + key + QStringLiteral(" is no ") + kind +
                  QStringLiteral("; read as unset"),
              tag_);
}

// Unlike the number and JSON reads, this one reports nothing; what the codec makes of the text is
// the result.
QCoro::Task<std::optional<bool>> PreferenceStore::boolAsync(QString key) {
    const std::optional<QString> text = co_await rawAsync(key);
    co_return text ? std::optional<bool>(CacheValueCodec::decodeBool(*text)) : std::nullopt;
}

QCoro::Task<std::optional<qint64>> PreferenceStore::intAsync(QString key) {
    const std::optional<QString> text = co_await rawAsync(key);
    if (!text) {
        co_return std::nullopt;
    }
    const std::optional<std::int64_t> value = CacheValueCodec::decodeInt(*text);
    if (!value) {
        reportUnreadable(key, QStringLiteral("integer"));
    }
    co_return value;
}

QCoro::Task<std::optional<double>> PreferenceStore::doubleAsync(QString key) {
    const std::optional<QString> text = co_await rawAsync(key);
    if (!text) {
        co_return std::nullopt;
    }
    const std::optional<double> value = CacheValueCodec::decodeDouble(*text);
    if (!value) {
        reportUnreadable(key, QStringLiteral("number"));
    }
    co_return value;
}

QCoro::Task<std::optional<QString>> PreferenceStore::textAsync(QString key) {
    co_return co_await rawAsync(key);
}

QCoro::Task<std::optional<Json>> PreferenceStore::listAsync(QString key) {
    const std::optional<QString> text = co_await rawAsync(key);
    if (!text) {
        co_return std::nullopt;
    }
    std::optional<Json> value = parseJson(*text);
    // Valid JSON of the wrong kind counts as unreadable too: an object stored under the key is
    // reported and read as unset.
    if (!value || !value->is_array()) {
        reportUnreadable(key, QStringLiteral("list"));
        co_return std::nullopt;
    }
    co_return value;
}

QCoro::Task<std::optional<Json>> PreferenceStore::objectAsync(QString key) {
    const std::optional<QString> text = co_await rawAsync(key);
    if (!text) {
        co_return std::nullopt;
    }
    std::optional<Json> value = parseJson(*text);
    if (!value || !value->is_object()) {
        reportUnreadable(key, QStringLiteral("object"));
        co_return std::nullopt;
    }
    co_return value;
}

QCoro::Task<void> PreferenceStore::writeAsync(QString key, std::optional<QString> text) {
    // Needed above all for deletions: if a key were deleted before the move, the move would find
    // it missing and bring the old INI value back.
    co_await migrateAsync();
    // A new value is readable again, and worth a report if it breaks.
    reported_.remove(key);
    if (!text) {
        co_await manager_->deleteItemAsync(key);
        co_return;
    }
    co_await manager_->putStringItemAsync(key, text);
}

// Like the other typed writes, no coroutine itself: it encodes the value at once and hands back
// the task of writeAsync.
QCoro::Task<void> PreferenceStore::putBoolAsync(QString key, std::optional<bool> value) {
    return writeAsync(std::move(key),
                      value ? std::optional<QString>(CacheValueCodec::encodeBool(*value))
                            : std::nullopt);
}

QCoro::Task<void> PreferenceStore::putIntAsync(QString key, std::optional<qint64> value) {
    return writeAsync(std::move(key),
                      value ? std::optional<QString>(CacheValueCodec::encodeInt(*value))
                            : std::nullopt);
}

QCoro::Task<void> PreferenceStore::putDoubleAsync(QString key, std::optional<double> value) {
    return writeAsync(std::move(key),
                      value ? std::optional<QString>(CacheValueCodec::encodeDouble(*value))
                            : std::nullopt);
}

QCoro::Task<void> PreferenceStore::putTextAsync(QString key, std::optional<QString> value) {
    return writeAsync(std::move(key), std::move(value));
}

QCoro::Task<void> PreferenceStore::putJsonAsync(QString key, Json value) {
    // Only a null at the top level deletes the key; an array that contains null is stored as it
    // is.
    if (value.is_null()) {
        return writeAsync(std::move(key), std::nullopt);
    }
    // Encoded here: a value that cannot be encoded fails this call and
    // leaves the stored one as it was.
    return writeAsync(std::move(key), CacheValueCodec::encode(value));
}

// The write goes on after the caller has returned and still uses this store and its logger, so
// both must live until it ends. The tag and the key are copied into the task.
void PreferenceStore::start(QCoro::Task<void> write, const QString &key) {
    utils::spawn(loggedWrite(std::move(write), &logger_, tag_, key));
}

void PreferenceStore::putBool(const QString &key, std::optional<bool> value) {
    start(putBoolAsync(key, value), key);
}

void PreferenceStore::putInt(const QString &key, std::optional<qint64> value) {
    start(putIntAsync(key, value), key);
}

void PreferenceStore::putDouble(const QString &key, std::optional<double> value) {
    start(putDoubleAsync(key, value), key);
}

void PreferenceStore::putText(const QString &key, std::optional<QString> value) {
    start(putTextAsync(key, std::move(value)), key);
}

void PreferenceStore::putJson(const QString &key, Json value) {
    // Calling putJsonAsync directly would encode before there is a task, and a failure would be
    // thrown at the caller. The coroutine in between carries it into the logged write.
    start(encodeAndPutJsonAsync(key, std::move(value)), key);
}

QCoro::Task<void> PreferenceStore::encodeAndPutJsonAsync(QString key, Json value) {
    // Inside the started write, so an encoding failure is logged like any
    // other failed write.
    co_await putJsonAsync(std::move(key), std::move(value));
}

} // namespace lirva::app::base::config
