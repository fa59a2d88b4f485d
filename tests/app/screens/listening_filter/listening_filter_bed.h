#pragma once

// The listening filter views over real stores in a temporary folder, the
// virtual clock and a window in the theme's background.
#include "app/playback/listening_filter/genres_store.h"
#include "app/playback/listening_filter/listening_filter_blocs.h"
#include "app/playback/listening_filter/year_range_store.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/ui_context.h"
#include "cache/feature_databases.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

namespace lirva::app::screens::listening_filter::test {

using namespace playback::listening_filter;

class FilterWindow final : public QWidget {
public:
    explicit FilterWindow(const ui::theme::CustomTheme &theme) : theme_(theme) {
        setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        apply();
        connect(&theme_, &ui::theme::CustomTheme::themeChanged, this, [this]() { apply(); });
    }
    void apply() {
        setPalette(theme_.theme().palette());
        setFont(theme_.theme().font(theme_.theme().text.bodyMedium));
    }

private:
    const ui::theme::CustomTheme &theme_;
};

class FilterBed {
public:
    // The virtual wall clock stands in mid-2026: next year is 2027.
    static constexpr qint64 kNowMs = 1'782'000'000'000;

    explicit FilterBed(const QString &folder) : folder_(folder) {
        scheduler.setWallMs(kNowMs);
        open();
    }
    ~FilterBed() { close(); }

    void open() {
        genresDb = std::make_unique<cache::GenresDriftManager>(folder_, scheduler);
        settingsDb = std::make_unique<cache::SettingsDriftManager>(folder_, scheduler);
        genresRepository = std::make_unique<GenresRepository>(*genresDb, logger);
        yearsRepository = std::make_unique<YearRangeRepository>(*settingsDb, logger);
        genres = std::make_unique<GenresStore>(*genresRepository);
        years = std::make_unique<YearRangeStore>(*yearsRepository);
        lirva::test::runTask(genres->init());
        lirva::test::runTask(years->init());
        GenresBlocDeps deps;
        deps.store = genres.get();
        deps.storefront = []() { return QStringLiteral("us"); };
        deps.topGenres = [this](QString) -> QCoro::Task<std::vector<TopGenre>> {
            std::vector<TopGenre> copy = topGenres;
            co_return copy;
        };
        genresBloc = std::make_shared<GenresBloc>(std::move(deps));
        yearBloc = std::make_shared<YearRangeBloc>(*years, scheduler);
    }
    // As the next start of the app: the views' blocs and stores are made
    // again over the same files.
    void restart() {
        close();
        open();
    }
    void close() {
        genresBloc.reset();
        yearBloc.reset();
        if (genresDb) {
            lirva::test::runTask(genresDb->containsKeyAsync(QStringLiteral("settle")));
            lirva::test::runTask(settingsDb->containsKeyAsync(QStringLiteral("settle")));
        }
        genres.reset();
        years.reset();
        genresRepository.reset();
        yearsRepository.reset();
        if (genresDb) {
            lirva::test::runTask(genresDb->close());
            lirva::test::runTask(settingsDb->close());
        }
        genresDb.reset();
        settingsDb.reset();
    }
    // Runs the virtual clock on and lets the handlers and writes end.
    void settle(qint64 ms = 100) {
        for (qint64 step = 0; step < ms; ++step) {
            scheduler.advance(1);
            QCoreApplication::processEvents();
        }
        // Writes run one after another on the database's worker: the next
        // is queued only once the one before has landed, so wait for the
        // bloc's whole queue, not for one round trip to the database.
        lirva::test::pumpUntil([this]() { return !yearBloc->isBusy(); }, scheduler);
        lirva::test::runTask(settingsDb->containsKeyAsync(QStringLiteral("settle")));
        lirva::test::pumpUntil([this]() { return !yearBloc->state().isLoading(); }, scheduler);
        QCoreApplication::processEvents();
    }

    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme;
    ui::UiContext ui{theme, scheduler};
    lirva::test::RecordingLogger logger;
    std::unique_ptr<cache::GenresDriftManager> genresDb;
    std::unique_ptr<cache::SettingsDriftManager> settingsDb;
    std::unique_ptr<GenresRepository> genresRepository;
    std::unique_ptr<YearRangeRepository> yearsRepository;
    std::unique_ptr<GenresStore> genres;
    std::unique_ptr<YearRangeStore> years;
    std::shared_ptr<GenresBloc> genresBloc;
    std::shared_ptr<YearRangeBloc> yearBloc;
    std::vector<TopGenre> topGenres;

private:
    QString folder_;
};

} // namespace lirva::app::screens::listening_filter::test
