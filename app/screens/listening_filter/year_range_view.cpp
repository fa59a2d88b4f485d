/*
 * Edits a range of years with a slider and two text fields that share one value, shown_. Each edit
 * goes through yearRangeEdit(), which orders and limits the two years, and is then sent to the
 * bloc; the bloc's states come back through render() and yearRangeShown() to the widgets. A bound
 * at its limit, kYearMin or next year, counts as open: it is stored as no value and shown as an
 * empty field. YearRangeScreen puts a title above this view.
 */
#include "app/screens/listening_filter/year_range_view.h"

#include "app/components/input_base.h"
#include "app/components/lirva_icon.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/components/state_panels.h"
#include "app/components/year_range_slider.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/listening_filter/leading_label.h"
#include "app/screens/listening_filter/listening_filter_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/widget_palette.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

namespace lirva::app::screens::listening_filter {

namespace {

using playback::listening_filter::SetYearRangeEvent;
using playback::listening_filter::YearRangeBloc;
using playback::listening_filter::YearRangeState;
using playback::listening_filter::YearRangeViewModel;
using Style = ListeningFilterStyle;

// Rounds to the nearest year, halves away from zero, so 1999.5 reads 2000; a plain cast would give
// 1999.
QString yearText(double value) {
    return QString::number(static_cast<int>(std::lround(value)));
}

} // namespace

// The year is taken in UTC, so the limit doesn't depend on the local time zone. A time of 0 ms
// falls in 1970 and gives 1971.
int yearRangeNextYear(qint64 nowMs) {
    return QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).date().year() + 1;
}

// Turns the stored range into slider positions and field texts. No range, or a missing bound, puts
// that thumb at its limit and leaves its text empty, so the field shows its hint. nextYear must
// not be below kYearMin, as std::clamp needs ordered limits.
YearRangeShown yearRangeShown(const std::optional<YearRangeViewModel> &range, int nextYear) {
    const double bottom = Style::kYearMin;
    const double top = nextYear;
    YearRangeShown shown{bottom, top, {}, {}};
    if (!range) {
        return shown;
    }
    shown.end = range->end ? std::clamp(static_cast<double>(*range->end), bottom, top) : top;
    shown.start =
        range->start ? std::clamp(static_cast<double>(*range->start), bottom, top) : bottom;
    // A stored range in the wrong order collapses onto its end: 2010 to 1990 is shown as 1990 to
    // 1990.
    shown.start = std::min(shown.start, shown.end);
    if (range->start && *range->start != Style::kYearMin) {
        shown.startText = yearText(shown.start);
    }
    if (range->end && *range->end != nextYear) {
        shown.endText = yearText(shown.end);
    }
    return shown;
}

// Merges one or both new bounds into the shown range. When they cross, the start gives way: with
// 1950 to 1990 shown, a new start of 2010 gives 1990 to 1990, and a new end of 1940 gives 1940 to
// 1940.
YearRangeEdit yearRangeEdit(std::optional<double> start, std::optional<double> end,
                            const YearRangeShown &current, int nextYear) {
    double a = start.value_or(current.start);
    double b = end.value_or(current.end);
    const double bottom = Style::kYearMin;
    const double top = nextYear;
    a = std::max(a, bottom);
    if (b < a) {
        a = b;
    }
    // Lowering the end to the top limit can put it below the start, so the order is checked again.
    b = std::min(b, top);
    if (a > b) {
        a = b;
    }
    // The start may have followed an end below the bottom limit. An end of 1700 first pulls the
    // start to 1700; these two lines then lift both to 1800.
    a = std::max(a, bottom);
    b = std::max(b, a);
    YearRangeEdit edit;
    const int startYear = static_cast<int>(std::lround(a));
    const int endYear = static_cast<int>(std::lround(b));
    // A start at the limit is left unset, which stores an open bound instead of the number; the
    // end below is treated the same way.
    if (startYear != Style::kYearMin) {
        edit.range.start = startYear;
        edit.shown.startText = QString::number(startYear);
    }
    if (endYear != nextYear) {
        edit.range.end = endYear;
        edit.shown.endText = QString::number(endYear);
    }
    // The shown values keep their fractions while the stored years are rounded: a thumb at 1987.4
    // stays there and 1987 is stored.
    edit.shown.start = a;
    edit.shown.end = b;
    return edit;
}

// The upper limit is read from the scheduler's clock once, so the slider, the fields and every
// edit of this view agree on it even if the year turns while it is open.
YearRange::YearRange(ui::UiContext ui, std::shared_ptr<YearRangeBloc> bloc,
                     std::function<QString(std::exception_ptr)> errorText, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , bloc_(std::move(bloc))
    , errorText_(std::move(errorText))
    , nextYear_(yearRangeNextYear(ui.scheduler.nowMs())) {
    setObjectName(QStringLiteral("year_range"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(this);
    auto *column = ui::marginlessColumn(content_, Style::kFieldsGap);
    slider_ = new components::YearRangeSlider(
        ui_, Style::kYearMin, nextYear_, [this](double start, double end) { changed(start, end); },
        content_);
    // What a reader says when the keyboard comes to it: the section's title.
    slider_->setAccessibleName(l10n::CustomLocalization().year_range_title());
    slider_->setThumbNames(l10n::CustomLocalization().yearRangeFromField(),
                           l10n::CustomLocalization().yearRangeToField());
    column->addWidget(slider_);
    setupFields(column);
    outer->addWidget(content_);
    // changed() takes the missing bound from shown_, and a loading or error state doesn't set it,
    // so it starts as the full range before the first render.
    shown_ = yearRangeShown(std::nullopt, nextYear_);
    bloc_->listen(this, [this](const YearRangeState &state) { render(state); });
    render(bloc_->state());
}

void YearRange::setupFields(QBoxLayout *column) {
    fields_ = new QWidget(content_);
    fields_->setObjectName(QStringLiteral("year_range_fields"));
    fieldsLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, fields_);
    fieldsLayout_->setContentsMargins(0, 0, 0, 0);
    fieldsLayout_->setSpacing(Style::kFieldsGap);
    // Accepts only a complete four-character number. While "199" is being typed nothing is sent,
    // so a half-typed year can't move the range.
    const auto yearOf = [](const QString &text) -> std::optional<double> {
        if (text.size() != Style::kYearLength) {
            return std::nullopt;
        }
        bool ok = false;
        const int year = text.toInt(&ok);
        return ok ? std::optional<double>(year) : std::nullopt;
    };
    // Each field passes just its own bound and leaves the other to shown_. Clearing this one sends
    // kYearMin, which yearRangeEdit() turns into an open start.
    startField_ = new components::InputBase(
        ui_,
        {.onChanged =
             [this, yearOf](const QString &text) {
                 if (const auto year = yearOf(text)) {
                     changed(*year, std::nullopt);
                 }
             },
         .onSubmitted =
             [this, yearOf](const QString &text) {
                 if (const auto year = yearOf(text)) {
                     changed(*year, std::nullopt);
                 }
             },
         .onCleared = [this]() { changed(Style::kYearMin, std::nullopt); },
         .hint = QString::number(Style::kYearMin),
         .accessibleName = l10n::CustomLocalization().yearRangeFromField(),
         .fixedLength = Style::kYearLength,
         .fieldName = QStringLiteral("start_date_field")},
        fields_);
    // Mirrors the start field: clearing sends nextYear_, which becomes an open end.
    endField_ =
        new components::InputBase(ui_,
                                  {.onChanged =
                                       [this, yearOf](const QString &text) {
                                           if (const auto year = yearOf(text)) {
                                               changed(std::nullopt, *year);
                                           }
                                       },
                                   .onSubmitted =
                                       [this, yearOf](const QString &text) {
                                           if (const auto year = yearOf(text)) {
                                               changed(std::nullopt, *year);
                                           }
                                       },
                                   .onCleared = [this]() { changed(std::nullopt, nextYear_); },
                                   .hint = QStringLiteral("∞"),
                                   .accessibleName = l10n::CustomLocalization().yearRangeToField(),
                                   .fixedLength = Style::kYearLength,
                                   .fieldName = QStringLiteral("end_date_field")},
                                  fields_);
    arrow_ =
        new components::LirvaIcon(components::Glyph::arrowForward, Style::kArrowGlyph, {}, fields_);
    fieldsLayout_->addWidget(startField_, 1);
    fieldsLayout_->addWidget(arrow_, 0, Qt::AlignCenter);
    fieldsLayout_->addWidget(endField_, 1);
    column->addWidget(fields_);
    const auto tone = [this]() {
        const ui::theme::AppTheme &t = ui_.theme.theme();
        arrow_->setColor(ui::theme::faded(t.colors.onSurface, Style::kArrowOpacity));
    };
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, tone);
    tone();
}

void YearRange::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Checked on each resize, so the fields go back to a row when the view widens. The arrow
    // points sideways and is hidden while they are stacked.
    const bool stacked = width() < Style::kFieldsStackWidth;
    fieldsLayout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    arrow_->setVisible(!stacked);
}

void YearRange::changed(std::optional<double> start, std::optional<double> end) {
    const YearRangeEdit edit = yearRangeEdit(start, end, shown_, nextYear_);
    // Set before the bloc answers, so a second edit made in the meantime builds on this one and
    // not on the older range. The slider and fields aren't touched here; they follow in render().
    shown_ = edit.shown;
    bloc_->add(std::make_shared<SetYearRangeEvent>(edit.range));
}

void YearRange::showValues(const YearRangeShown &shown) {
    shown_ = shown;
    // A drag is ahead of the stored range: its thumb stays under the pointer.
    if (!slider_->isDragging()) {
        slider_->setValues(shown.start, shown.end);
    }
    startField_->setInitialText(shown.startText);
    endField_->setInitialText(shown.endText);
    // The object names carry the shown year, such as start_date_1990, and end at the underscore
    // when the bound is open. Code that looks the fields up by name has to allow for the change.
    startField_->setObjectName(QStringLiteral("start_date_") + shown.startText);
    endField_->setObjectName(QStringLiteral("end_date_") + shown.endText);
}

void YearRange::render(const YearRangeState &state) {
    // Removes the last loader or error panel first, so at most one is in the layout. It is deleted
    // later because the panel's retry button may have led here.
    if (status_ != nullptr) {
        status_->hide();
        status_->deleteLater();
        status_ = nullptr;
    }
    // The slider and fields are hidden, not rebuilt, while loading or after an error, so they and
    // their handlers last as long as the view.
    content_->setVisible(!state.isLoading() && !state.error());
    if (state.isLoading()) {
        status_ = new components::skeletons::CustomLoader(ui_.theme, Qt::transparent, this);
        status_->setMinimumHeight(Style::kSliderHeight * 2);
        layout()->addWidget(status_);
        return;
    }
    if (state.error()) {
        // The panel's callback can't keep the view alive, so it checks a guarded pointer before
        // asking for a new load.
        QPointer<YearRange> self(this);
        status_ = components::errorStatePanel(
            ui_, errorText_ ? errorText_(state.error()) : QString(),
            [self]() {
                if (self) {
                    self->bloc_->emplace<playback::listening_filter::LoadYearRangeEvent>();
                }
            },
            this);
        layout()->addWidget(status_);
        return;
    }
    // Reached only when the state is neither loading nor an error; a state without a range shows
    // the full span.
    showValues(yearRangeShown(state.data(), nextYear_));
}

YearRangeScreen::YearRangeScreen(ui::UiContext ui, std::shared_ptr<YearRangeBloc> bloc,
                                 std::function<QString(std::exception_ptr)> errorText,
                                 QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("year_range_screen"));
    const l10n::CustomLocalization texts;
    auto *column = ui::marginlessColumn(this, Style::kFieldsGap);
    auto *title = new LeadingLabel(texts.year_range_title(), this);
    title->setObjectName(QStringLiteral("year_range_title"));
    // Binds to the theme object itself, not to the by-value ui parameter, which is gone by the
    // time the signal fires. The connection ends with this screen, which also owns the title.
    const auto tone = [title, &theme = ui.theme]() {
        const ui::theme::AppTheme &t = theme.theme();
        title->setFont(t.font(t.text.bodyLarge));
        ui::setTextColor(*title, t.colors.onSurface);
    };
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, tone);
    tone();
    column->addWidget(title);
    // The title is outside this view, so it stays visible while the range loads or shows an error.
    view_ = new YearRange(ui, std::move(bloc), std::move(errorText), this);
    column->addWidget(view_);
    column->addStretch(1);
}

} // namespace lirva::app::screens::listening_filter
