/*
 * Checks which artwork and preview addresses survive when a songs response is decoded. Each test
 * wraps one member, given as JSON text, in a response with a single song, decodes it and compares
 * the addresses that are left. A member that cannot be used is dropped alone, and the song around
 * it is still decoded.
 */
#include "host/platform/music_web_resources.h"

#include <gtest/gtest.h>

namespace lirva::host::platform {
namespace {

struct ArtworkCase {
    const char *name;
    // The song's "artwork" member, as JSON text; empty: none.
    const char *artwork;
    // No value means that the song has no cover address, whether the member was absent or its
    // address was refused.
    std::optional<QString> expected;
};

class SongArtworkTest : public testing::TestWithParam<ArtworkCase> {};

TEST_P(SongArtworkTest, TheCoverAddressIsAWebAddressAt512Pixels) {
    const auto &c = GetParam();
    // The body is left open inside "attributes" so that the artwork member can be added, or left
    // out entirely, before the closing brackets.
    QByteArray body = R"({"data":[{"id":"1440857781","type":"songs","attributes":{)"
                      R"("name":"Morning Tide","artistName":"Ayla")";
    if (*c.artwork != '\0') {
        body += QByteArray(R"(,"artwork":)") + c.artwork;
    }
    body += "}}]}";
    const QList<Song> songs = decodeSongsResponse(body);
    // This has to stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(songs.size(), 1);
    EXPECT_EQ(songs.front().artworkUrl, c.expected);
}

// Both placeholders become 512, so "{w}x{h}bb.jpg" turns into "512x512bb.jpg" whatever width the
// response states. The script case needs the raw string delimiter j, because its text contains a
// bracket followed by a quote, which would end a plain raw string early.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongArtworkTest,
    testing::Values(ArtworkCase{"template",
                                R"({"url":"https://art.example/a/{w}x{h}bb.jpg","width":3000})",
                                QStringLiteral("https://art.example/a/512x512bb.jpg")},
                    ArtworkCase{"loopbackHttp",
                                R"({"url":"http://127.0.0.1:8123/artwork/h/{w}x{h}bb.png"})",
                                QStringLiteral("http://127.0.0.1:8123/artwork/h/512x512bb.png")},
                    ArtworkCase{"localFile", R"({"url":"file:///etc/passwd"})", std::nullopt},
                    ArtworkCase{"script", R"j({"url":"javascript:alert(1)"})j", std::nullopt},
                    ArtworkCase{"noHost", R"({"url":"https:///{w}.jpg"})", std::nullopt},
                    ArtworkCase{"notText", R"({"url":42})", std::nullopt},
                    ArtworkCase{"notAnObject", R"("https://art.example/a.jpg")", std::nullopt},
                    ArtworkCase{"absent", "", std::nullopt}),
    [](const testing::TestParamInfo<ArtworkCase> &info) { return info.param.name; });

// Unlike the artwork, the previews text is put into the body in every case, so it must be valid
// JSON; "null" stands for the JSON null.
struct PreviewCase {
    const char *name;
    // The song's "previews" member, as JSON text.
    const char *previews;
    QStringList expected;
};

class SongPreviewTest : public testing::TestWithParam<PreviewCase> {};

TEST_P(SongPreviewTest, ThePreviewClipsAreKeptAtWebAddressesOnly) {
    const auto &c = GetParam();
    const QByteArray body = QByteArray(R"({"data":[{"id":"1440857781","type":"songs",)"
                                       R"("attributes":{"name":"Morning Tide","previews":)") +
                            c.previews + "}}]}";
    const QList<Song> songs = decodeSongsResponse(body);
    // The song must be there even when its previews are not a list, as only the clips are dropped.
    ASSERT_EQ(songs.size(), 1);
    QStringList urls;
    // The addresses are gathered in the order of the song's list, so the comparison checks the
    // order as well as the contents.
    for (const Preview &preview : songs.front().previews) {
        urls << preview.url;
    }
    EXPECT_EQ(urls, c.expected);
}

// Unusable elements are skipped without ending the list: in the mixed case five are left out and
// the sixth is kept. With five good addresses the first four stay and the fifth is cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongPreviewTest,
    testing::Values(PreviewCase{"one",
                                R"([{"url":"https://audio.example/p/a.m4a"}])",
                                {QStringLiteral("https://audio.example/p/a.m4a")}},
                    PreviewCase{"twoInOrder",
                                R"([{"url":"http://127.0.0.1:47811/previews/1.m4a"},)"
                                R"({"url":"https://audio.example/p/b.m4a","hlsUrl":"x"}])",
                                {QStringLiteral("http://127.0.0.1:47811/previews/1.m4a"),
                                 QStringLiteral("https://audio.example/p/b.m4a")}},
                    PreviewCase{"localFileAndOddElementsLeftOut",
                                R"([{"url":"file:///etc/passwd"},5,null,{"url":42},{},)"
                                R"({"url":"https://audio.example/p/c.m4a"}])",
                                {QStringLiteral("https://audio.example/p/c.m4a")}},
                    PreviewCase{"notAList", R"({"url":"https://audio.example/p/a.m4a"})", {}},
                    PreviewCase{"null", "null", {}},
                    PreviewCase{"atMostFour",
                                R"([{"url":"https://a.example/1"},{"url":"https://a.example/2"},)"
                                R"({"url":"https://a.example/3"},{"url":"https://a.example/4"},)"
                                R"({"url":"https://a.example/5"}])",
                                {QStringLiteral("https://a.example/1"),
                                 QStringLiteral("https://a.example/2"),
                                 QStringLiteral("https://a.example/3"),
                                 QStringLiteral("https://a.example/4")}}),
    [](const testing::TestParamInfo<PreviewCase> &info) { return info.param.name; });

} // namespace
} // namespace lirva::host::platform
