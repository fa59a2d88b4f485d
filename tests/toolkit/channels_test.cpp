/*
 * Links two messengers in one process and checks what one end sees when the other answers,
 * refuses, throws or goes away. The first tests send raw bytes; later ones put a MethodChannel or
 * EventChannel with the same name on each end, so a call is encoded, carried to the other end's
 * handler, and its answer decoded on the way back. Delivery goes through the Qt event loop, so a
 * test has to run that loop, with runTask or pumpUntil, before it looks at a result. Protocol
 * violations reported by the host are collected in the fixture and compared as text.
 */
#include "toolkit/binary_messenger.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "toolkit/standard_method_codec.h"

#include "tests/support/run_task.h"
#include "utils/spawn.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace lirva::toolkit {
namespace {

// Two linked ends, as the engine has them: "host" answers, "app" calls.
class Channels : public ::testing::Test {
protected:
    Channels() { BinaryMessenger::connectPeers(host, app); }

    QStringList violations() { return m_violations; }

    // Only the host's reports are recorded, so a test that counts violations has to put the
    // misbehaving handler on the host.
    void SetUp() override {
        QObject::connect(&host, &BinaryMessenger::protocolViolation, &host,
                         [this](const QString &, const QString &what) { m_violations << what; });
    }

    BinaryMessenger host;
    BinaryMessenger app;

private:
    QStringList m_violations;
};

TEST_F(Channels, EachEndHasItsOwnHandlers) {
    // The same channel name on both ends must not collide.
    int hostCalls = 0;
    int appCalls = 0;
    // Each handler answers with its own letter, so the reply shows which end ran it as well as the
    // counters do.
    host.setMessageHandler("c", [&](const QByteArray &, BinaryReply reply) {
        ++hostCalls;
        reply.send("h");
    });
    app.setMessageHandler("c", [&](const QByteArray &, BinaryReply reply) {
        ++appCalls;
        reply.send("a");
    });
    EXPECT_EQ(test::runTask(app.sendAsync("c", "x")), QByteArray("h"));
    EXPECT_EQ(test::runTask(host.sendAsync("c", "x")), QByteArray("a"));
    EXPECT_EQ(hostCalls, 1);
    EXPECT_EQ(appCalls, 1);
}

TEST_F(Channels, DeliveryIsNeverReentrant) {
    bool handled = false;
    host.setMessageHandler("c", [&](const QByteArray &, BinaryReply reply) {
        handled = true;
        reply.send({});
    });
    // The check right after send runs before any event is processed; a handler called from inside
    // send would already have set the flag. Callers can thus finish changing their own state
    // before the other end reacts.
    app.send("c", "x");
    EXPECT_FALSE(handled);
    ASSERT_TRUE(test::pumpUntil([&] { return handled; }));
}

TEST_F(Channels, UnknownChannelAnswersEmpty) {
    // On the raw layer a missing handler shows only as an empty reply. The method channel turns
    // that same empty reply into MissingPluginException.
    EXPECT_TRUE(test::runTask(app.sendAsync("nobody", "x")).isEmpty());
    MethodChannel channel(app, "nobody");
    EXPECT_THROW(test::runTask(channel.invokeMethodAsync("m")), MissingPluginException);
}

TEST_F(Channels, SecondAnswerIsReportedAndIgnored) {
    host.setMessageHandler("c", [](const QByteArray &, BinaryReply reply) {
        reply.send("first");
        reply.send("second");
    });
    EXPECT_EQ(test::runTask(app.sendAsync("c", "x")), QByteArray("first"));
    // The report may come later than the answer, so the loop is pumped until it is there instead
    // of being checked at once.
    ASSERT_TRUE(test::pumpUntil([&] { return !violations().isEmpty(); }));
    EXPECT_EQ(violations(), QStringList{"reply sent twice"});
}

TEST_F(Channels, DroppedReplyIsReportedAndAnsweredEmpty) {
    // The reply is a by-value parameter, so it is destroyed unsent when the handler's call ends,
    // and that destruction is what must answer the caller.
    host.setMessageHandler("c", [](const QByteArray &, BinaryReply) {});
    EXPECT_TRUE(test::runTask(app.sendAsync("c", "x")).isEmpty());
    ASSERT_TRUE(test::pumpUntil([&] { return !violations().isEmpty(); }));
    EXPECT_EQ(violations(), QStringList{"reply dropped unanswered"});
}

// An end that goes takes with it the events Qt still holds for it: a
// message not handed on yet, an answer not delivered yet. Its sends still
// waiting end then with the empty reply instead of waiting for ever.
TEST_F(Channels, AnEndThatGoesEndsItsWaitingSendsWithTheEmptyReply) {
    // Storing the reply keeps it alive and unanswered; letting it go out of scope would count as a
    // drop and end the wait early.
    std::vector<BinaryReply> held;
    host.setMessageHandler("held", [&held](const QByteArray &, BinaryReply reply) {
        held.push_back(std::move(reply));
    });
    host.setMessageHandler("answered",
                           [](const QByteArray &, BinaryReply reply) { reply.send("late"); });
    // Held by pointer so that the test picks the moment it is destroyed. Linking it to the host
    // takes the place of the fixture's link to app.
    auto going = std::make_unique<BinaryMessenger>();
    BinaryMessenger::connectPeers(host, *going);
    // An empty optional means the send is still waiting; an optional holding an empty array means
    // it ended with the empty reply. The vector has its full size from the start because the
    // coroutines write to their slots by index.
    std::vector<std::optional<QByteArray>> replies(3);
    // The coroutine reaches `replies` through the closure object, so the lambda is a named local
    // that outlives the waits; a temporary one would leave the resumed coroutine with a dangling
    // capture.
    const auto wait = [&replies](BinaryMessenger &end, const char *channel,
                                 std::size_t index) -> QCoro::Task<void> {
        replies[index] = co_await end.sendAsync(QString::fromLatin1(channel), "x");
    };
    // Held by the host's handler, its answer due for ever.
    utils::spawn(wait(*going, "held", 0));
    ASSERT_TRUE(test::pumpUntil([&held] { return held.size() == 1; }));
    // Answered, the answer not delivered yet.
    utils::spawn(wait(*going, "answered", 1));
    // A single pass takes the request to the host, which answers at once. The expectation below
    // confirms that slot 1 has not received that answer.
    QCoreApplication::processEvents();
    // Not handed on yet.
    utils::spawn(wait(*going, "answered", 2));
    EXPECT_FALSE(replies[0] || replies[1] || replies[2]);

    // No event is processed between the reset and the checks, so the destructor itself has to
    // resume all three waits. Slot 1 must hold the empty reply too, not "late".
    going.reset();
    for (std::size_t index = 0; index < replies.size(); ++index) {
        ASSERT_TRUE(replies[index].has_value()) << index;
        EXPECT_TRUE(replies[index]->isEmpty()) << index;
    }
    // The host was last linked to the end that is now gone; this restores the pair the fixture
    // began with.
    BinaryMessenger::connectPeers(host, app);
}

TEST_F(Channels, AnswerFromAnotherThreadArrivesOnTheMainThread) {
    QThread *replyThread = nullptr;
    // The handler returns before the answer is sent, so the reply moves into shared ownership that
    // the worker's lambda can keep. The lambda's captures are const, and the pointer still allows
    // a call on the reply behind it.
    host.setMessageHandler("c", [](const QByteArray &, BinaryReply reply) {
        auto *worker = QThread::create(
            [reply = std::make_shared<BinaryReply>(std::move(reply))]() { reply->send("w"); });
        // Connected before start, so that even a worker that finishes at once is deleted.
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        worker->start();
    });
    // The callback writes to a local by reference, so the test must not leave before it has run.
    // The thread pointer serves as both the signal to stop pumping and the evidence: run on the
    // worker, it would differ from the current thread.
    app.send("c", "x", [&](const QByteArray &reply) {
        EXPECT_EQ(reply, QByteArray("w"));
        replyThread = QThread::currentThread();
    });
    ASSERT_TRUE(test::pumpUntil([&] { return replyThread != nullptr; }));
    EXPECT_EQ(replyThread, QThread::currentThread());
}

TEST_F(Channels, MethodChannelRoundTrip) {
    MethodChannel hostSide(host, "m");
    // The three branches cover the three kinds of answer: a value, an error with code, message and
    // details, and not implemented. The two channel objects meet only through the name "m".
    hostSide.setMethodCallHandler(
        [](const MethodCall &call, std::shared_ptr<MethodResponder> responder) {
            if (call.method == "echo") {
                responder->success(call.arguments);
            } else if (call.method == "fail") {
                responder->error("bad_args", QStringLiteral("no"), Value::object({{"k", 1}}));
            } else {
                responder->notImplemented();
            }
        });
    MethodChannel appSide(app, "m");
    const Value arguments = Value::object({{"a", 1}, {"b", 2.0}});
    EXPECT_EQ(test::runTask(appSide.invokeMethodAsync("echo", arguments)), arguments);
    try {
        test::runTask(appSide.invokeMethodAsync("fail"));
        // Reached only if the call returns normally; FAIL then leaves the test, so the checks in
        // the catch block cannot be skipped unnoticed.
        FAIL() << "expected an error answer";
    } catch (const PlatformException &error) {
        EXPECT_EQ(error.code(), "bad_args");
        EXPECT_EQ(error.error().message, QStringLiteral("no"));
        EXPECT_EQ(error.error().details, Value::object({{"k", 1}}));
    }
    // A handler that declines a method looks to the caller just like a channel without a handler.
    EXPECT_THROW(test::runTask(appSide.invokeMethodAsync("other")), MissingPluginException);
}

TEST_F(Channels, HandlerThatThrowsAnswersAnErrorEnvelope) {
    MethodChannel hostSide(host, "m");
    // The handler throws without touching its responder. The channel has to answer in its place,
    // with the fixed code "error" and the exception's text as message.
    hostSide.setMethodCallHandler([](const MethodCall &, std::shared_ptr<MethodResponder>) {
        throw std::runtime_error("boom");
    });
    MethodChannel appSide(app, "m");
    try {
        test::runTask(appSide.invokeMethodAsync("x"));
        FAIL() << "expected an error answer";
    } catch (const PlatformException &error) {
        EXPECT_EQ(error.code(), "error");
        EXPECT_EQ(error.error().message, QStringLiteral("boom"));
    }
    // Had the responder merely been destroyed during the throw, the host would have reported a
    // dropped reply.
    EXPECT_TRUE(violations().isEmpty());
}

TEST_F(Channels, AsyncHandlerAnswersOnce) {
    MethodChannel hostSide(host, "m");
    // No responder is passed here: co_return is the success answer and an exception is the
    // failure. NotImplementedError becomes MissingPluginException at the caller, while the other
    // two exceptions both arrive as PlatformException. The call is taken by value so that it lives
    // in the coroutine frame.
    hostSide.setAsyncMethodCallHandler([](MethodCall call) -> QCoro::Task<Value> {
        if (call.method == "throwPlatform") {
            throw PlatformException("code", QStringLiteral("message"));
        }
        if (call.method == "notImplemented") {
            throw NotImplementedError();
        }
        if (call.method == "throwOther") {
            throw std::logic_error("other");
        }
        co_return Value("ok");
    });
    MethodChannel appSide(app, "m");
    EXPECT_EQ(test::runTask(appSide.invokeMethodAsync("fine")), Value("ok"));
    EXPECT_THROW(test::runTask(appSide.invokeMethodAsync("throwPlatform")), PlatformException);
    EXPECT_THROW(test::runTask(appSide.invokeMethodAsync("notImplemented")),
                 MissingPluginException);
    EXPECT_THROW(test::runTask(appSide.invokeMethodAsync("throwOther")), PlatformException);
}

TEST_F(Channels, MalformedCallGetsAnErrorAnswer) {
    MethodChannel hostSide(host, "m");
    bool called = false;
    hostSide.setMethodCallHandler([&](const MethodCall &, std::shared_ptr<MethodResponder> r) {
        called = true;
        r->success();
    });
    // Sent through the raw messenger, since a MethodChannel would encode a valid call. The byte ff
    // cannot start a method name, so decoding fails before the handler is reached, yet the caller
    // still gets an error envelope and not an empty reply.
    const QByteArray reply = test::runTask(app.sendAsync("m", QByteArray::fromHex("ff")));
    const MethodResult result = StandardMethodCodec::decodeEnvelope(reply);
    ASSERT_TRUE(std::holds_alternative<MethodError>(result));
    EXPECT_EQ(std::get<MethodError>(result).code, "malformed_call");
    EXPECT_FALSE(called);
}

// A producer that records what the channel asks of it and emits nothing by itself; the tests send
// events through the stored sink.
class CountingStream final : public StreamHandler {
public:
    // Returning no error accepts the subscription. The sink is stored even when refusing, so a
    // non-null sink shows only that the listen request arrived.
    std::optional<MethodError> onListen(const Value &arguments,
                                        std::shared_ptr<EventSink> sink) override {
        listenArguments = arguments;
        this->sink = std::move(sink);
        return refuse ? std::optional<MethodError>(MethodError{"refused", std::nullopt, nullptr})
                      : std::nullopt;
    }
    // The stored sink is left in place, so being cancelled does not by itself drop it.
    std::optional<MethodError> onCancel(const Value &) override {
        ++cancels;
        return std::nullopt;
    }
    Value listenArguments;
    std::shared_ptr<EventSink> sink;
    int cancels = 0;
    bool refuse = false;
};

TEST_F(Channels, EventChannelDeliversEventsErrorsAndEnd) {
    auto handler = std::make_shared<CountingStream>();
    EventChannel hostSide(host, "e");
    hostSide.setStreamHandler(handler);

    EventChannel appSide(app, "e");
    QObject owner;
    auto *subscription = appSide.receiveBroadcastStream(Value("args"), &owner);
    QList<Value> events;
    QList<QString> errors;
    bool done = false;
    // Connecting after the subscription is created loses nothing, because the host can answer only
    // once the event loop runs.
    QObject::connect(subscription, &EventSubscription::event, &owner,
                     [&](const Value &v) { events << v; });
    QObject::connect(subscription, &EventSubscription::error, &owner,
                     [&](const MethodError &e) { errors << e.code; });
    QObject::connect(subscription, &EventSubscription::done, &owner, [&] { done = true; });

    ASSERT_TRUE(test::pumpUntil([&] { return handler->sink != nullptr; }));
    EXPECT_EQ(handler->listenArguments, Value("args"));
    // An error does not end the stream: "e1" goes to the error signal and the 2 after it still
    // arrives. The event sent after endOfStream must not, which leaves two events.
    handler->sink->success("MPMusicPlaybackStatePlaying");
    handler->sink->error("e1");
    handler->sink->success(2);
    handler->sink->endOfStream();
    handler->sink->success("after end");
    ASSERT_TRUE(test::pumpUntil([&] { return done; }));
    EXPECT_EQ(events, (QList<Value>{"MPMusicPlaybackStatePlaying", 2}));
    EXPECT_EQ(errors, QList<QString>{"e1"});
}

TEST_F(Channels, CancellingStopsTheProducer) {
    auto handler = std::make_shared<CountingStream>();
    EventChannel hostSide(host, "e");
    hostSide.setStreamHandler(handler);
    EventChannel appSide(app, "e");
    auto subscription = std::unique_ptr<EventSubscription>(appSide.receiveBroadcastStream());
    ASSERT_TRUE(test::pumpUntil([&] { return handler->sink != nullptr; }));
    // A separate reference keeps the sink alive, so it can still be asked for its state after the
    // cancel.
    const auto sink = handler->sink;
    // Destroying the subscription is the cancel. The request travels as a message, so the handler
    // learns of it only while the loop is pumped.
    subscription.reset();
    ASSERT_TRUE(test::pumpUntil([&] { return handler->cancels == 1; }));
    EXPECT_FALSE(sink->isActive());
}

TEST_F(Channels, RefusedSubscriptionReportsTheError) {
    auto handler = std::make_shared<CountingStream>();
    // Set before the stream is requested, since onListen reads it when the request arrives.
    handler->refuse = true;
    EventChannel hostSide(host, "e");
    hostSide.setStreamHandler(handler);
    EventChannel appSide(app, "e");
    QObject owner;
    auto *subscription = appSide.receiveBroadcastStream(nullptr, &owner);
    QString code;
    QObject::connect(subscription, &EventSubscription::error, &owner,
                     [&](const MethodError &e) { code = e.code; });
    // An accepted stream would leave the code empty and this wait would fail.
    ASSERT_TRUE(test::pumpUntil([&] { return !code.isEmpty(); }));
    EXPECT_EQ(code, "refused");
}

} // namespace
} // namespace lirva::toolkit
