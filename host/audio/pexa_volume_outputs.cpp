/*
 * Keeps a list of the audio devices current without reading them on the owner's thread. A reported
 * change raises a generation number and starts a read on the queue unless one is running. The
 * result comes back to the owner's thread, where it is accepted only if the generation hasn't
 * moved; then listeners and waiters are told.
 */
#include "host/audio/pexa_volume_outputs.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <algorithm>

namespace lirva::host::audio {

// A failed device listing gives the same empty list as having no devices; a failed name or
// manufacturer only leaves that text empty.
PexaVolumeOutputList readOutputDevices(AudioHal &hal) {
    const std::optional<std::vector<AudioDeviceId>> ids = hal.devices();
    if (!ids) {
        return {};
    }
    PexaVolumeOutputList outputs;
    outputs.reserve(ids->size());
    for (const AudioDeviceId id : *ids) {
        PexaVolumeRoute::Output output;
        output.deviceID = id;
        output.isUSB = hal.transport(id) == AudioTransport::usb;
        output.name = hal.name(id).value_or(QString());
        output.manufacturer = hal.manufacturer(id).value_or(QString());
        const auto channels = hal.outputChannels(id);
        // Channel counts of {0, 2} make an output; {0}, an empty list or a failed read do not.
        output.hasOutput = channels && std::any_of(channels->begin(), channels->end(),
                                                   [](std::uint32_t count) { return count != 0; });
        outputs.push_back(std::move(output));
    }
    return outputs;
}

SerialOutputListReadQueue::SerialOutputListReadQueue() {
    // With one thread, reads run one at a time in the order they were posted.
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("lirva.pexa-volume.outputs"));
}

SerialOutputListReadQueue::~SerialOutputListReadQueue() {
    m_pool.waitForDone();
}

void SerialOutputListReadQueue::post(std::function<PexaVolumeOutputList()> read, QObject *context,
                                     std::function<void(PexaVolumeOutputList)> done) {
    QPointer<QObject> guard(context);
    m_pool.start([read = std::move(read), guard, done = std::move(done)]() {
        PexaVolumeOutputList list = read();
        QObject *target = guard.data();
        if (target == nullptr) {
            return;
        }
        // Queued to the context's thread, where the guard is checked again
        // (the object may go while the call waits).
        QMetaObject::invokeMethod(
            target,
            [guard, done, list = std::move(list)]() mutable {
                if (guard) {
                    done(std::move(list));
                }
            },
            Qt::QueuedConnection);
    });
}

PexaVolumeOutputs::PexaVolumeOutputs(AudioHal &hal, OutputListReadQueue &queue, QObject *parent)
    : QObject(parent), m_hal(hal), m_queue(queue) {}

PexaVolumeOutputs::~PexaVolumeOutputs() {
    for (const AudioListenerId id : m_listeners) {
        m_hal.removeListener(id);
    }
}

void PexaVolumeOutputs::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    // Listening begins before the first read, so a change during that read raises the generation
    // and causes another.
    for (const SystemAudioProperty property :
         {SystemAudioProperty::devices, SystemAudioProperty::defaultOutputDevice}) {
        const AudioListenerId id =
            m_hal.addSystemListener(property, this, [this]() { invalidate(); });
        if (id != 0) {
            m_listeners.push_back(id);
        }
    }
    invalidate();
}

// Bursts collapse into one more read: if a read began at generation 1 and two changes make it 3,
// its result is dropped and a single read for 3 follows.
void PexaVolumeOutputs::invalidate() {
    ++m_generation;
    if (!m_reading) {
        scheduleRead();
    }
}

// Starts no read itself: the waiter runs once, after the next accepted list, even if that list is
// unchanged.
void PexaVolumeOutputs::addWaiter(std::function<void()> waiter) {
    m_waiters.push_back(std::move(waiter));
}

void PexaVolumeOutputs::scheduleRead() {
    m_reading = true;
    const quint64 generation = m_generation;
    // The read captures the HAL and not this object, so it may finish after this object is gone;
    // the HAL must outlive it.
    AudioHal *hal = &m_hal;
    m_queue.post(
        [hal]() { return readOutputDevices(*hal); }, this,
        [this, generation](PexaVolumeOutputList list) { finishRead(std::move(list), generation); });
}

void PexaVolumeOutputs::finishRead(PexaVolumeOutputList list, quint64 generation) {
    m_reading = false;
    if (generation != m_generation) {
        // Reported changes came in while reading: this list may be stale.
        scheduleRead();
        return;
    }
    const bool differs = list != m_current;
    m_current = std::move(list);
    // Taken out before anything is called, so a waiter added by a callback waits for the next
    // read.
    const std::vector<std::function<void()>> waiters = std::exchange(m_waiters, {});
    if (differs) {
        emit changed();
    }
    for (const auto &waiter : waiters) {
        waiter();
    }
}

} // namespace lirva::host::audio
