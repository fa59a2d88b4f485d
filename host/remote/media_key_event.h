#pragma once

#include <QtCore/QtGlobal>

#include <optional>

namespace lirva::host::remote {

// A media-key event in the packed form the key decoding works on: the
// system-defined event type with its auxiliary control-button subtype, the
// data word (key code in bits 16-31, key state in bits 8-15, repeat flag in
// bit 0) and the modifier flags. Desktop sources (the window's key events,
// the MPRIS player calls) produce these, so one decoder serves them all.
struct MediaKeyEvent {
    static constexpr int kSystemDefinedType = 14;
    static constexpr int kAuxControlButtonsSubtype = 8;
    static constexpr quint8 kKeyDown = 0x0A;
    static constexpr quint8 kKeyUp = 0x0B;
    static constexpr quint64 kShiftFlag = 0x20000;
    static constexpr quint64 kOptionFlag = 0x80000;

    int type = kSystemDefinedType;
    int subtype = kAuxControlButtonsSubtype;
    quint32 data1 = 0;
    quint64 modifierFlags = 0;

    [[nodiscard]] quint16 keyCode() const { return static_cast<quint16>(data1 >> 16); }
    [[nodiscard]] quint8 keyState() const { return static_cast<quint8>((data1 >> 8) & 0xFF); }
    [[nodiscard]] bool isRepeat() const { return (data1 & 1U) != 0; }

    [[nodiscard]] static MediaKeyEvent pack(quint16 keyCode, quint8 keyState, bool repeat,
                                            quint64 modifierFlags = 0) {
        MediaKeyEvent event;
        event.data1 = (static_cast<quint32>(keyCode) << 16) |
                      (static_cast<quint32>(keyState) << 8) | (repeat ? 1U : 0U);
        event.modifierFlags = modifierFlags;
        return event;
    }

    bool operator==(const MediaKeyEvent &) const = default;
};

// The key codes of the media keys.
namespace media_key {
inline constexpr quint16 kSoundUp = 0;
inline constexpr quint16 kSoundDown = 1;
inline constexpr quint16 kMute = 7;
inline constexpr quint16 kPlay = 16;
inline constexpr quint16 kNext = 17;
inline constexpr quint16 kPrevious = 18;
inline constexpr quint16 kFast = 19;
inline constexpr quint16 kRewind = 20;
} // namespace media_key

} // namespace lirva::host::remote
