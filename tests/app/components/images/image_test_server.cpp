/*
 * Serves generated PNG pictures to image tests from one catch-all handler. Each request is
 * recorded first, then answered by the oldest queued failure if there is one, and otherwise by a
 * picture of the size its path names. A queued failure is used up by one request, so failures
 * queued together hit successive requests in order, whatever their paths.
 */
#include "tests/app/components/images/image_test_server.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>

namespace lirva::app::components::images::test {

ImageTestServer::ImageTestServer() {
    m_server.server().setMissingHandler(
        [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            const QString path = request.url().path();
            static const QRegularExpression size(QStringLiteral("/(\\d+)x(\\d+)\\.png$"));
            const QRegularExpressionMatch match = size.match(path);
            Seen seen{path, 0, 0};
            if (match.hasMatch()) {
                // toInt gives 0 for a number too large for an int, so such a path gets the 404
                // below, as a zero size does.
                seen.width = match.captured(1).toInt();
                seen.height = match.captured(2).toInt();
            }
            m_seen.push_back(seen);
            if (!m_failures.empty()) {
                const int status = m_failures.front();
                m_failures.pop_front();
                // 0 is the mark garbageNext queues: the status and type say PNG, so the client can
                // only fail when it decodes the bytes.
                if (status == 0) {
                    responder.write(QByteArray("\x89PNG but then nothing"), "image/png",
                                    QHttpServerResponder::StatusCode::Ok);
                } else {
                    responder.write(QByteArray("failed"), "text/plain",
                                    static_cast<QHttpServerResponder::StatusCode>(status));
                }
                return;
            }
            if (!match.hasMatch() || seen.width < 1 || seen.height < 1 || seen.width > 4096 ||
                seen.height > 4096) {
                responder.write(QByteArray("no such artwork"), "text/plain",
                                QHttpServerResponder::StatusCode::NotFound);
                return;
            }
            QImage image(seen.width, seen.height, QImage::Format_RGB32);
            image.fill(QColor(0x3A, 0x7B, 0xD5));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            responder.write(bytes, "image/png", QHttpServerResponder::StatusCode::Ok);
        });
}

QString ImageTestServer::urlTemplate(const QString &name) const {
    QString base = m_server.baseUrl().toString();
    // A base ending in a slash would otherwise give a path starting with "//art".
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QStringLiteral("/art/%1/{w}x{h}.png").arg(name);
}

} // namespace lirva::app::components::images::test
