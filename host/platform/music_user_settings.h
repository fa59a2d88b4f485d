#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace lirva::host::platform {

// The user's music-service credentials on this computer: the user token
// the service issued (kept in the token vault; only files of earlier
// versions hold one) and the storefront of the account.
struct MusicUserSettings {
    std::optional<QString> userToken;
    std::optional<QString> storefront;

    bool operator==(const MusicUserSettings &) const = default;
};

// Whether `storefront` is a storefront code: two ASCII letters.
[[nodiscard]] bool isStorefrontCode(const QString &storefront);

// The per-user file that holds MusicUserSettings as a JSON object
// {"storefront": text}. Earlier versions kept the user token in it too
// ("userToken": text); MusicTokenVault moves such a token out. It is
// written readable by its owner only, and a file that others may read or
// write is not trusted.
class MusicUserSettingsFile {
public:
    // Files larger than this are not read.
    static constexpr qint64 kMaxFileBytes = 64 * 1024;

    enum class Outcome {
        Read,      // the settings were read (either value may be absent)
        Missing,   // there is no such file
        Exposed,   // others may read or change the file: not used
        Unreadable // the file cannot be read, or is not a settings object
    };

    struct Reading {
        Outcome outcome = Outcome::Missing;
        MusicUserSettings settings;
    };

    explicit MusicUserSettingsFile(QString path);

    // "<user config folder>/lirva/music-service.json" (XDG_CONFIG_HOME).
    [[nodiscard]] static QString defaultPath();

    [[nodiscard]] const QString &path() const { return m_path; }

    // Reads the file on the calling thread (it is small; callers that must
    // not block read it on a worker).
    [[nodiscard]] Reading read() const;
    // Replaces the file atomically, readable and writable by its owner only;
    // false when that failed. Invalid values are not written.
    bool write(const MusicUserSettings &settings) const;

    // The settings in a file's bytes; none when the bytes are not a
    // settings object. A token that may not go into a request header
    // (isHeaderSafeToken) and a storefront that is not a code read as
    // absent.
    [[nodiscard]] static std::optional<MusicUserSettings> parse(const QByteArray &bytes);

private:
    QString m_path;
};

} // namespace lirva::host::platform
