// The input is text, one item a line. The first line is the primary genre
// (an empty line sets none); a line with a tab is a row already in the file
// (key, tab, stored text); any other line is a genre name the app meets, and
// every second one of those is switched off. The store starts over a real
// SQLite file holding those rows, takes the primary and the names, and starts
// again over the same file. Whatever the file held, the start never fails,
// and the second start reads back exactly what the first one held: the
// primary genre (never replaced by a genre row) and every genre with its
// switch.
#include "app/playback/listening_filter/genres_store.h"
#include "cache/feature_databases.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/logger.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <cstdlib>
#include <exception>
#include <memory>

namespace genres_rows_fuzz {

using namespace lirva::app::playback::listening_filter;
using lirva::cache::GenresDriftManager;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class QuietLogger final : public lirva::utils::Logger {
public:
    [[nodiscard]] QString name() const override { return QStringLiteral("flowGenres"); }
    void log(const lirva::utils::LogRecord &) override {}
    void setLogLevel(lirva::utils::LogLevel) override {}
};

struct Input {
    std::optional<QString> primary;
    QList<QPair<QString, QString>> rows;
    QStringList names;
};

Input readInput(const QString &text) {
    Input input;
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.first().isEmpty()) {
        input.primary = lines.first();
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype tab = lines[i].indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            input.rows.append({lines[i].left(tab), lines[i].mid(tab + 1)});
        } else {
            input.names << lines[i];
        }
    }
    return input;
}

// One start of the app over the file in `folder`.
class Start {
public:
    Start(const QString &folder, lirva::utils::VirtualScheduler &scheduler)
        : db(std::make_unique<GenresDriftManager>(folder, scheduler))
        , repository(std::make_unique<GenresRepository>(*db, logger))
        , store(std::make_unique<GenresStore>(*repository)) {}
    ~Start() {
        store.reset();
        repository.reset();
        // The writes the store started without waiting end before the file
        // closes.
        (void)QCoro::waitFor(db->containsKeyAsync(QStringLiteral("settle")));
        QCoro::waitFor(db->close());
    }
    Start(const Start &) = delete;
    Start &operator=(const Start &) = delete;

    QuietLogger logger;
    std::unique_ptr<GenresDriftManager> db;
    std::unique_ptr<GenresRepository> repository;
    std::unique_ptr<GenresStore> store;
};

void run(const std::uint8_t *data, std::size_t size) {
    lirva::fuzz::ensureCoreApplication();
    // A write that fails loses what the user set.
    lirva::utils::setUncaughtErrorHandler(
        [](std::exception_ptr, const QString &) { std::abort(); });
    const Input input = readInput(lirva::fuzz::toText(data, size));
    QTemporaryDir folder;
    require(folder.isValid());
    lirva::utils::VirtualScheduler scheduler;

    std::optional<QString> primary;
    std::vector<GenresModel> held;
    {
        Start first(folder.path(), scheduler);
        for (const auto &[key, value] : input.rows) {
            QCoro::waitFor(first.db->putStringItemAsync(key, value));
        }
        try {
            QCoro::waitFor(first.store->init());
        } catch (const std::exception &) {
            std::abort();
        }
        GenresStore &store = *first.store;
        QCoro::waitFor(store.music(input.primary));
        QCoro::waitFor(store.add(input.names));
        for (qsizetype i = 1; i < input.names.size(); i += 2) {
            QCoro::waitFor(store.disable(input.names[i]));
        }
        primary = store.primary();
        held = store.all();
    }

    Start second(folder.path(), scheduler);
    QCoro::waitFor(second.store->init());
    const GenresStore &store = *second.store;
    require(store.primary() == primary);
    require(store.all().size() == held.size());
    for (const GenresModel &model : held) {
        const GenresModel *read = store.find(model.name);
        require(read != nullptr && *read == model);
        require(!store.isPrimaryGenre(model.name));
        require(store.disabled().contains(model.name) == !model.enabled);
    }
}

} // namespace genres_rows_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    genres_rows_fuzz::run(data, size);
    return 0;
}
