#include "utils/computer_di.h"
#include "utils/json_sync.h"
#include "utils/transformer_json.h"

#include "tests/support/run_task.h"
#include "tests/utils/log_capture.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace lirva::utils {
namespace {

using test::runTask;

TEST(JsonSyncTest, NullAndEmptyTextDecodeToNull) {
    EXPECT_TRUE(JsonSync::decode(QByteArray("null")).is_null());
    EXPECT_TRUE(JsonSync::decode(QByteArray()).is_null());
    EXPECT_TRUE(JsonSync::decode(QByteArray("[1, 2]")).is_array());
    EXPECT_THROW((void)JsonSync::decode(QByteArray("{")), Json::parse_error);
}

TEST(JsonSyncTest, EncodeKeepsMemberOrder) {
    const Json value = Json::parse(R"({"b": 1, "a": [true, null, "x"]})");
    EXPECT_EQ(JsonSync::encode(value), R"({"b":1,"a":[true,null,"x"]})");
    EXPECT_EQ(JsonSync::decode(JsonSync::encodeBytes(value)), value);
}

// A body {"p":"..."} of exactly `characters` UTF-16 code units, its padding
// made of `fill` (cut to one "x" when a two-unit fill does not fit).
QByteArray transformerJsonBody(qsizetype characters, const QString &fill) {
    QString text = QStringLiteral("{\"p\":\"");
    const qsizetype end = characters - 2;
    while (text.size() + fill.size() <= end) {
        text += fill;
    }
    while (text.size() < end) {
        text += QLatin1Char('x');
    }
    text += QStringLiteral("\"}");
    return text.toUtf8();
}

struct TransformerJsonThresholdCase {
    std::string name;
    qsizetype characters;
    QString fill;
    bool onWorker;
};

class TransformerJsonThresholdTest
    : public ::testing::TestWithParam<TransformerJsonThresholdCase> {};

TEST_P(TransformerJsonThresholdTest, CountsCharactersNotBytes) {
    const TransformerJsonThresholdCase &c = GetParam();
    const QByteArray body = transformerJsonBody(c.characters, c.fill);
    ASSERT_EQ(QString::fromUtf8(body).size(), c.characters);
    EXPECT_EQ(TransformerJson::characterCount(body), c.characters);
    EXPECT_EQ(TransformerJson::decodesOnWorker(body), c.onWorker);
}

TEST_P(TransformerJsonThresholdTest, DecodeHttpAwaitsThePoolOnlyFromTheThreshold) {
    const TransformerJsonThresholdCase &c = GetParam();
    const QByteArray body = transformerJsonBody(c.characters, c.fill);
    ComputerDi computer(1);
    TransformerJson::setComputer(&computer);
    const auto restore = qScopeGuard([] { TransformerJson::setComputer(nullptr); });
    // The one worker is held until the task has been looked at: a body handed
    // to the pool cannot have been decoded by then, one decoded inline has.
    QSemaphore gate;
    computer.pool().start([&gate] { gate.acquire(); });
    QCoro::Task<Json> task = TransformerJson::decodeHttp(body);
    const bool decodedAtOnce = task.isReady();
    gate.release();
    const Json value = runTask(std::move(task));
    EXPECT_EQ(decodedAtOnce, !c.onWorker);
    EXPECT_EQ(QString::fromStdString(value["p"].get<std::string>()).size(), c.characters - 8);
}

// "é" takes two bytes and one character; "🎵" four bytes and two characters
// (a surrogate pair), so those bodies are far longer in bytes than in
// characters.
INSTANTIATE_TEST_SUITE_P(
    Bodies, TransformerJsonThresholdTest,
    ::testing::Values(
        TransformerJsonThresholdCase{"AsciiBelow", 51'199, QStringLiteral("x"), false},
        TransformerJsonThresholdCase{"AsciiAt", 51'200, QStringLiteral("x"), true},
        TransformerJsonThresholdCase{"AccentedBelow", 51'199, QStringLiteral("é"), false},
        TransformerJsonThresholdCase{"AccentedAt", 51'200, QStringLiteral("é"), true},
        TransformerJsonThresholdCase{"AstralBelow", 51'199, QStringLiteral("🎵"), false},
        TransformerJsonThresholdCase{"AstralAt", 51'200, QStringLiteral("🎵"), true},
        TransformerJsonThresholdCase{"AstralFarAbove", 120'000, QStringLiteral("🎵"), true}),
    [](const ::testing::TestParamInfo<TransformerJsonThresholdCase> &info) {
        return info.param.name;
    });

TEST(TransformerJsonTest, ByteOrderMarkAndInvalidBytesCountAsQStringCountsThem) {
    EXPECT_EQ(TransformerJson::characterCount(QByteArray("\xEF\xBB\xBF{}")), 2);
    EXPECT_EQ(TransformerJson::characterCount(QByteArray("\xF4\x90\x80\x80")), 4);
}

QByteArray bodyOfLength(qsizetype length) {
    // {"p":"xxxx..."}: 8 bytes of frame around the padding.
    return QByteArray("{\"p\":\"") + QByteArray(length - 8, 'x') + QByteArray("\"}");
}

TEST(TransformerJsonTest, DecodeHttpDecodesBothSidesOfTheThreshold) {
    for (const qsizetype length : {qsizetype{51199}, qsizetype{51200}}) {
        const QByteArray body = bodyOfLength(length);
        ASSERT_EQ(body.size(), length);
        const Json value = runTask(TransformerJson::decodeHttp(body));
        EXPECT_EQ(value["p"].get<std::string>().size(), static_cast<std::size_t>(length - 8));
    }
}

TEST(TransformerJsonTest, SyntaxErrorOnWorkerReachesCaller) {
    EXPECT_THROW((void)runTask(TransformerJson::decodeHttp(bodyOfLength(60000).chopped(1))),
                 Json::parse_error);
    EXPECT_THROW((void)runTask(TransformerJson::decode(QByteArray("{oops"))), Json::parse_error);
}

TEST(TransformerJsonTest, DecodeWantsObjectsAndDecodeListWantsLists) {
    const test::LogCapture logs;
    EXPECT_TRUE(runTask(TransformerJson::decode(QByteArray("[1, 2]"))).is_null());
    EXPECT_TRUE(runTask(TransformerJson::decode(QByteArray())).is_null());
    EXPECT_EQ(runTask(TransformerJson::decode(QByteArray(R"({"a":1})"))),
              Json::parse(R"({"a":1})"));
    EXPECT_EQ(runTask(TransformerJson::decodeList(QByteArray("[1, 2]"))), Json::parse("[1, 2]"));
    EXPECT_TRUE(runTask(TransformerJson::decodeList(QByteArray(R"({"a":1})"))).is_null());
}

TEST(TransformerJsonTest, XmlBodyDecodesToNull) {
    EXPECT_TRUE(TransformerJson::decodeStatic(QByteArray("<?xml version=\"1.0\"?><a/>")).is_null());
    EXPECT_TRUE(
        runTask(TransformerJson::decodeHttp(QByteArray("<?xml version=\"1.0\"?><a/>"))).is_null());
}

TEST(TransformerJsonTest, EncodeOfNullIsNothing) {
    EXPECT_EQ(runTask(TransformerJson::encode(Json())), std::nullopt);
    EXPECT_EQ(runTask(TransformerJson::encode(Json::parse("[1]"))), QByteArray("[1]"));
}

TEST(ComputerDiTest, RunsOnAWorkerAndReturnsToTheCaller) {
    ComputerDi computer(2);
    QThread *const caller = QThread::currentThread();
    const auto task = [&computer, caller]() -> QCoro::Task<bool> {
        const QThread *worker =
            co_await computer.compute([](int) { return QThread::currentThread(); }, 0);
        co_return worker != caller &&QThread::currentThread() == caller;
    };
    EXPECT_TRUE(runTask(task()));
}

} // namespace
} // namespace lirva::utils
