#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::cache {
class DriftManager;
}

namespace lirva::utils {
class Logger;
template <typename T>
class SharedCompletion;
} // namespace lirva::utils

namespace lirva::app::base::config {

// An INI file of an earlier version whose entries move into a store once.
struct LegacyIniFile {
    enum class Form {
        // Each value is the text itself (the base preferences).
        plainText,
        // Each value is a JSON text (the services' preferences).
        jsonText,
    };
    QString path;
    Form form = Form::plainText;
};

// The one typed preference store of the app, over one cache database whose
// entries never expire. Every value is kept as text:
//   flag     "true" / "false"; read true for "true" in any letter case;
//   integer  decimal text; read from the trimmed text;
//   number   the shortest decimal text, with a fractional part;
//   text     the text itself;
//   list, object  JSON text.
// A value that cannot be read as the kind asked for reads as unset and is
// logged once per key, so a damaged or hand-edited entry never reaches a
// screen as an error. Writing an absent value deletes the key.
//
// Entries of the legacy INI files move in before the first read or write:
// keys the database already holds keep their value, and a file that moved
// is renamed to "<file>.migrated" so the move happens once.
class PreferenceStore {
public:
    using Json = nlohmann::ordered_json;

    PreferenceStore(std::shared_ptr<cache::DriftManager> manager, utils::Logger &logger,
                    QString tag, std::vector<LegacyIniFile> legacy = {});
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore &) = delete;
    PreferenceStore &operator=(const PreferenceStore &) = delete;

    [[nodiscard]] cache::DriftManager &manager() { return *manager_; }
    [[nodiscard]] const std::shared_ptr<cache::DriftManager> &sharedManager() const {
        return manager_;
    }

    QCoro::Task<std::optional<bool>> boolAsync(QString key);
    QCoro::Task<std::optional<qint64>> intAsync(QString key);
    QCoro::Task<std::optional<double>> doubleAsync(QString key);
    QCoro::Task<std::optional<QString>> textAsync(QString key);
    // A JSON array, else unset.
    QCoro::Task<std::optional<Json>> listAsync(QString key);
    // A JSON object, else unset.
    QCoro::Task<std::optional<Json>> objectAsync(QString key);

    QCoro::Task<void> putBoolAsync(QString key, std::optional<bool> value);
    QCoro::Task<void> putIntAsync(QString key, std::optional<qint64> value);
    QCoro::Task<void> putDoubleAsync(QString key, std::optional<double> value);
    QCoro::Task<void> putTextAsync(QString key, std::optional<QString> value);
    // A null value deletes the key.
    QCoro::Task<void> putJsonAsync(QString key, Json value);

    // The same writes, started and not awaited: the caller goes on at once,
    // and a failure is written to the error log instead of being lost.
    void putBool(const QString &key, std::optional<bool> value);
    void putInt(const QString &key, std::optional<qint64> value);
    void putDouble(const QString &key, std::optional<double> value);
    void putText(const QString &key, std::optional<QString> value);
    void putJson(const QString &key, Json value);

    // Moves the legacy files in (once; later calls wait for the first).
    // Never fails: a file that cannot be moved stays for the next start.
    QCoro::Task<void> migrateAsync();

    // The stored form of a legacy INI value; absent when it has none.
    [[nodiscard]] static std::optional<QString> legacyValueText(const QString &value,
                                                                LegacyIniFile::Form form);

private:
    QCoro::Task<std::optional<QString>> rawAsync(QString key);
    QCoro::Task<void> writeAsync(QString key, std::optional<QString> text);
    void start(QCoro::Task<void> write, const QString &key);
    QCoro::Task<void> encodeAndPutJsonAsync(QString key, Json value);
    void reportUnreadable(const QString &key, const QString &kind);
    QCoro::Task<void> migrateFileAsync(LegacyIniFile file);

    std::shared_ptr<cache::DriftManager> manager_;
    utils::Logger &logger_;
    QString tag_;
    std::vector<LegacyIniFile> legacy_;
    std::unique_ptr<utils::SharedCompletion<bool>> migrated_;
    QSet<QString> reported_;
};

} // namespace lirva::app::base::config
