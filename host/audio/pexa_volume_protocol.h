#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace lirva::host::audio {

// The companion volume app's current output.
struct PexaVolumeState {
    QString outputId;
    std::uint32_t coreAudioDeviceId = 0;
    QString outputName;
    double volume = 0.0;
    bool muted = false;
    bool canSetVolume = false;
    bool canMute = false;

    bool operator==(const PexaVolumeState &) const = default;

    // A non-empty output id, a device, and a finite volume within 0…1.
    [[nodiscard]] bool isValid() const;
};

// One request of the host.
struct PexaVolumeRequest {
    static constexpr qsizetype kMaxRequestIdBytes = 128;

    qint64 version = 1;
    QString requestId;
    QString method;
    std::optional<QString> outputId;
    std::optional<double> volume;
    std::optional<bool> muted;

    [[nodiscard]] static PexaVolumeRequest get(QString requestId);
    [[nodiscard]] bool isValid() const;
};

// One message of the companion.
struct PexaVolumeMessage {
    qint64 version = 0;
    std::optional<QString> requestId;
    std::optional<PexaVolumeState> state;
    std::optional<QString> error;

    // One line's JSON object. Throws PexaVolumeDecodeError for anything else
    // (not JSON or not UTF-8, a wrong type, a missing required key, an empty
    // line). Says nothing about the version or the state's validity.
    [[nodiscard]] static PexaVolumeMessage decode(const QByteArray &line);
    // Version 1, and a valid state when there is one.
    [[nodiscard]] bool isAccepted() const;
};

class PexaVolumeDecodeError : public std::runtime_error {
public:
    explicit PexaVolumeDecodeError(const std::string &what) : std::runtime_error(what) {}
};

// How a companion request or connection ended badly. The first five kinds
// are the protocol's own failures; `transport` and `decoding` pass through
// an error of the socket or of reading a line, with its description.
class PexaVolumeFailure {
public:
    enum class Kind {
        rejected,
        unavailable,
        outputChanged,
        protocolError,
        timedOut,
        transport,
        decoding
    };

    explicit PexaVolumeFailure(Kind kind, QString detail = {})
        : m_kind(kind), m_detail(std::move(detail)) {}
    static PexaVolumeFailure rejected(QString reason) {
        return PexaVolumeFailure(Kind::rejected, std::move(reason));
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The companion's reason (rejected) or the passed-through description.
    [[nodiscard]] const QString &detail() const { return m_detail; }
    // The case name; for `rejected` followed by the reason as a quoted
    // literal in parentheses; the description for a passed-through error.
    [[nodiscard]] QString text() const;

    bool operator==(const PexaVolumeFailure &) const = default;

private:
    Kind m_kind;
    QString m_detail;
};

// The line limit of the protocol, in both directions: the JSON text of one
// line, without its line feed.
inline constexpr qsizetype kPexaVolumeMaxLineBytes = 8192;

// The request as one line with its line feed; nullopt when its JSON text
// would pass the line limit.
[[nodiscard]] std::optional<QByteArray> encodePexaVolumeRequest(const PexaVolumeRequest &request);

// A random request id: a UUID in upper-case text form.
[[nodiscard]] QString newPexaVolumeRequestId();

} // namespace lirva::host::audio
