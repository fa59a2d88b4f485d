#pragma once

#include "app/playback/listening_filter/listening_filter_blocs.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;

namespace lirva::app::components {
class InputBase;
class LirvaIcon;
class YearRangeSlider;
} // namespace lirva::app::components

namespace lirva::app::screens::listening_filter {

// What the year view shows for a stored range: the thumbs' values and the
// texts of the two fields (empty for an open end). A range of one year Y
// shows both thumbs at Y, so that editing one end keeps the other at Y.
struct YearRangeShown {
    double start = 0;
    double end = 0;
    QString startText;
    QString endText;
    bool operator==(const YearRangeShown &) const = default;
};

[[nodiscard]] YearRangeShown
yearRangeShown(const std::optional<playback::listening_filter::YearRangeViewModel> &range,
               int nextYear);

// A change made on the slider or in a field, made valid: years below 1800
// become 1800, beyond next year next year, a start after the end moves to
// the end; 1800 and next year are sent as open ends.
struct YearRangeEdit {
    YearRangeShown shown;
    playback::listening_filter::YearRangeViewModel range;
};

[[nodiscard]] YearRangeEdit yearRangeEdit(std::optional<double> start, std::optional<double> end,
                                          const YearRangeShown &current, int nextYear);

// The first year of the slider and next year in UTC, the slider's last.
[[nodiscard]] int yearRangeNextYear(qint64 nowMs);

// The release-year filter: the slider from 1800 to next year and the two
// year fields, following the year bloc's range.
class YearRange final : public QWidget {
    Q_OBJECT

public:
    YearRange(ui::UiContext ui, std::shared_ptr<playback::listening_filter::YearRangeBloc> bloc,
              std::function<QString(std::exception_ptr)> errorText = {}, QWidget *parent = nullptr);

    [[nodiscard]] int nextYear() const { return nextYear_; }
    [[nodiscard]] const YearRangeShown &shown() const { return shown_; }
    [[nodiscard]] components::YearRangeSlider *slider() const { return slider_; }
    [[nodiscard]] components::InputBase *startField() const { return startField_; }
    [[nodiscard]] components::InputBase *endField() const { return endField_; }
    // A change from the slider or a field (either end may be absent).
    void changed(std::optional<double> start, std::optional<double> end);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render(const playback::listening_filter::YearRangeState &state);
    void showValues(const YearRangeShown &shown);
    void setupFields(QBoxLayout *column);

    ui::UiContext ui_;
    std::shared_ptr<playback::listening_filter::YearRangeBloc> bloc_;
    std::function<QString(std::exception_ptr)> errorText_;
    int nextYear_;
    YearRangeShown shown_;
    QWidget *content_ = nullptr;
    QWidget *status_ = nullptr;
    components::YearRangeSlider *slider_ = nullptr;
    QWidget *fields_ = nullptr;
    QBoxLayout *fieldsLayout_ = nullptr;
    components::InputBase *startField_ = nullptr;
    components::InputBase *endField_ = nullptr;
    components::LirvaIcon *arrow_ = nullptr;
};

// The title "Release years" above the year view.
class YearRangeScreen final : public QWidget {
    Q_OBJECT

public:
    YearRangeScreen(ui::UiContext ui,
                    std::shared_ptr<playback::listening_filter::YearRangeBloc> bloc,
                    std::function<QString(std::exception_ptr)> errorText = {},
                    QWidget *parent = nullptr);

    [[nodiscard]] YearRange *view() const { return view_; }

private:
    YearRange *view_ = nullptr;
};

} // namespace lirva::app::screens::listening_filter
