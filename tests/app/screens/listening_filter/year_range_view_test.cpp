/*
 * Checks the release year filter in two layers: the functions that turn a stored range into what
 * is shown and an edit into what is stored, through tables of cases, and then the YearRange view
 * over a FilterBed's store. In the view tests a change from the slider or a field goes through the
 * YearRangeBloc to the YearRangeStore, and settle() must run before the store is read. An end at
 * or beyond its limit, 1800 or next year, is stored as open, that is without a value. The bed's
 * fixed clock makes next year 2027.
 */
#include "app/components/input_base.h"
#include "app/components/year_range_slider.h"
#include "app/screens/listening_filter/year_range_view.h"
#include "tests/app/screens/listening_filter/listening_filter_bed.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace lirva::app::screens::listening_filter::test {
namespace {

// A stored value of nullopt means nothing was saved, which differs from a saved range with both
// ends open, though both are shown alike. The label becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct ShownCase {
    const char *label;
    std::optional<YearRangeViewModel> stored;
    YearRangeShown expected;
};

class YearRangeShownTable : public ::testing::TestWithParam<ShownCase> {};

TEST_P(YearRangeShownTable, AStoredRangeIsShownOnTheSliderAndInTheFields) {
    EXPECT_EQ(yearRangeShown(GetParam().stored, 2027), GetParam().expected);
}

// The expected values are the two thumb positions followed by the two field texts. An open end
// puts its thumb at the limit and leaves its field empty, while a stored year out of range is
// clamped and written out: 2300 gives the thumb 2027 and the text "2027", and 1700 gives 1800 and
// "1800".
INSTANTIATE_TEST_SUITE_P(
    Table, YearRangeShownTable,
    ::testing::Values(ShownCase{"nothingStored", std::nullopt, {1800, 2027, {}, {}}},
                      ShownCase{"openEnds", YearRangeViewModel{}, {1800, 2027, {}, {}}},
                      ShownCase{"bothEnds",
                                YearRangeViewModel{1990, 2000},
                                {1990, 2000, QStringLiteral("1990"), QStringLiteral("2000")}},
                      // One year: both thumbs on it, not a year to each side.
                      ShownCase{"oneYear",
                                YearRangeViewModel{1995, 1995},
                                {1995, 1995, QStringLiteral("1995"), QStringLiteral("1995")}},
                      ShownCase{"endBeyondNextYear",
                                YearRangeViewModel{std::nullopt, 2300},
                                {1800, 2027, {}, QStringLiteral("2027")}},
                      ShownCase{"startBelowTheSlider",
                                YearRangeViewModel{1700, 1900},
                                {1800, 1900, QStringLiteral("1800"), QStringLiteral("1900")}}),
    [](const auto &info) { return std::string(info.param.label); });

// A start or end of nullopt means that this end wasn't touched, so its year is taken from current.
struct EditCase {
    const char *label;
    std::optional<double> start;
    std::optional<double> end;
    YearRangeShown current;
    YearRangeViewModel sent;
};

class YearRangeEditTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(YearRangeEditTable, AChangeIsMadeValidBeforeItIsSent) {
    const EditCase &c = GetParam();
    EXPECT_EQ(yearRangeEdit(c.start, c.end, c.current, 2027).range, c.sent);
}

// The state with both ends open, where an untouched end has to stay open and not turn into 1800 or
// 2027.
const YearRangeShown kFull{1800, 2027, {}, {}};
const YearRangeShown kOneYear{1995, 1995, QStringLiteral("1995"), QStringLiteral("1995")};

// An edited year is rounded, opened at a limit and kept in order with the other end. So 1990.4 and
// 2000.6 become 1990 and 2001, an end of 2027 is sent as no value, and a start of 2010 against a
// current end of 2000 is pulled back to 2000.
INSTANTIATE_TEST_SUITE_P(
    Table, YearRangeEditTable,
    ::testing::Values(
        EditCase{"bothThumbsToTheEnds", 1800.0, 2027.0, kFull, YearRangeViewModel{}},
        EditCase{"endBeyondNextYearIsOpen", std::nullopt, 2150.0, kFull, YearRangeViewModel{}},
        EditCase{"startBefore1800IsOpen", 1700.0, std::nullopt, kFull, YearRangeViewModel{}},
        EditCase{"startAfterTheEndMovesToIt", 2010.0, std::nullopt,
                 YearRangeShown{1990, 2000, {}, {}}, YearRangeViewModel{2000, 2000}},
        // Editing one end of a one-year range keeps the other where it was.
        EditCase{"earlierStartKeepsTheEnd", 1990.0, std::nullopt, kOneYear,
                 YearRangeViewModel{1990, 1995}},
        EditCase{"laterEndKeepsTheStart", std::nullopt, 1999.0, kOneYear,
                 YearRangeViewModel{1995, 1999}},
        EditCase{"clearedEndReopens", std::nullopt, 2027.0, YearRangeShown{1990, 2000, {}, {}},
                 YearRangeViewModel{1990, std::nullopt}},
        EditCase{"roundsToWholeYears", 1990.4, 2000.6, kFull, YearRangeViewModel{1990, 2001}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(YearRangeNextYear, IsTheYearAfterTodayInUtc) {
    // 2026-12-31 23:30 UTC: still 2026 there, whatever the local zone says.
    EXPECT_EQ(yearRangeNextYear(1798759800000), 2027);
    // This is 1,800,000 ms, or half an hour, later: exactly midnight UTC, so today is in 2027 and
    // the next year is 2028.
    EXPECT_EQ(yearRangeNextYear(1798761600000), 2028);
}

class YearRangeViewTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
};

// Store, show, edit one end, store; then after a restart the same again.
TEST_F(YearRangeViewTest, AOneYearRangeRoundTripsThroughTheView) {
    FilterBed bed(folder.path());
    lirva::test::runTask(bed.years->update(YearRangeViewModel{1995, 1995}));
    // Makes new stores over the same files, so the view below shows what was written to disk and
    // not what was left in memory.
    bed.restart();
    auto view = std::make_unique<YearRange>(bed.ui, bed.yearBloc);
    EXPECT_EQ(view->nextYear(), 2027);
    EXPECT_EQ(view->slider()->start(), 1995);
    EXPECT_EQ(view->slider()->end(), 1995);
    EXPECT_EQ(view->startField()->field()->text(), QStringLiteral("1995"));
    EXPECT_EQ(view->endField()->field()->text(), QStringLiteral("1995"));
    EXPECT_EQ(view->startField()->objectName(), QStringLiteral("start_date_1995"));

    // The user types an earlier first year.
    view->startField()->field()->setFocus();
    // The field still holds "1995"; with the text selected, the typed digits replace it instead of
    // being inserted into it.
    view->startField()->field()->selectAll();
    QTest::keyClicks(view->startField()->field(), QStringLiteral("1990"));
    // No Enter is pressed: a complete year has to be picked up from typing alone once the clock
    // has run on.
    bed.settle();
    EXPECT_EQ(bed.years->current(), (YearRangeViewModel{1990, 1995}));
    EXPECT_EQ(view->slider()->start(), 1990);
    EXPECT_EQ(view->slider()->end(), 1995);

    // restart() drops the bloc and the store it was built on, so the view that was given this bloc
    // goes first. The new view is then handed the bed's new bloc.
    view.reset();
    bed.restart();
    view = std::make_unique<YearRange>(bed.ui, bed.yearBloc);
    EXPECT_EQ(view->slider()->start(), 1990);
    EXPECT_EQ(view->slider()->end(), 1995);
    EXPECT_EQ(view->endField()->field()->text(), QStringLiteral("1995"));
}

// Tab stops on the slider: a reader names it, as the section's title reads.
TEST_F(YearRangeViewTest, TheSliderIsNamedAfterTheSection) {
    FilterBed bed(folder.path());
    const auto view = std::make_unique<YearRange>(bed.ui, bed.yearBloc);
    QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(view->slider());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name), QStringLiteral("Release years"));
}

// The fields' hints are sample years ("1900", "∞"), which a reader would
// say as their names: each field has a name of its own, and keeps its hint.
TEST_F(YearRangeViewTest, TheYearFieldsAreNamedNotByTheirHints) {
    FilterBed bed(folder.path());
    const auto view = std::make_unique<YearRange>(bed.ui, bed.yearBloc);
    struct Field {
        QLineEdit *field;
        QString name;
        QString hint;
    };
    for (const Field &c :
         {Field{view->startField()->field(), QStringLiteral("From year"), QStringLiteral("1800")},
          Field{view->endField()->field(), QStringLiteral("To year"), QStringLiteral("∞")}}) {
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(c.field);
        ASSERT_NE(field, nullptr) << c.name.toStdString();
        EXPECT_EQ(field->role(), QAccessible::EditableText);
        EXPECT_EQ(field->text(QAccessible::Name), c.name);
        EXPECT_EQ(c.field->placeholderText(), c.hint);
    }
}

TEST_F(YearRangeViewTest, ClosingTheViewMidDragKeepsWhereTheThumbWasLetGo) {
    FilterBed bed(folder.path());
    // Held by a pointer so that the test can destroy it midway. The view is its child and goes
    // with it, while the bed lives on to receive the last change.
    auto window = std::make_unique<FilterWindow>(bed.theme);
    auto *view = new YearRange(bed.ui, bed.yearBloc, {}, window.get());
    window->layout()->addWidget(view);
    window->resize(600, 200);
    window->show();
    QCoreApplication::processEvents();
    components::YearRangeSlider *slider = view->slider();
    // false picks the thumb of the start year, the one whose value is checked after the drag.
    const QPointF from = slider->thumbCentre(false);
    QTest::mousePress(slider, Qt::LeftButton, {}, from.toPoint());
    // Three moves within one 16 ms window, the last one right before the
    // window closes.
    for (const int dx : {40, 80, 120}) {
        QTest::mouseMove(slider,
                         QPoint(static_cast<int>(from.x()) + dx, static_cast<int>(from.y())));
        // Three steps of 2 ms add up to 6 ms, so the 16 ms window hasn't run out when the button
        // is released, and the clock isn't advanced again before the window closes.
        bed.scheduler.advance(2);
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {},
                        QPoint(static_cast<int>(from.x()) + 120, static_cast<int>(from.y())));
    // Has to be read before the window is reset, because the slider is destroyed with it.
    const double letGo = slider->start();
    // Makes sure that the drag moved the thumb; at 1800 the start would count as open and there
    // would be no year to compare.
    EXPECT_GT(letGo, 1800);
    window.reset();
    // The view is gone by now, so the bloc alone has to carry the last change into the store.
    bed.settle(60);
    ASSERT_TRUE(bed.years->current().has_value());
    EXPECT_EQ(bed.years->current()->start, static_cast<int>(letGo));
    EXPECT_FALSE(bed.years->current()->end.has_value());
}

TEST_F(YearRangeViewTest, FieldsOpenAnEndAtTheLimitsAndWhenCleared) {
    FilterBed bed(folder.path());
    auto view = std::make_unique<YearRange>(bed.ui, bed.yearBloc);
    EXPECT_EQ(view->slider()->start(), 1800);
    EXPECT_EQ(view->slider()->end(), 2027);
    EXPECT_TRUE(view->startField()->field()->text().isEmpty());
    EXPECT_EQ(view->startField()->field()->placeholderText(), QStringLiteral("1800"));
    EXPECT_EQ(view->endField()->field()->placeholderText(), QStringLiteral("∞"));

    // nullopt leaves the start as it is, so it stays open and only the end gets a year.
    view->changed(std::nullopt, 2000);
    bed.settle();
    EXPECT_EQ(bed.years->current(), (YearRangeViewModel{std::nullopt, 2000}));
    QTest::keyClicks(view->endField()->field(), QStringLiteral("215"));
    // The wait gives a change time to land, so an unchanged store afterwards means that none was
    // sent.
    bed.settle();
    // Three characters are not acted on.
    EXPECT_EQ(bed.years->current(), (YearRangeViewModel{std::nullopt, 2000}));
    view->changed(std::nullopt, 2150);
    bed.settle();
    // 2150 lies beyond 2027 and opens the end. The store then holds a range with two open ends,
    // which is not the same as holding no range: an empty optional would fail this comparison.
    EXPECT_EQ(bed.years->current(), YearRangeViewModel{});
}

} // namespace
} // namespace lirva::app::screens::listening_filter::test
