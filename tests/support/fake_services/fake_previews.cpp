#include "tests/support/fake_services/fake_previews.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <array>
#include <future>
#include <map>
#include <mutex>
#include <utility>

namespace lirva::test {

namespace {

using PreviewJson = nlohmann::ordered_json;

// A major pentatonic scale from A3 up: pleasant in any order.
constexpr std::array<double, FakePreviews::kTones> kPreviewPitchesHz{
    220.0, 246.94, 277.18, 329.63, 369.99, 440.0, 493.88, 554.37};

// The clips of this process, by tone and length: every instance (a test
// starts the fakes many times) shares them, and a clip is made once. A
// clip, once made, is never moved or freed, so a reference to it stays good.
class PreviewClipCache {
public:
    static PreviewClipCache &instance() {
        static PreviewClipCache cache;
        return cache;
    }

    // Starts making the clip on a worker unless it is made or being made.
    std::shared_future<ToneClip> start(int tone, int clipMs) {
        const std::lock_guard lock(m_mutex);
        auto &slot = m_clips[{tone, clipMs}];
        if (!slot.valid()) {
            slot = std::async(std::launch::async, [tone, clipMs]() {
                       return makeToneClip(ToneClip::Format::mp4Aac,
                                           kPreviewPitchesHz.at(static_cast<size_t>(tone)), clipMs);
                   }).share();
        }
        return slot;
    }

private:
    PreviewClipCache() = default;
    ~PreviewClipCache() {
        // The workers only read constants; they are waited for, not abandoned.
        for (auto &[key, clip] : m_clips) {
            clip.wait();
        }
    }

    std::mutex m_mutex;
    std::map<std::pair<int, int>, std::shared_future<ToneClip>> m_clips;
};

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

FakePreviews::FakePreviews(int clipMs) {
    setClipMs(clipMs);
}

void FakePreviews::setClipMs(int clipMs) {
    m_clipMs = std::max(clipMs, 100);
}

void FakePreviews::prepare() {
    for (int tone = 0; tone < kTones; ++tone) {
        PreviewClipCache::instance().start(tone, m_clipMs);
    }
}

const ToneClip &FakePreviews::clipFor(const QString &songId) {
    uint sum = 0;
    for (const QChar c : songId) {
        sum = sum * 31U + c.unicode();
    }
    const auto tone = static_cast<int>(sum % kTones);
    // The shared state outlives this future: the cache keeps a copy.
    return PreviewClipCache::instance().start(tone, m_clipMs).get();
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
