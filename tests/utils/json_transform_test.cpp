#include "utils/computer_di.h"
#include "utils/json_sync.h"
#include "utils/transformer_json.h"

#include "tests/support/run_task.h"
#include "tests/utils/log_capture.h"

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

TEST(TransformerJsonTest, WorkerChoiceStartsAtTheThreshold) {
    EXPECT_FALSE(TransformerJson::decodesOnWorker(51199));
    EXPECT_TRUE(TransformerJson::decodesOnWorker(51200));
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
