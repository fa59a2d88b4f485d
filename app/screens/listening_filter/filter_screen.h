#pragma once

#include "app/playback/listening_filter/listening_filter_blocs.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;

namespace lirva::app::components {
class SettingsSwitchRow;
}

namespace lirva::app::screens::listening_filter {

class GenresScreen;
class YearRangeScreen;

// What the filter screen reads and changes, from the service container. An
// empty function reads as off (or none) and changes nothing.
struct FilterScreenDeps {
    std::function<bool()> onlyNew;
    // Keeps the choice and stores it ("onlyNew").
    std::function<void(bool)> setOnlyNew;
    // How many songs the user has listened to (distinct ISRC keys).
    std::function<int()> knownCount;
    // Fetches the listened songs again into the known set.
    std::function<QCoro::Task<void>()> loadRecentSongs;
    std::function<bool()> skipExplicit;
    std::function<void(bool)> setSkipExplicit;
    std::function<bool()> skipCyrillic;
    std::function<void(bool)> setSkipCyrillic;
    std::function<void()> haptic;
    // The sentence the error panel shows for a failure.
    std::function<QString(std::exception_ptr)> errorText;
    std::shared_ptr<playback::listening_filter::GenresBloc> genres;
    std::shared_ptr<playback::listening_filter::YearRangeBloc> years;
};

// The listening filters: only new songs, no explicit songs, no Cyrillic
// titles, the release years and the genres. Embedded in the settings page
// it is the column alone; on a page of its own it scrolls.
class FilterScreen final : public QWidget {
    Q_OBJECT

public:
    FilterScreen(ui::UiContext ui, FilterScreenDeps deps, bool embedded, QWidget *parent = nullptr);

    [[nodiscard]] components::SettingsSwitchRow *onlyNewRow() const { return onlyNew_; }
    [[nodiscard]] components::SettingsSwitchRow *explicitRow() const { return explicit_; }
    [[nodiscard]] components::SettingsSwitchRow *cyrillicRow() const { return cyrillic_; }
    [[nodiscard]] GenresScreen *genresScreen() const { return genres_; }
    [[nodiscard]] YearRangeScreen *yearsScreen() const { return years_; }
    [[nodiscard]] QScrollArea *scroll() const { return scroll_; }
    // The count line under the only-new row (hidden while the count is 0).
    [[nodiscard]] QLabel *countLabel() const { return count_; }

    // Reads the switches and the count again.
    void refresh();

private:
    QWidget *setupContent();
    QWidget *setupOnlyNew();
    QWidget *setupExplicit();
    QWidget *setupCyrillic();
    void onlyNewChanged(bool value);
    void applyTheme();

    ui::UiContext ui_;
    FilterScreenDeps deps_;
    QScrollArea *scroll_ = nullptr;
    components::SettingsSwitchRow *onlyNew_ = nullptr;
    components::SettingsSwitchRow *explicit_ = nullptr;
    components::SettingsSwitchRow *cyrillic_ = nullptr;
    QLabel *count_ = nullptr;
    QLabel *cyrillicNotes_ = nullptr;
    GenresScreen *genres_ = nullptr;
    YearRangeScreen *years_ = nullptr;
};

// The filter screen as a page of its own: a bar with the centred title
// "Filter" and a back button, the screen below it scrolling.
class FilterPage final : public QWidget {
    Q_OBJECT

public:
    FilterPage(ui::UiContext ui, FilterScreenDeps deps, std::function<void()> onBack,
               QWidget *parent = nullptr);

    [[nodiscard]] FilterScreen *screen() const { return screen_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
    FilterScreen *screen_ = nullptr;
    QLabel *title_ = nullptr;
};

} // namespace lirva::app::screens::listening_filter
