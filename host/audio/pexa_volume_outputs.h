#pragma once

#include "host/audio/audio_hal.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QThreadPool>

#include <functional>
#include <vector>

namespace lirva::host::audio {

namespace PexaVolumeRoute {

// One audio device with what the companion ownership rule needs.
struct Output {
    AudioDeviceId deviceID = kNoAudioDevice;
    QString name;
    QString manufacturer;
    bool isUSB = false;
    bool hasOutput = false;

    bool operator==(const Output &) const = default;
};

} // namespace PexaVolumeRoute

using PexaVolumeOutputList = std::vector<PexaVolumeRoute::Output>;

// Every device of the sound system in its order; devices without output
// channels are listed too. Facts that cannot be read are empty or false; a
// list that cannot be read is empty.
[[nodiscard]] PexaVolumeOutputList readOutputDevices(AudioHal &hal);

// Where the device list is read: a serial worker off the main thread.
class OutputListReadQueue {
public:
    virtual ~OutputListReadQueue() = default;
    // Runs `read` off the caller's thread, one read at a time, then `done`
    // with its result on `context`'s thread; `done` is dropped once
    // `context` is gone.
    virtual void post(std::function<PexaVolumeOutputList()> read, QObject *context,
                      std::function<void(PexaVolumeOutputList)> done) = 0;
};

// The production queue: one worker thread of its own.
class SerialOutputListReadQueue final : public OutputListReadQueue {
public:
    SerialOutputListReadQueue();
    ~SerialOutputListReadQueue() override;
    void post(std::function<PexaVolumeOutputList()> read, QObject *context,
              std::function<void(PexaVolumeOutputList)> done) override;

private:
    QThreadPool m_pool;
};

// The list of the system's audio devices, re-read whenever the set of
// devices or the default output changes. At most one read runs at a time;
// any number of change reports during a read cause exactly one further
// read, and only a list read after the last report is published.
// Main thread only; reads run on the queue.
class PexaVolumeOutputs : public QObject {
    Q_OBJECT
public:
    PexaVolumeOutputs(AudioHal &hal, OutputListReadQueue &queue, QObject *parent = nullptr);
    ~PexaVolumeOutputs() override;

    // Installs the listeners and reads; only the first call does anything.
    void start();
    // Counts a change report and reads again (later, when a read runs).
    void invalidate();

    [[nodiscard]] const PexaVolumeOutputList &current() const { return m_current; }
    [[nodiscard]] bool isStarted() const { return m_started; }
    [[nodiscard]] bool isReading() const { return m_reading; }
    // Runs once after the next published read.
    void addWaiter(std::function<void()> waiter);

signals:
    // The published list differs from the one before.
    void changed();

private:
    void scheduleRead();
    void finishRead(PexaVolumeOutputList list, quint64 generation);

    AudioHal &m_hal;
    OutputListReadQueue &m_queue;
    PexaVolumeOutputList m_current;
    std::vector<AudioListenerId> m_listeners;
    bool m_started = false;
    bool m_reading = false;
    quint64 m_generation = 0;
    std::vector<std::function<void()>> m_waiters;
};

} // namespace lirva::host::audio
