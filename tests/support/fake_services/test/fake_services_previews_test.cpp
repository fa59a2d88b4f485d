/*
 * Fetches preview clips from the running fakes over HTTP and checks how songs link to them, how
 * long they last and how byte ranges are cut from them. The fixture starts the services and
 * returns each answer as raw bytes with its headers, so the same call serves JSON and sound. One
 * test follows the link inside a song, while the two parameterised suites ask for the clip's path
 * directly. Lengths are read from the container itself, and a chosen length is set before the clip
 * is fetched.
 */
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace lirva::test {
namespace {

using PreviewsJson = nlohmann::ordered_json;

struct PreviewsAnswer {
    int status = 0;
    QByteArray contentType;
    // Empty when the answer has no such header.
    QByteArray contentRange;
    QByteArray body;
};

class FakeServicesPreviews : public ::testing::Test {
protected:
    FakeServicesPreviews() {
        EXPECT_TRUE(services.start(0)) << services.errorString().toStdString();
    }

    // The Range header is sent only when a range is given, so the default asks for the whole body.
    // Waiting pumps the event loop, without which the reply would never finish.
    PreviewsAnswer fetch(const QUrl &url, const QByteArray &range = {}) {
        QNetworkRequest request(url);
        if (!range.isEmpty()) {
            request.setRawHeader("Range", range);
        }
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        EXPECT_TRUE(pumpUntil([&reply]() { return reply->isFinished(); }))
            << url.toString().toStdString();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                reply->rawHeader("Content-Range"), reply->readAll()};
    }

    // Makes an absolute URL from the running services' authority, so it is of use only after they
    // have started.
    QUrl music(const QString &path) const {
        return QUrl(QStringLiteral("http://") + services.musicAuthority() + path);
    }

    FakeServices services;
    QNetworkAccessManager network;
};

TEST_F(FakeServicesPreviews, EverySongOfAnAnswerCarriesAPreviewThatIsServedAsAudio) {
    const PreviewsAnswer songs =
        fetch(music(QStringLiteral("/v1/catalog/us/songs?ids=700000001,700000002")));
    ASSERT_EQ(songs.status, 200);
    // This parse throws on malformed JSON, which GoogleTest reports as a failure of the test.
    const PreviewsJson parsed = PreviewsJson::parse(songs.body.toStdString());
    ASSERT_EQ(parsed["data"].size(), 2U);
    QStringList urls;
    for (const PreviewsJson &song : parsed["data"]) {
        const PreviewsJson &previews = song["attributes"]["previews"];
        ASSERT_EQ(previews.size(), 1U) << song.dump();
        urls << QString::fromStdString(previews[0]["url"].get<std::string>());
    }
    // The link must be absolute and name the same authority the test uses, since it is fetched as
    // it stands.
    EXPECT_EQ(urls[0], music(QStringLiteral("/previews/700000001")).toString());

    const PreviewsAnswer clip = fetch(QUrl(urls[0]));
    ASSERT_EQ(clip.status, 200);
    EXPECT_TRUE(clip.contentType == "audio/mp4" || clip.contentType == "audio/wav")
        << clip.contentType.toStdString();
    // A few seconds of sound is well over 20 kB in either format.
    EXPECT_GT(clip.body.size(), 20'000);
    // An MP4 starts with a four-byte box size followed by the type "ftyp", hence offset 4; a WAV
    // has its "RIFF" mark at the very start.
    if (clip.contentType == "audio/mp4") {
        EXPECT_EQ(clip.body.mid(4, 4), "ftyp");
    } else {
        EXPECT_EQ(clip.body.left(4), "RIFF");
    }

    // Album tracks carry previews too, as the catalogue's answers do.
    const PreviewsAnswer album = fetch(music(QStringLiteral("/v1/catalog/us/albums/800000001")));
    const PreviewsJson albums = PreviewsJson::parse(album.body.toStdString());
    const PreviewsJson &track = albums["data"][0]["relationships"]["tracks"]["data"][0];
    EXPECT_EQ(track["attributes"]["previews"].size(), 1U) << track.dump();
}

// How long a clip lasts, in ms, from its container: the movie header's
// duration in an MP4 ("mvhd", version 0 or 1), or the data size of a WAV
// (16-bit stereo at 44.1 kHz). -1 when neither can be read.
qint64 previewClipLengthMs(const QByteArray &clip) {
    // Reads four bytes, highest first: 00 00 AC 44 gives 44100. The cast to uchar keeps bytes from
    // 0x80 up from being sign-extended over the others. The caller must have checked that the
    // bytes exist.
    const auto big32 = [&clip](qsizetype at) {
        qint64 value = 0;
        for (qsizetype i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<uchar>(clip.at(at + i));
        }
        return value;
    };
    if (clip.startsWith("RIFF")) {
        const qsizetype data = clip.indexOf("data");
        // The tag's four letters are followed by a four-byte size, so eight bytes must be there
        // before it is read.
        if (data < 0 || data + 8 > clip.size()) {
            return -1;
        }
        // WAV sizes have the lowest byte first. The top byte is widened before its shift, so that
        // a size of 2 GiB or more does not turn negative.
        const qint64 bytes = static_cast<uchar>(clip.at(data + 4)) |
                             (static_cast<uchar>(clip.at(data + 5)) << 8) |
                             (static_cast<uchar>(clip.at(data + 6)) << 16) |
                             (qint64{static_cast<uchar>(clip.at(data + 7))} << 24);
        // One second takes 44,100 * 4 = 176,400 bytes, so 882,000 bytes give 5000 ms.
        return bytes * 1000 / (44'100 * 4);
    }
    const qsizetype header = clip.indexOf("mvhd");
    // Offsets count from the tag, not from the start of its box. The farthest read, a wide
    // duration, ends at 24 + 4 + 8 = 36 bytes, within the 40 checked here.
    if (header < 0 || header + 40 > clip.size()) {
        return -1;
    }
    const bool wide = clip.at(header + 4) == 1;
    // After the version and flags: two times of 4 bytes (8 when wide), the
    // time scale, then the duration (4 or 8 bytes).
    const qsizetype scaleAt = header + 8 + (wide ? 16 : 8);
    // The scale is in units per second and sits 16 bytes after the tag, or 24 when wide.
    const qint64 scale = big32(scaleAt);
    const qint64 duration =
        wide ? (big32(scaleAt + 4) << 32) | big32(scaleAt + 8) : big32(scaleAt + 4);
    // A scale of 1000 and a duration of 5000 give 5000 ms; a zero scale gives -1 instead of a
    // division by zero.
    return scale > 0 ? duration * 1000 / scale : -1;
}

struct PreviewLengthCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    // 0: the fakes' own length.
    int chosenMs;
    qint64 expectedMs;
};

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class FakeServicesPreviewLengths
    : public FakeServicesPreviews
    , public ::testing::WithParamInterface<PreviewLengthCase> {};

TEST_P(FakeServicesPreviewLengths, AClipLastsAsLongAsTheServicesOwnOrAsTheTestChose) {
    const auto &c = GetParam();
    // Zero skips the setter, which leaves the services' own length in force.
    if (c.chosenMs > 0) {
        services.setPreviewClipMs(c.chosenMs);
    }
    const PreviewsAnswer clip = fetch(music(QStringLiteral("/previews/700000001")));
    ASSERT_EQ(clip.status, 200);
    // AAC pads a clip by a frame or two.
    EXPECT_NEAR(double(previewClipLengthMs(clip.body)), double(c.expectedMs), 100.0)
        << clip.contentType.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, FakeServicesPreviewLengths,
                         ::testing::Values(PreviewLengthCase{"asTheServicesPreviews", 0, 30'000},
                                           PreviewLengthCase{"shortForATest", 5'000, 5'000}),
                         [](const ::testing::TestParamInfo<PreviewLengthCase> &info) {
                             return info.param.name;
                         });

struct PreviewRangeCase {
    const char *name;
    const char *range;
    int status;
    // Of the whole clip; -1: to its end.
    qsizetype first;
    // Inclusive, as in the HTTP header: 0 to 99 is 100 bytes.
    qsizetype last;
};

class FakeServicesPreviewRanges
    : public FakeServicesPreviews
    , public ::testing::WithParamInterface<PreviewRangeCase> {};

TEST_P(FakeServicesPreviewRanges, AByteRangeIsAnsweredAsAPartOfTheClip) {
    const auto &c = GetParam();
    const QUrl url = music(QStringLiteral("/previews/700000001"));
    const QByteArray whole = fetch(url).body;
    // Makes sure that the satisfiable ranges, up to the one from byte 500, lie inside the clip.
    ASSERT_GT(whole.size(), 1'000);
    const PreviewsAnswer part = fetch(url, c.range);
    EXPECT_EQ(part.status, c.status);
    if (c.status != 206) {
        EXPECT_EQ(part.contentRange, "bytes */" + QByteArray::number(whole.size()));
        return;
    }
    const qsizetype last = c.last < 0 ? whole.size() - 1 : c.last;
    // A negative first counts from the end: with 50,000 bytes, -10 gives 49,990 and last is
    // 49,999, which makes ten bytes.
    const qsizetype first = c.first < 0 ? whole.size() + c.first : c.first;
    EXPECT_EQ(part.body, whole.mid(first, last - first + 1));
    EXPECT_EQ(part.contentRange, "bytes " + QByteArray::number(first) + '-' +
                                     QByteArray::number(last) + '/' +
                                     QByteArray::number(whole.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeServicesPreviewRanges,
    ::testing::Values(PreviewRangeCase{"firstBytes", "bytes=0-99", 206, 0, 99},
                      PreviewRangeCase{"toTheEnd", "bytes=500-", 206, 500, -1},
                      PreviewRangeCase{"lastBytes", "bytes=-10", 206, -10, -1},
                      PreviewRangeCase{"pastTheEnd", "bytes=99999999-", 416, 0, 0},
                      PreviewRangeCase{"notBytes", "lines=1-2", 416, 0, 0}),
    [](const ::testing::TestParamInfo<PreviewRangeCase> &info) { return info.param.name; });

} // namespace
} // namespace lirva::test
