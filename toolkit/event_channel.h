#pragma once

#include "toolkit/binary_messenger.h"
#include "toolkit/method_call.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::toolkit {

// The producer's handle on one listening consumer. Events sent after the end
// of the stream, or after the consumer cancelled, are dropped.
class EventSink {
public:
    EventSink(BinaryMessenger &messenger, QString channel);

    void success(const Value &event);
    void error(const QString &code, const std::optional<QString> &message = std::nullopt,
               const Value &details = nullptr);
    void endOfStream();
    [[nodiscard]] bool isActive() const { return m_active; }

private:
    friend class EventChannel;
    QPointer<BinaryMessenger> m_messenger;
    QString m_channel;
    bool m_active = true;
};

// Producer side of an event channel.
class StreamHandler {
public:
    virtual ~StreamHandler() = default;
    // Returning an error refuses the subscription.
    virtual std::optional<MethodError> onListen(const Value &arguments,
                                                std::shared_ptr<EventSink> sink) = 0;
    virtual std::optional<MethodError> onCancel(const Value &arguments) = 0;
};

// Consumer side of one subscription. Signals are emitted on the main thread.
class EventSubscription : public QObject {
    Q_OBJECT
public:
    ~EventSubscription() override;

    // Stops the stream; no signal follows.
    void cancel();
    [[nodiscard]] bool isActive() const { return m_active; }

signals:
    void event(const lirva::toolkit::Value &value);
    void error(const lirva::toolkit::MethodError &error);
    void done();

private:
    friend class EventChannel;
    EventSubscription(BinaryMessenger &messenger, QString channel, QObject *parent);
    void handleMessage(const QByteArray &message);

    QPointer<BinaryMessenger> m_messenger;
    QString m_channel;
    bool m_active = true;
};

// A named event channel with the standard method codec: "listen" and
// "cancel" calls from the consumer, success/error envelopes for events and
// the empty message for the end of the stream.
class EventChannel {
public:
    EventChannel(BinaryMessenger &messenger, QString name);

    [[nodiscard]] const QString &name() const { return m_name; }

    // Producer side. A null handler removes it.
    void setStreamHandler(std::shared_ptr<StreamHandler> handler);

    // Consumer side: one active subscription per channel name (a new one
    // replaces the previous one's handler). The subscription is owned by
    // `parent` when given.
    [[nodiscard]] EventSubscription *receiveBroadcastStream(const Value &arguments = nullptr,
                                                            QObject *parent = nullptr);

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_name;
};

} // namespace lirva::toolkit
