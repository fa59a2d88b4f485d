// The record of the latest owner playback device connection: what a failure
// keeps (short codes of fixed forms and code locations, never free text),
// its report, and the name this computer registers under.
#include "app/services/common/shared_playback_engine.h"
#include "app/share_link/owner_playback_connection_attempt.h"
#include "app/share_link/owner_playback_device_identity.h"
#include "tests/support/fixed_device_information.h"
#include "tests/support/run_task.h"
#include "utils/base_exception.h"
#include "utils/shared_completion.h"
#include "utils/stack_trace.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::app::share_link {
namespace {

using Attempt = OwnerPlaybackConnectionAttempt;
using Phase = OwnerPlaybackConnectionPhase;
using Result = OwnerPlaybackConnectionResult;
using services::common::SharedPlaybackHttpException;

// Both times are fixed so that the reports further down can be compared character by character:
// 1,700,000,000,000 ms since the epoch is 2023-11-14T22:13:20.000Z, and 2,500 ms more gives
// 22:13:22.500Z. Qt::UTC keeps the result independent of the time zone of the machine that runs
// the tests.
const QDateTime kStart = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
const QDateTime kLater = kStart.addMSecs(2'500);

// The message is the same free text in every error made here, while the status and code vary by
// test. make_exception_ptr stores the object under its static type, so code that rethrows the
// pointer can catch it as SharedPlaybackHttpException and read both values.
std::exception_ptr backendError(int status, const QString &code) {
    return std::make_exception_ptr(
        SharedPlaybackHttpException(false, status, code, QStringLiteral("free text")));
}

// Walks one attempt through start, fail, advance and complete. Each step is called on a const
// attempt and hands back another one, so a caller has to keep the returned value; the earlier
// attempts stay as they were.
TEST(OwnerPlaybackConnectionAttemptTest, StepsKeepTheStartAndClearTheFailure) {
    const Attempt started = Attempt::start(Phase::registering, kStart);
    EXPECT_EQ(started.result, Result::inProgress);
    EXPECT_EQ(started.startedAt, kStart);
    EXPECT_EQ(started.updatedAt, kStart);

    // After the error come a stack trace to fall back on, the connection step and the time of the
    // failure. No trace is given here, so what the failure keeps comes from the error and the step
    // name.
    const Attempt failed = started.fail(backendError(500, QStringLiteral("boom")), std::nullopt,
                                        QStringLiteral("realtime_subscribe"), kLater);
    // A failure does not move the phase. It stays at registering and so tells where the attempt
    // stopped.
    EXPECT_EQ(failed.phase, Phase::registering);
    EXPECT_EQ(failed.result, Result::failed);
    EXPECT_EQ(failed.startedAt, kStart);
    EXPECT_EQ(failed.updatedAt, kLater);
    EXPECT_EQ(failed.connectionStep, QStringLiteral("realtime_subscribe"));

    // Going on after a failure puts the attempt in progress again. The start time survives, but
    // the failure fields must be emptied, or a later success would still carry the 500 and "boom"
    // of an earlier phase.
    const Attempt advanced = failed.advance(Phase::connecting, kLater.addMSecs(1));
    EXPECT_EQ(advanced.phase, Phase::connecting);
    EXPECT_EQ(advanced.result, Result::inProgress);
    EXPECT_EQ(advanced.startedAt, kStart);
    EXPECT_FALSE(advanced.errorType.has_value());
    EXPECT_FALSE(advanced.httpStatus.has_value());
    EXPECT_FALSE(advanced.errorCode.has_value());
    EXPECT_FALSE(advanced.connectionStep.has_value());

    // complete takes no phase, because being connected is a result. The phase remains the last one
    // entered, here connecting, and updatedAt moves to 2,502 ms after the start.
    const Attempt completed = advanced.complete(kLater.addMSecs(2));
    EXPECT_EQ(completed.phase, Phase::connecting);
    EXPECT_EQ(completed.result, Result::connected);
    EXPECT_EQ(completed.startedAt, kStart);
    EXPECT_EQ(completed.updatedAt, kLater.addMSecs(2));
}

// The name becomes the suffix of the test's name, so it must be unique in its table and hold just
// letters, digits and underscores. A recorded field without a value means that the code is
// dropped.
struct CodeCase {
    const char *name;
    QString code;
    std::optional<QString> recorded;
};

class BackendCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(BackendCodeTest, OnlyALowerSnakeCodeOfAtMost64CharactersIsRecorded) {
    const Attempt failed =
        Attempt::start(Phase::refreshingDevices, kStart)
            .fail(backendError(403, GetParam().code), std::nullopt, std::nullopt, kLater);
    // The status and type are checked for rejected codes too: a code of the wrong form costs the
    // record that one field, not the rest of the failure.
    EXPECT_EQ(failed.errorCode, GetParam().recorded);
    EXPECT_EQ(failed.httpStatus, 403);
    EXPECT_EQ(failed.errorType, QStringLiteral("SharedPlaybackHttpException"));
}

// A code that breaks the form is dropped whole, not repaired: Account_required is not lowered, and
// 65 characters are not cut to 64. The two long codes sit on either side of the limit. The empty
// code expects no value rather than an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackendCodeTest,
    ::testing::Values(CodeCase{"AccountRequired", QStringLiteral("account_required"),
                               QStringLiteral("account_required")},
                      CodeCase{"UpperCase", QStringLiteral("Account_required"), std::nullopt},
                      CodeCase{"Hyphen", QStringLiteral("account-required"), std::nullopt},
                      CodeCase{"LeadingDigit", QStringLiteral("1account"), std::nullopt},
                      CodeCase{"Empty", QString(), std::nullopt},
                      CodeCase{"SixtyFourCharacters", QStringLiteral("a").repeated(64),
                               QStringLiteral("a").repeated(64)},
                      CodeCase{"SixtyFiveCharacters", QStringLiteral("a").repeated(65),
                               std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OwnerPlaybackConnectionAttemptTest, AFailureOutsideTheBackendHasNoStatusAndNoCode) {
    const Attempt failed = Attempt::start(Phase::connecting, kStart)
                               .fail(std::make_exception_ptr(std::runtime_error("socket closed")),
                                     std::nullopt, std::nullopt, kLater);
    // The type is recorded without its namespace: std::runtime_error becomes runtime_error.
    EXPECT_EQ(failed.errorType, QStringLiteral("runtime_error"));
    EXPECT_FALSE(failed.httpStatus.has_value());
    EXPECT_FALSE(failed.errorCode.has_value());
    EXPECT_FALSE(failed.timedOut());
    // The error's own words never reach the report.
    EXPECT_FALSE(failed.diagnosticReport().contains(QStringLiteral("socket closed")));
}

TEST(OwnerPlaybackConnectionAttemptTest, ATimeOutIsATimeoutException) {
    const Attempt failed = Attempt::start(Phase::connecting, kStart)
                               .fail(std::make_exception_ptr(utils::TimeoutError()), std::nullopt,
                                     std::nullopt, kLater);
    // The recorded type differs from the class name: utils::TimeoutError is written as
    // TimeoutException. Renaming the class must not change this text.
    EXPECT_EQ(failed.errorType, QStringLiteral("TimeoutException"));
    EXPECT_TRUE(failed.timedOut());
    EXPECT_FALSE(Attempt::start(Phase::connecting, kStart).timedOut());
}

// Holding the error as an exception_ptr lets one table mix exception classes. The class matters as
// much as the text, as the last row shows.
struct ReasonCase {
    const char *name;
    std::exception_ptr error;
    std::optional<QString> reason;
};

class ArgumentReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ArgumentReasonTest, OnlyKnownArgumentMessagesGiveAReason) {
    const Attempt failed = Attempt::start(Phase::connecting, kStart)
                               .fail(GetParam().error, std::nullopt, std::nullopt, kLater);
    EXPECT_EQ(failed.errorReason, GetParam().reason);
    // Our argument errors name no argument.
    EXPECT_FALSE(failed.argument.has_value());
}

// Both class and text decide. "Illegal argument in isolate message" may be followed by more, here
// "x", but "unknown request type" must match to its end, so a 7 after it gives no reason. "unknown
// reply type 9" counts with its number and as an out_of_range. The same request text in a
// runtime_error gives nothing. The reason is a fixed code, so the varying tails and the path stay
// out of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentReasonTest,
    ::testing::Values(
        ReasonCase{"UnsendableObject",
                   std::make_exception_ptr(
                       std::invalid_argument("Illegal argument in isolate message: x")),
                   QStringLiteral("isolate_unsendable_object")},
        ReasonCase{"UnknownRequest",
                   std::make_exception_ptr(std::invalid_argument("unknown request type")),
                   QStringLiteral("unknown_realtime_request")},
        ReasonCase{"UnknownRequestWithMore",
                   std::make_exception_ptr(std::invalid_argument("unknown request type 7")),
                   std::nullopt},
        ReasonCase{"UnknownReply",
                   std::make_exception_ptr(std::out_of_range("unknown reply type 9")),
                   QStringLiteral("unknown_realtime_reply")},
        ReasonCase{
            "MissingHost",
            std::make_exception_ptr(std::invalid_argument("No host specified in URI /api/share")),
            QStringLiteral("uri_missing_host")},
        ReasonCase{"OtherArgumentError",
                   std::make_exception_ptr(std::invalid_argument("bad value")), std::nullopt},
        ReasonCase{"NotAnArgumentError",
                   std::make_exception_ptr(std::runtime_error("unknown request type")),
                   std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OwnerPlaybackConnectionAttemptTest, SourceLocationsAreDistinctInOrderAndAtMostTwelve) {
    // Frame 0, frame 1 and the end of frame 3 name the same place, once in parentheses, and must
    // count once. Frame 2 has no column, which is allowed. In frame 3 a letter is glued to the
    // front of "package:", so a match must not begin in the middle of a word.
    QString trace = QStringLiteral("#0 package:lirva/a.cpp:10:3\n"
                                   "#1 (package:lirva/a.cpp:10:3)\n"
                                   "#2 package:lirva/b.cpp:20\n"
                                   "#3 xpackage:lirva/glued.cpp:1 package:lirva/a.cpp:10:3\n");
    // Adds 14 more distinct places, f4 to f17. arg() replaces each %1 in the string, so one call
    // fills in the frame number, the file name and the line.
    for (int i = 0; i < 14; ++i) {
        trace += QStringLiteral("#%1 package:lirva/f%1.cpp:%1\n").arg(i + 4);
    }
    const QStringList locations = Attempt::sourceLocationsOf(trace);
    // Asserted first, because the indexed reads below need twelve entries. Two places come from
    // the literal and ten from the loop, f4 to f13; f14 to f17 fall off, as the limit keeps the
    // first places found.
    ASSERT_EQ(locations.size(), 12);
    EXPECT_EQ(locations[0], QStringLiteral("package:lirva/a.cpp:10:3"));
    EXPECT_EQ(locations[1], QStringLiteral("package:lirva/b.cpp:20"));
    EXPECT_EQ(locations[2], QStringLiteral("package:lirva/f4.cpp:4"));
    EXPECT_EQ(locations[11], QStringLiteral("package:lirva/f13.cpp:13"));
    EXPECT_FALSE(locations.contains(QStringLiteral("package:lirva/glued.cpp:1")));
}

TEST(OwnerPlaybackConnectionAttemptTest, BacktraceFramesAreLocationsWithoutTheirFolders) {
    // Seven frames give five locations. Frame 2 repeats frame 0. Frame 5 has empty parentheses, so
    // it names neither a symbol nor an offset and gives nothing. The folders and the address in
    // square brackets are cut, so frame 1 becomes lirva(+0x4a2f1); folders can hold a user's name,
    // and load addresses can change from run to run.
    const QString trace =
        QStringLiteral("#0 /opt/lirva/lib/liblirva.so(_ZN5lirva3app4stepEv+0x1c) [0x7f3a2c0011c4]\n"
                       "#1 /home/someone/build/bin/lirva(+0x4a2f1) [0x55d0c44a22f1]\n"
                       "#2 /opt/lirva/lib/liblirva.so(_ZN5lirva3app4stepEv+0x1c) [0x7f3a2c0011c4]\n"
                       "#3 liblocal.so(+0x10) [0x10]\n"
                       "#4 /usr/lib/libc.so.6(__libc_start_main+0x85) [0x7f3a2b429e40]\n"
                       "#5 /opt/lirva/lib/liblirva.so() [0x7f3a2c0011c4]\n"
                       "#6 package:lirva/a.cpp:10:3\n");
    // Module frames and package places share one list, in the order of their first appearance.
    EXPECT_EQ(Attempt::sourceLocationsOf(trace),
              (QStringList{QStringLiteral("liblirva.so(_ZN5lirva3app4stepEv+0x1c)"),
                           QStringLiteral("lirva(+0x4a2f1)"), QStringLiteral("liblocal.so(+0x10)"),
                           QStringLiteral("libc.so.6(__libc_start_main+0x85)"),
                           QStringLiteral("package:lirva/a.cpp:10:3")}));
}

TEST(OwnerPlaybackConnectionAttemptTest, AStackTraceOfThisProcessHasLocations) {
    // A real capture, as our exceptions carry it.
    const std::exception_ptr error = std::make_exception_ptr(
        utils::UnknownException(QStringLiteral("cause"), utils::StackTrace::current()));
    const Attempt failed =
        Attempt::start(Phase::connecting, kStart).fail(error, std::nullopt, std::nullopt, kLater);
    // A capture differs between machines and builds, so its form is checked and not its content.
    // Without this assertion an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(failed.sourceLocations.isEmpty());
    EXPECT_LE(failed.sourceLocations.size(), 12);
    for (const QString &location : failed.sourceLocations) {
        // A slash would mean that a folder got through. This holds for the module frames of a
        // captured trace; places of the package: form do contain a slash.
        EXPECT_FALSE(location.contains(QLatin1Char('/'))) << location.toStdString();
    }
    EXPECT_TRUE(failed.diagnosticReport().contains(QStringLiteral("Source locations:\n")));
}

TEST(OwnerPlaybackConnectionAttemptTest, TheErrorsOwnTraceReplacesTheGivenOne) {
    const std::exception_ptr error = std::make_exception_ptr(utils::UnknownException(
        QStringLiteral("cause"), QStringLiteral("package:lirva/own.cpp:5")));
    // Two traces are on offer and they are not merged: the error's own is used and given.cpp does
    // not appear after it.
    const Attempt failed =
        Attempt::start(Phase::connecting, kStart)
            .fail(error, QStringLiteral("package:lirva/given.cpp:1"), std::nullopt, kLater);
    EXPECT_EQ(failed.sourceLocations, QStringList{QStringLiteral("package:lirva/own.cpp:5")});
    // A std::runtime_error carries no trace, so the one passed by the caller is used.
    const Attempt plain =
        Attempt::start(Phase::connecting, kStart)
            .fail(std::make_exception_ptr(std::runtime_error("x")),
                  QStringLiteral("package:lirva/given.cpp:1"), std::nullopt, kLater);
    EXPECT_EQ(plain.sourceLocations, QStringList{QStringLiteral("package:lirva/given.cpp:1")});
}

TEST(OwnerPlaybackConnectionAttemptTest, AConnectedAttemptsReportHasFiveLines) {
    const Attempt connected = Attempt::start(Phase::registering, kStart)
                                  .advance(Phase::refreshingDevices, kLater)
                                  .complete(kLater);
    // An attempt that did not fail leaves out the error lines altogether, and the text ends
    // without a line break. The phase and result appear as bare value names.
    EXPECT_EQ(connected.diagnosticReport(),
              QStringLiteral("Last connection attempt\n"
                             "Started (UTC): 2023-11-14T22:13:20.000Z\n"
                             "Updated (UTC): 2023-11-14T22:13:22.500Z\n"
                             "Phase: refreshingDevices\n"
                             "Result: connected"));
}

TEST(OwnerPlaybackConnectionAttemptTest, AFailedAttemptsReportListsItsFieldsInOrder) {
    // The trace holds two places on one line, parted by a space; the report must still give each a
    // line of its own.
    const Attempt failed = Attempt::start(Phase::connecting, kStart)
                               .fail(backendError(409, QStringLiteral("lease_lost")),
                                     QStringLiteral("package:lirva/x.cpp:1 package:lirva/y.cpp:2"),
                                     QStringLiteral("host_lease"), kLater);
    // Comparing the whole text catches a changed label, order or line break. There is no line for
    // a reason or an argument, because a backend error has neither here.
    EXPECT_EQ(failed.diagnosticReport(), QStringLiteral("Last connection attempt\n"
                                                        "Started (UTC): 2023-11-14T22:13:20.000Z\n"
                                                        "Updated (UTC): 2023-11-14T22:13:22.500Z\n"
                                                        "Phase: connecting\n"
                                                        "Result: failed\n"
                                                        "Error type: SharedPlaybackHttpException\n"
                                                        "HTTP status: 409\n"
                                                        "Error code: lease_lost\n"
                                                        "Connection step: host_lease\n"
                                                        "Source locations:\n"
                                                        "package:lirva/x.cpp:1\n"
                                                        "package:lirva/y.cpp:2"));
}

// Unlike the report, enumText puts the name of the enumeration and a dot in front of the value.
TEST(OwnerPlaybackConnectionAttemptTest, EnumerationsHaveTheirTextForms) {
    EXPECT_EQ(enumText(Phase::refreshingDevices),
              QStringLiteral("OwnerPlaybackConnectionPhase.refreshingDevices"));
    EXPECT_EQ(enumText(Result::inProgress),
              QStringLiteral("OwnerPlaybackConnectionResult.inProgress"));
}

// system is the name that the stub holds, and fails makes reading it fail instead.
struct NameCase {
    const char *name;
    QString system;
    bool fails;
    QString expected;
};

class DeviceIdentityTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeviceIdentityTest, TheSystemsNameTrimmedElseLirvaOnLinux) {
    auto information = std::make_shared<test::FixedDeviceInformation>(GetParam().system);
    information->fails = GetParam().fails;
    // current gives a task, which runTask drives to its result. A failed read has to be turned
    // into the fallback name inside that task, since an error that left it would end the test.
    const OwnerPlaybackDeviceIdentity identity =
        test::runTask(OwnerPlaybackDeviceIdentity::current(information));
    EXPECT_EQ(identity.name, GetParam().expected);
    EXPECT_EQ(identity.platform, QStringLiteral("linux"));
}

// Trimming takes the outer blanks and the line break but leaves the space inside the name, and a
// name of blanks counts as none. In the last row the stub has a name as well, so the fallback
// there shows that the failed read decides.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceIdentityTest,
                         ::testing::Values(NameCase{"Named", QStringLiteral("  Anna’s laptop \n"),
                                                    false, QStringLiteral("Anna’s laptop")},
                                           NameCase{"Blank", QStringLiteral(" \t "), false,
                                                    QStringLiteral("Lirva on Linux")},
                                           NameCase{"Empty", QString(), false,
                                                    QStringLiteral("Lirva on Linux")},
                                           NameCase{"ReadFails", QStringLiteral("ignored"), true,
                                                    QStringLiteral("Lirva on Linux")}),
                         [](const auto &info) { return std::string(info.param.name); });

// A null pointer is accepted here and has the same result as a name that cannot be read. The table
// above runs under Cases/DeviceIdentityTest and this test under DeviceIdentityTest, which matters
// when filtering tests by name.
TEST(DeviceIdentityTest, NoSystemInformationGivesTheFallback) {
    const OwnerPlaybackDeviceIdentity identity =
        test::runTask(OwnerPlaybackDeviceIdentity::current(nullptr));
    EXPECT_EQ(identity.name, QStringLiteral("Lirva on Linux"));
}

TEST(DeviceIdentityTest, PlatformLabels) {
    EXPECT_EQ(OwnerPlaybackDeviceIdentity::platformLabel(QStringLiteral("macOS")),
              QStringLiteral("Mac"));
    EXPECT_EQ(OwnerPlaybackDeviceIdentity::platformLabel(QStringLiteral("iOS")),
              QStringLiteral("iPhone or iPad"));
    EXPECT_EQ(OwnerPlaybackDeviceIdentity::platformLabel(QStringLiteral("linux")),
              QStringLiteral("Linux"));
    // A platform without a label gets a neutral phrase instead of its raw name.
    EXPECT_EQ(OwnerPlaybackDeviceIdentity::platformLabel(QStringLiteral("plan9")),
              QStringLiteral("this device"));
}

} // namespace
} // namespace lirva::app::share_link
