#include "tests/support/fake_services/fake_previews.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <array>

namespace lirva::test {

namespace {

using PreviewJson = nlohmann::ordered_json;

// A major pentatonic scale from A3 up: pleasant in any order.
constexpr std::array<double, FakePreviews::kTones> kPreviewPitchesHz{
    220.0, 246.94, 277.18, 329.63, 369.99, 440.0, 493.88, 554.37};

QList<ToneClip> makePreviewClips() {
    QList<ToneClip> clips;
    for (const double pitch : kPreviewPitchesHz) {
        clips.append(makeToneClip(ToneClip::Format::mp4Aac, pitch, FakePreviews::kClipMs));
    }
    return clips;
}

// "bytes=a-b", "bytes=a-" or "bytes=-n" within a body of `size` bytes:
// the first and last byte; none when the header asks for something else.
std::optional<std::pair<qsizetype, qsizetype>> previewRange(const QByteArray &header,
                                                            qsizetype size) {
    static const QRegularExpression form(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(header.trimmed()));
    if (!match.hasMatch() || size == 0) {
        return std::nullopt;
    }
    const QString first = match.captured(1);
    const QString last = match.captured(2);
    if (first.isEmpty() && last.isEmpty()) {
        return std::nullopt;
    }
    if (first.isEmpty()) {
        const qsizetype suffix = std::min<qsizetype>(last.toLongLong(), size);
        return std::make_pair(size - suffix, size - 1);
    }
    const qsizetype from = first.toLongLong();
    const qsizetype to =
        last.isEmpty() ? size - 1 : std::min<qsizetype>(last.toLongLong(), size - 1);
    if (from >= size || to < from) {
        return std::nullopt;
    }
    return std::make_pair(from, to);
}

} // namespace

FakePreviews::~FakePreviews() {
    // The worker only reads constants; it is waited for, not abandoned.
    if (m_making.valid()) {
        m_making.wait();
    }
}

void FakePreviews::prepare() {
    if (!m_making.valid() && !m_clips) {
        m_making = std::async(std::launch::async, &makePreviewClips);
    }
}

const ToneClip &FakePreviews::clipFor(const QString &songId) {
    if (!m_clips) {
        prepare();
        m_clips = m_making.get();
    }
    uint sum = 0;
    for (const QChar c : songId) {
        sum = sum * 31U + c.unicode();
    }
    return m_clips->at(static_cast<qsizetype>(sum % kTones));
}

std::optional<FakeHttpReply> FakePreviews::answer(const FakeHttpRequest &request,
                                                  const QStringList &parts) {
    if (parts.size() != 2 || parts[0] != QStringLiteral("previews") || parts[1].isEmpty()) {
        return std::nullopt;
    }
    const ToneClip &clip = clipFor(parts[1]);
    FakeHttpReply reply{200, clip.contentType(), clip.bytes};
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    const auto header = request.headers.find("range");
    if (header == request.headers.end()) {
        return reply;
    }
    const auto range = previewRange(header->second, clip.bytes.size());
    if (!range) {
        FakeHttpReply refused{416, clip.contentType(), {}};
        refused.headers.emplace_back("Content-Range",
                                     "bytes */" + QByteArray::number(clip.bytes.size()));
        return refused;
    }
    reply.status = 206;
    reply.body = clip.bytes.mid(range->first, range->second - range->first + 1);
    reply.headers.emplace_back("Content-Range", "bytes " + QByteArray::number(range->first) + '-' +
                                                    QByteArray::number(range->second) + '/' +
                                                    QByteArray::number(clip.bytes.size()));
    return reply;
}

void FakePreviews::addTo(PreviewJson &value, const QString &base) {
    if (value.is_array()) {
        for (PreviewJson &item : value) {
            addTo(item, base);
        }
        return;
    }
    if (!value.is_object()) {
        return;
    }
    const auto type = value.find("type");
    const auto id = value.find("id");
    const auto attributes = value.find("attributes");
    if (type != value.end() && *type == "songs" && id != value.end() && id->is_string() &&
        attributes != value.end() && attributes->is_object() && !attributes->contains("previews")) {
        (*attributes)["previews"] = PreviewJson::array(
            {PreviewJson{{"url", (base + QStringLiteral("/previews/")).toStdString() +
                                     id->get<std::string>()}}});
    }
    for (auto &[key, member] : value.items()) {
        if (member.is_structured()) {
            addTo(member, base);
        }
    }
}

} // namespace lirva::test
