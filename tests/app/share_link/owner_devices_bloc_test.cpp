// The devices' own bloc: each write of the share-link bloc lands at once, on
// the state current then, as a new state its listeners hear.
#include "app/share_link/devices/owner_devices_bloc.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::share_link {
namespace {

// Checks one write at a time against OwnerDevicesBloc. For each row a new bloc is brought to its
// starting state by arrange, a listener is attached, the row's write runs, and the state is read
// back straight away, with idsOf turning the device list into comparable text. The listener must
// come after arrange, or the preparing writes would be counted as well. Two plain tests then cover
// a new bloc, a closed one, and the question whether an id belongs to this computer.
OwnerDeviceView deviceView(const QString &id, bool thisComputer = false) {
    OwnerDeviceView view;
    view.deviceId = id;
    view.name = QStringLiteral("Device ") + id;
    view.available = true;
    view.thisComputer = thisComputer;
    return view;
}

// The ids of the devices, or "none" before a list answered.
QString idsOf(const OwnerDevicesState &state) {
    if (!state.devices) {
        return QStringLiteral("none");
    }
    QStringList ids;
    for (const OwnerDeviceView &device : *state.devices) {
        ids << device.deviceId;
    }
    // Keeps the list's order, so "pc,studio" also checks the sequence. An empty list joins to "",
    // which stays apart from the "none" of a list that never came.
    return ids.join(QLatin1Char(','));
}

// What the state was before a write: its devices (none: never listed), a
// load running, an error and the account asked for.
struct Before {
    // Absent means arrange calls no listed() at all; an empty vector would still count as a list
    // that was answered.
    std::optional<std::vector<OwnerDeviceView>> devices;
    bool loading = false;
    std::optional<QString> error;
    bool accountRequired = false;
};

// One row: the state before, a single write, and the complete state expected after it. Each part
// of the state is checked in every row, so a row also shows what its write leaves alone.
struct WriteCase {
    const char *name;
    Before before;
    // Must make exactly one effective write, because the test expects the listener to be called
    // once.
    std::function<void(OwnerDevicesBloc &)> write;
    // Written in the form idsOf returns: "none" for no list, "" for an empty one, otherwise the
    // ids joined by commas.
    const char *expectedIds;
    bool expectedLoading;
    std::optional<QString> expectedError;
    bool expectedAccountRequired;
};

// Brings a new bloc to `before` through its own writes.
void arrange(OwnerDevicesBloc &bloc, const Before &before) {
    // The list goes first because listed() ends a load and withdraws the request for an account;
    // called later, it would undo the steps below.
    if (before.devices) {
        bloc.listed(*before.devices);
    }
    if (before.accountRequired) {
        bloc.accountRequiredFound();
    }
    // Comes after the account step, which it leaves standing: failed() without its second argument
    // keeps that request.
    if (before.error) {
        bloc.failed(*before.error);
    }
    // Last, because a list, a failure and an account requirement each end a running load. Starting
    // a load also drops the error, so a row cannot ask for an error and a load together, and none
    // does.
    if (before.loading) {
        bloc.loadStarted();
    }
}

class OwnerDevicesBlocWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(OwnerDevicesBlocWrites, LandAtOnceOnTheCurrentState) {
    const WriteCase &param = GetParam();
    OwnerDevicesBloc bloc;
    arrange(bloc, param.before);
    QObject context;
    int heard = 0;
    // Attached after arrange, so only the row's own write is counted. A call made at the moment of
    // listening would also raise the count and fail the test.
    bloc.listen(&context, [&heard](const OwnerDevicesState &) { ++heard; });
    // A copy taken before the write, needed because bloc.state() gives the new state afterwards.
    const OwnerDevicesState previous = bloc.state();
    param.write(bloc);
    // Read right after the write with no event loop in between, so the listener must be called
    // within the write itself. Two calls would fail just as none would.
    EXPECT_EQ(heard, 1);
    // Every row has to change something, or this check fails; a write that repeats the current
    // state does not belong in this table.
    EXPECT_FALSE(bloc.state().sameAs(previous));
    EXPECT_EQ(idsOf(bloc.state()), QString::fromLatin1(param.expectedIds));
    EXPECT_EQ(bloc.state().loading, param.expectedLoading);
    EXPECT_EQ(bloc.state().error, param.expectedError);
    EXPECT_EQ(bloc.state().accountRequired, param.expectedAccountRequired);
}

// Only "pc" is marked as this computer. The table relies on the order of the two, and the last
// test on the mark.
const std::vector<OwnerDeviceView> twoDevices{deviceView(QStringLiteral("pc"), true),
                                              deviceView(QStringLiteral("studio"))};
const QString kFailure = QStringLiteral("Couldn’t update your devices. Please try again.");

// The inner braces fill Before in order: devices, loading, error, accountRequired. Some rows
// differ only in an optional argument: from the same start, loadStarted() keeps accountRequired
// true while loadStarted(true) makes it false, and failed(kFailure) and failed(kFailure, true)
// differ in the same way. "AListAnswersTheAccountQuestion" goes from "none" to "", since an empty
// answer is still a list.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnerDevicesBlocWrites,
    ::testing::Values(WriteCase{"ALoadKeepsTheListAndDropsTheError",
                                {twoDevices, false, QStringLiteral("old failure"), false},
                                [](OwnerDevicesBloc &bloc) { bloc.loadStarted(); },
                                "pc,studio",
                                true,
                                std::nullopt,
                                false},
                      WriteCase{"ALoadKeepsAskingForAnAccount",
                                {std::nullopt, false, std::nullopt, true},
                                [](OwnerDevicesBloc &bloc) { bloc.loadStarted(); },
                                "none",
                                true,
                                std::nullopt,
                                true},
                      WriteCase{"ARegistrationStopsAskingForAnAccount",
                                {std::nullopt, false, std::nullopt, true},
                                [](OwnerDevicesBloc &bloc) { bloc.loadStarted(true); },
                                "none",
                                true,
                                std::nullopt,
                                false},
                      WriteCase{"AListReplacesTheDevicesAndEndsTheLoad",
                                {twoDevices, true, std::nullopt, false},
                                [](OwnerDevicesBloc &bloc) {
                                    // The old state held pc and studio, and only "phone" is
                                    // expected, so a list replaces the earlier one and is not
                                    // merged into it.
                                    bloc.listed({deviceView(QStringLiteral("phone"))});
                                },
                                "phone",
                                false,
                                std::nullopt,
                                false},
                      WriteCase{"AListAnswersTheAccountQuestion",
                                {std::nullopt, true, std::nullopt, true},
                                [](OwnerDevicesBloc &bloc) { bloc.listed({}); },
                                "",
                                false,
                                std::nullopt,
                                false},
                      WriteCase{"AnAccountRequirementIsNoError",
                                {twoDevices, true, std::nullopt, false},
                                [](OwnerDevicesBloc &bloc) { bloc.accountRequiredFound(); },
                                "pc,studio",
                                false,
                                std::nullopt,
                                true},
                      WriteCase{"AFailureKeepsTheListItFound",
                                {twoDevices, true, std::nullopt, false},
                                [](OwnerDevicesBloc &bloc) { bloc.failed(kFailure); },
                                "pc,studio",
                                false,
                                kFailure,
                                false},
                      WriteCase{"AFailureKeepsTheAccountQuestionUnlessTold",
                                {std::nullopt, true, std::nullopt, true},
                                [](OwnerDevicesBloc &bloc) { bloc.failed(kFailure); },
                                "none",
                                false,
                                kFailure,
                                true},
                      WriteCase{"AFailureOfARegistrationForgetsTheAccountQuestion",
                                {std::nullopt, true, std::nullopt, true},
                                [](OwnerDevicesBloc &bloc) { bloc.failed(kFailure, true); },
                                "none",
                                false,
                                kFailure,
                                false},
                      WriteCase{"AnEndedLoadDropsTheError",
                                {twoDevices, true, std::nullopt, false},
                                [](OwnerDevicesBloc &bloc) { bloc.loadEnded(); },
                                "pc,studio",
                                false,
                                std::nullopt,
                                false}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return info.param.name; });

TEST(OwnerDevicesBlocTest, NothingIsKnownBeforeTheFirstListAndAClosedBlocTakesNoWrite) {
    OwnerDevicesBloc bloc;
    EXPECT_FALSE(bloc.state().devices.has_value());
    EXPECT_FALSE(bloc.state().loading);
    EXPECT_FALSE(bloc.state().error.has_value());
    EXPECT_FALSE(bloc.state().accountRequired);
    // Asking before there is a list must answer false instead of reading an absent one.
    EXPECT_FALSE(bloc.state().listsAsThisComputer(QStringLiteral("pc")));
    bloc.close();
    // The same call fills the list on an open bloc; after close() it must leave devices absent,
    // and it must do so quietly.
    bloc.listed(twoDevices);
    EXPECT_FALSE(bloc.state().devices.has_value());
}

TEST(OwnerDevicesBlocTest, OnlyTheListedEntryMarkedAsThisComputerIsIt) {
    OwnerDevicesBloc bloc;
    bloc.listed(twoDevices);
    EXPECT_TRUE(bloc.state().listsAsThisComputer(QStringLiteral("pc")));
    // Spaces around the id asked for are ignored, so " pc " finds "pc".
    EXPECT_TRUE(bloc.state().listsAsThisComputer(QStringLiteral(" pc ")));
    // The two refusals have different reasons: "studio" is listed but not marked, while "phone" is
    // not in the list.
    EXPECT_FALSE(bloc.state().listsAsThisComputer(QStringLiteral("studio")));
    EXPECT_FALSE(bloc.state().listsAsThisComputer(QStringLiteral("phone")));
}

} // namespace
} // namespace lirva::app::share_link
