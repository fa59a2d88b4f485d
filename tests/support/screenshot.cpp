#include "tests/support/screenshot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QFontDatabase>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <png.h>

#include <cstdio>
#include <memory>

namespace lirva::test {

namespace {

// What Qt's PNG writer left to libpng cost most of a screenshot test: it
// tries five row filters on every row to pick the best, and compresses at
// zlib's default level. Interface pictures are flat colour, which zlib's
// fastest level packs well unfiltered, so the suite writes them that way
// (a tenth of the work, files about a third larger).
bool writePng(const QImage &source, const QString &path) {
    if (source.isNull()) {
        return false;
    }
    const bool alpha = source.hasAlphaChannel();
    const QImage image =
        source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const QByteArray name = QFile::encodeName(path);
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(name.constData(), "wb"), &std::fclose);
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports a failed write by jumping back here; nothing with a
    // destructor is created between this point and the end of the write.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y) {
        png_write_row(png, image.constScanLine(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file.release()) == 0;
}

} // namespace

bool savePng(const QImage &image, const QString &path) {
    return writePng(image, path);
}

bool savePng(const QPixmap &pixmap, const QString &path) {
    return writePng(pixmap.toImage(), path);
}

bool appTypefaceInstalled() {
    return QFontDatabase::families().contains(QStringLiteral("Inter"));
}

QString saveScreenshot(QWidget &widget, const QString &name) {
    if (!appTypefaceInstalled()) {
        qWarning("The app's typeface Inter is not installed (scripts/bootstrap installs it): "
                 "no screenshot is taken in a fallback face.");
        return {};
    }
    QString root = qEnvironmentVariable("LIRVA_TEST_OUTPUT");
    if (root.isEmpty()) {
        root = QDir::current().absoluteFilePath(QStringLiteral("test-output"));
    }
    QDir dir(root);
    if (!dir.mkpath(QStringLiteral("screenshots"))) {
        return {};
    }
    const QString path = dir.absoluteFilePath(QStringLiteral("screenshots/%1.png").arg(name));
    // A name may hold folders ("login/idle_light"): they are made first.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return {};
    }
    const QPixmap image = widget.grab();
    return savePng(image, path) ? path : QString();
}

} // namespace lirva::test
