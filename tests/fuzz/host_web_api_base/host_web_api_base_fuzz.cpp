// Any bytes as a configuration file. The host takes from it either no
// address or one its catalogue may ask: https to any host, or plain http to
// a loopback host only, with nothing but a host and a port.
#include "host/platform/desktop_music_service.h"
#include "host/platform/music_web_api.h"

#include <QtCore/QByteArray>

#include <cstdlib>

namespace host_web_api_base_fuzz {

using lirva::host::platform::DesktopMusicService;
using lirva::host::platform::MusicWebApi;

void run(const std::uint8_t *data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QUrl base = DesktopMusicService::webApiBaseOfConfiguration(text);
    if (base.isEmpty()) {
        return;
    }
    if (!MusicWebApi::isAcceptableBase(base) || !base.path().isEmpty() ||
        !base.userInfo().isEmpty() || base.hasQuery() || base.hasFragment()) {
        std::abort();
    }
    if (base.scheme() == QLatin1String("http")) {
        const QString host = base.host();
        if (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost") &&
            host != QLatin1String("::1")) {
            std::abort();
        }
    } else if (base.scheme() != QLatin1String("https")) {
        std::abort();
    }
}

} // namespace host_web_api_base_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    host_web_api_base_fuzz::run(data, size);
    return 0;
}
