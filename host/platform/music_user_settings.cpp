/*
 * Loads and stores the user token and storefront as a JSON object. Reading checks the file's kind,
 * permissions and size before its bytes reach the parser, which drops unusable entries one by one.
 * Writing is stricter: one bad entry refuses the whole write. Both sides apply the same token and
 * storefront checks.
 */
#include "host/platform/music_user_settings.h"

#include "host/platform/music_web_api.h"
#include "utils/bounded_json.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <filesystem>
#include <system_error>

namespace lirva::host::platform {

namespace {

// A missing key and a value of another type both give none; get() would throw on a non-string.
std::optional<QString> textEntry(const utils::Json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

// One of these bits is enough for read() to answer Exposed: mode 0640 is refused, 0600 passes.
constexpr QFileDevice::Permissions kOthersMayTouch =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
    QFileDevice::WriteOther;

} // namespace

// Compares ASCII ranges, so letters of other alphabets fail: "de" and "DE" pass, "dé" does not.
bool isStorefrontCode(const QString &storefront) {
    if (storefront.size() != 2) {
        return false;
    }
    for (const QChar c : storefront) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))) {
            return false;
        }
    }
    return true;
}

MusicUserSettingsFile::MusicUserSettingsFile(QString path) : m_path(std::move(path)) {}

QString MusicUserSettingsFile::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/lirva/music-service.json");
}

// None means the bytes are not a JSON object; an object without usable entries gives empty
// settings. A numeric userToken beside the storefront "DE" yields no token and "de".
std::optional<MusicUserSettings> MusicUserSettingsFile::parse(const QByteArray &bytes) {
    utils::Json value;
    try {
        value = utils::BoundedJson::parse(bytes);
    } catch (const utils::Json::exception &) {
        return std::nullopt;
    }
    if (!value.is_object()) {
        return std::nullopt;
    }
    MusicUserSettings settings;
    if (const auto token = textEntry(value, "userToken"); token && isHeaderSafeToken(*token)) {
        settings.userToken = token;
    }
    if (const auto storefront = textEntry(value, "storefront");
        storefront && isStorefrontCode(*storefront)) {
        settings.storefront = storefront->toLower();
    }
    return settings;
}

MusicUserSettingsFile::Reading MusicUserSettingsFile::read() const {
    const QFileInfo info(m_path);
    if (!info.exists()) {
        return {Outcome::Missing, {}};
    }
    if (!info.isFile()) {
        return {Outcome::Unreadable, {}};
    }
    if ((info.permissions() & kOthersMayTouch) != 0) {
        return {Outcome::Exposed, {}};
    }
    if (info.size() > kMaxFileBytes) {
        return {Outcome::Unreadable, {}};
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {Outcome::Unreadable, {}};
    }
    // The file may have grown since its size was checked; asking for one byte over the limit
    // reveals that without reading it all.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        return {Outcome::Unreadable, {}};
    }
    const auto settings = parse(bytes);
    if (!settings) {
        return {Outcome::Unreadable, {}};
    }
    return {Outcome::Read, *settings};
}

bool MusicUserSettingsFile::write(const MusicUserSettings &settings) const {
    // Built from an empty object, so an entry unset in `settings` leaves the file. The token vault
    // relies on this to take the token out.
    utils::Json value = utils::Json::object();
    if (settings.userToken) {
        if (!isHeaderSafeToken(*settings.userToken)) {
            return false;
        }
        value["userToken"] = settings.userToken->toStdString();
    }
    if (settings.storefront) {
        if (!isStorefrontCode(*settings.storefront)) {
            return false;
        }
        value["storefront"] = settings.storefront->toLower().toStdString();
    }
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        return false;
    }
    // Written beside the target, created readable by the owner only from the
    // first byte, then renamed over it: a reader sees the old or the new
    // file, never a half-written or briefly exposed one.
    const QString temporary = m_path + QStringLiteral(".new");
    // A leftover from an interrupted write would make the NewOnly open fail.
    QFile::remove(temporary);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return false;
    }
    const QByteArray bytes = QByteArray::fromStdString(value.dump(2));
    // Flushing brings out buffered write errors, such as a full disk, while the old file is still
    // in place.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(temporary);
        return false;
    }
    // This rename replaces an existing target, which QFile::rename refuses to do.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary).toStdString()),
                            std::filesystem::path(QFile::encodeName(m_path).toStdString()), error);
    if (error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace lirva::host::platform
