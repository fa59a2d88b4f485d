// Artwork bytes from the network or a cache file on disk. Whatever they are
// (truncated, lying about their size, not a picture), decoding must return
// either nothing or a picture of exactly the edge asked for.
#include "app/components/images/image_decode.h"

#include <QtCore/QByteArray>
#include <QtGui/QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (QGuiApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "image_decode_fuzz";
        static char *argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
    if (size < 1) {
        return 0;
    }
    // The first byte picks the edge, the rest are the file.
    const int edge = 1 + data[0] % 96;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1),
                           static_cast<qsizetype>(size - 1));
    const QImage image = lirva::app::components::images::decodeImageAtEdge(bytes, edge);
    if (!image.isNull() && image.size() != QSize(edge, edge)) {
        std::abort();
    }
    return 0;
}
