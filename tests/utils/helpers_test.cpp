/*
 * Covers the small helpers that the rest of the code builds on: catalogue ids, texts, colours,
 * collections, ratings, batched loading, lazy values and directories. Most are plain functions
 * checked by input and result, with tables for ids and colours. The others depend on calls that
 * follow one another: the batch loader records the groups it is given, the lazy value counts its
 * attempts, and the directory helper works on temporary folders that are removed with their
 * objects. Many cases concern what happens to missing, malformed or failing input.
 */
#include "utils/base_exception.h"
#include "utils/color_extensions.h"
#include "utils/directory_helper.h"
#include "utils/iterable_extensions.h"
#include "utils/lazy.h"
#include "utils/limit_function.h"
#include "utils/rating_type.h"
#include "utils/x_string.h"

#include "tests/support/run_task.h"
#include "tests/utils/log_capture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::utils {
namespace {

// The three answers are independent of each other: an imported id is an album or a playlist and a
// Spotify id at the same time.
struct IdCase {
    std::string name;
    std::optional<QString> id;
    bool album;
    bool playlist;
    bool spotify;
};

class CatalogueIdTest : public testing::TestWithParam<IdCase> {};

TEST_P(CatalogueIdTest, TellsKindsApart) {
    EXPECT_EQ(XNAppleString::isAlbum(GetParam().id), GetParam().album);
    EXPECT_EQ(XNAppleString::isPlaylist(GetParam().id), GetParam().playlist);
    EXPECT_EQ(XNAppleString::isSpotifyType(GetParam().id), GetParam().spotify);
}

// The prefix decides. Digits alone mean an album, sp.a an imported album and sp.p an imported
// playlist, whereas a station with ra belongs to none of the three kinds. An absent id answers
// false throughout.
INSTANTIATE_TEST_SUITE_P(
    Ids, CatalogueIdTest,
    testing::Values(IdCase{"Digits", QStringLiteral("1440881047"), true, false, false},
                    IdCase{"CataloguePlaylist", QStringLiteral("pl.u-abc"), false, true, false},
                    IdCase{"ShortPlaylist", QStringLiteral("p.xyz"), false, true, false},
                    IdCase{"AllSongs", QStringLiteral("id.all"), false, true, false},
                    IdCase{"Station", QStringLiteral("ra.123"), false, false, false},
                    IdCase{"ImportedAlbum", QStringLiteral("sp.a-9"), true, false, true},
                    IdCase{"ImportedPlaylist", QStringLiteral("sp.p-9"), false, true, true},
                    IdCase{"Absent", std::nullopt, false, false, false}),
    [](const testing::TestParamInfo<IdCase> &info) { return info.param.name; });

TEST(XStringTest, TextHelpers) {
    EXPECT_TRUE(XNString::isNullOrEmpty(std::nullopt));
    EXPECT_TRUE(XNString::isNullOrEmpty(QString()));
    EXPECT_FALSE(XNString::isNullOrEmpty(QStringLiteral(" Null ")));
    // With the second argument set, the word null counts as empty too, whatever its case and the
    // spaces around it.
    EXPECT_TRUE(XNString::isNullOrEmpty(QStringLiteral(" Null "), true));
    EXPECT_EQ(XNString::toValue(QStringLiteral("null")), std::nullopt);
    EXPECT_EQ(XNString::toValue(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(XNString::toInt(QStringLiteral("ff"), 16), 255);
    // A fraction isn't cut down to 1; the text as a whole has to be an integer.
    EXPECT_EQ(XNString::toInt(QStringLiteral("1.5")), std::nullopt);
    EXPECT_EQ(XNString::toDouble(QStringLiteral(" 1.5 ")), 1.5);
    // One size fills both placeholders, and it is cut off rather than rounded: 300.7 gives 300.
    EXPECT_EQ(XString::imageUrl(QStringLiteral("https://a.test/{w}x{h}bb.jpg"), 300.7),
              QStringLiteral("https://a.test/300x300bb.jpg"));
}

struct ColorCase {
    std::string name;
    QString text;
    // Alpha comes first in the number, then red, green and blue.
    std::optional<QRgb> expected;
};

class ColorTest : public testing::TestWithParam<ColorCase> {};

TEST_P(ColorTest, ParsesHexTexts) {
    const std::optional<QColor> color = MapOptStringToColor::toColor(GetParam().text);
    // The UTF-8 parser gets the same text and has to agree with the QString one, also where bytes
    // and characters differ in number.
    const std::optional<QColor> fromUtf8 =
        MapOptStringToColor::toColorUtf8(GetParam().text.toStdString());
    // Both checks stop the test on failure, so the optionals are not dereferenced empty below.
    ASSERT_EQ(color.has_value(), GetParam().expected.has_value());
    ASSERT_EQ(fromUtf8.has_value(), GetParam().expected.has_value());
    if (GetParam().expected) {
        EXPECT_EQ(color->rgba(), *GetParam().expected);
        EXPECT_EQ(fromUtf8->rgba(), *GetParam().expected);
        EXPECT_EQ(MapStringToColor::toRColor(GetParam().text).rgba(), *GetParam().expected);
    } else if (GetParam().text != QStringLiteral("null")) {
        EXPECT_THROW((void)MapStringToColor::toRColor(GetParam().text),
                     WrongColorHexFormatException);
    }
}

// Six digits get full opacity, so #2ebd59 becomes FF2EBD59, while eight digits bring their own
// alpha in front. Other lengths are refused, as is a second hash. The sign and the leading space
// are cases that a general number parser might let through.
INSTANTIATE_TEST_SUITE_P(
    Colors, ColorTest,
    testing::Values(ColorCase{"SixDigitsOpaque", QStringLiteral("#2ebd59"), 0xFF2EBD59U},
                    ColorCase{"EightDigits", QStringLiteral("802EBD59"), 0x802EBD59U},
                    ColorCase{"FiveDigits", QStringLiteral("#2ebd5"), std::nullopt},
                    ColorCase{"NotHex", QStringLiteral("#zzzzzz"), std::nullopt},
                    ColorCase{"SignedHex", QStringLiteral("+2ebd59"), std::nullopt},
                    ColorCase{"NullWord", QStringLiteral("null"), std::nullopt},
                    ColorCase{"UpperCase", QStringLiteral("#A0B1C2"), 0xFFA0B1C2U},
                    ColorCase{"TwoHashes", QStringLiteral("##2ebd59"), std::nullopt},
                    ColorCase{"SevenDigits", QStringLiteral("2ebd59a"), std::nullopt},
                    ColorCase{"NineDigits", QStringLiteral("#802ebd59a"), std::nullopt},
                    ColorCase{"Empty", QString(), std::nullopt},
                    // Six characters, eight bytes in UTF-8.
                    ColorCase{"BeyondAscii", QStringLiteral("2ebd\u00e9\u00e9"), std::nullopt},
                    // Eight characters, one of them a full-width digit.
                    ColorCase{"FullWidthDigit", QStringLiteral("802ebd5\uff19"), std::nullopt},
                    ColorCase{"Spaced", QStringLiteral(" 2ebd59"), std::nullopt}),
    [](const testing::TestParamInfo<ColorCase> &info) { return info.param.name; });

TEST(ColorExtensionsTest, ColorCodeAndDartStyleText) {
    EXPECT_EQ(ColorExtensions::colorCode(QColor(255, 0, 0)), QStringLiteral("FFFF0000"));
    // The text form that Dart gives a colour is accepted as well, with its wrapper and the 0x
    // prefix.
    EXPECT_EQ(MapStringToColor::toRColor(QStringLiteral("Color(0xff2ebd59)")).rgba(), 0xFF2EBD59U);
}

TEST(IterableTest, CollectionHelpers) {
    const std::vector<int> numbers{3, 4, 5};
    EXPECT_EQ(XNIterable::firstOrDefault(numbers), 3);
    EXPECT_EQ(XNIterable::lastOrDefault(numbers), 5);
    EXPECT_EQ(XNIterable::firstOrDefault(std::vector<int>{}), std::nullopt);
    bool orElseCalled = false;
    EXPECT_EQ(XNIterable::firstOrNullWhere(
                  numbers, [](int n) { return n > 9; }, [&orElseCalled]() { orElseCalled = true; }),
              std::nullopt);
    // The fallback runs when nothing matches, and the result stays empty all the same.
    EXPECT_TRUE(orElseCalled);
    EXPECT_EQ(XNIterable::firstOrNullWhere(numbers, [](int n) { return n % 2 == 0; }), 4);

    const std::vector<std::pair<QString, int>> pairs{{"a", 1}, {"a", 2}};
    const auto byKey = XNIterable::toDictionary(pairs, [](const auto &pair) { return pair.first; });
    // Both pairs have the key "a" and the later one wins. Filling a standard map with emplace
    // would keep the first.
    EXPECT_EQ(byKey.at(QStringLiteral("a")).second, 2);

    const std::optional<std::vector<std::optional<int>>> maybe =
        std::vector<std::optional<int>>{1, std::nullopt, 3};
    EXPECT_EQ(OptXIterable::safeList(maybe), (std::vector<int>{1, 3}));
    EXPECT_TRUE(OptXIterable::safeList<int>(std::nullopt).empty());
    // The empty entry is skipped before the function is called, 1 is mapped to nothing and
    // dropped, and 3 becomes 30.
    EXPECT_EQ(OptXIterable::safeCompactMap(
                  maybe, [](int n) { return n > 1 ? std::optional<int>(n * 10) : std::nullopt; }),
              (std::vector<int>{30}));

    const std::map<QString, std::optional<int>> map{{"kept", 1}, {"gone", std::nullopt}};
    const auto compacted = XMap::compact(map);
    EXPECT_EQ(compacted.size(), 1U);
    // Compacting returns a new map; the source keeps its empty entry.
    EXPECT_EQ(map.size(), 2U);
}

TEST(RatingTypeTest, NumbersRoundTrip) {
    EXPECT_EQ(RatingTypes::toNumber(RatingType::loadingState), 100);
    EXPECT_EQ(RatingTypes::fromNumber(-1), RatingType::dislike);
    // The way back isn't symmetric: loadingState is written as 100, but 100 is read as unrated.
    EXPECT_EQ(RatingTypes::fromNumber(100), RatingType::unrated);
    EXPECT_EQ(RatingTypes::toString(RatingType::like), QStringLiteral("RatingType.like"));
}

TEST(LimitFunctionTest, BatchesOneAfterAnother) {
    std::vector<std::optional<QString>> ids;
    for (int i = 0; i < 45; ++i) {
        ids.emplace_back(QString::number(i));
    }
    // The empty id makes 46 entries. It has to go before the batches are cut: cutting first would
    // give sizes of 19, 20 and 6 instead of 20, 20 and 5.
    ids.insert(ids.begin() + 3, std::nullopt);
    std::vector<int> batchSizes;
    const auto loader = [&batchSizes](QString joined) -> QCoro::Task<std::vector<QString>> {
        // The loader receives a whole batch as one text joined by commas, so counting the parts
        // gives the batch size.
        const QStringList parts = joined.split(QLatin1Char(','));
        batchSizes.push_back(static_cast<int>(parts.size()));
        co_return std::vector<QString>(parts.begin(), parts.end());
    };
    const auto items = test::runTask(LimitFunction<QString>::getAsync(ids, loader, 20));
    EXPECT_EQ(batchSizes, (std::vector<int>{20, 20, 5}));
    ASSERT_EQ(items.size(), 45U);
    // The first and last items show that results are joined in the order of the ids.
    EXPECT_EQ(items.front(), QStringLiteral("0"));
    EXPECT_EQ(items.back(), QStringLiteral("44"));
}

TEST(LimitFunctionTest, FailingBatchFailsTheCall) {
    const std::vector<std::optional<QString>> ids{QStringLiteral("1"), QStringLiteral("2")};
    const auto loader = [](QString) -> QCoro::Task<std::vector<int>> {
        throw std::runtime_error("service down");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of being carried by the task.
        co_return {};
    };
    EXPECT_THROW((void)test::runTask(LimitFunction<int>::getAsync(ids, loader, 1)),
                 std::runtime_error);
    // No id is left after the empty one is dropped, so the loader must not be called; it would
    // throw.
    EXPECT_TRUE(test::runTask(LimitFunction<int>::getAsync({std::nullopt}, loader, 1)).empty());
}

TEST(LazyTest, FailingProducerIsLoggedAndRetried) {
    const test::LogCapture logs;
    int attempts = 0;
    Lazy<int> lazy([&attempts]() {
        if (++attempts == 1) {
            throw std::runtime_error("not yet");
        }
        return 7;
    });
    // The first attempt throws; the error is logged and the caller gets nothing.
    EXPECT_EQ(lazy.valueOrDefault(), std::nullopt);
    EXPECT_EQ(lazy(), 7);
    EXPECT_EQ(lazy(), 7);
    // Three reads cost two attempts: the failure isn't kept, so the second read tries again, and
    // the third reuses the 7.
    EXPECT_EQ(attempts, 2);
    const auto entries = logs.entriesOf(QStringLiteral("core"));
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].record.message, QStringLiteral("Lazy<int> initFunc exception."));
    EXPECT_EQ(entries[0].record.tag, QStringLiteral("Lazy"));
}

TEST(DirectoryHelperTest, MakesThePrefixSubfolders) {
    // Two separate roots, so that a mix-up of library and temporary folder would show in the
    // paths.
    QTemporaryDir library;
    QTemporaryDir temporary;
    const DirectoryHelper helper(QStringLiteral("com.lirva.test"), library.path(),
                                 temporary.path());
    EXPECT_EQ(helper.getDirectory(FolderType::library),
              QDir(library.path()).filePath(QStringLiteral("com.lirva.test")));
    EXPECT_TRUE(QDir(helper.getLibraryDirectory()).exists());
    EXPECT_EQ(helper.getTemporaryDirectory(),
              QDir(temporary.path()).filePath(QStringLiteral("com.lirva.test")));
    EXPECT_TRUE(QDir(helper.getTemporaryDirectory()).exists());
}

TEST(DirectoryHelperTest, UncreatableSubfolderFallsBackOrFails) {
    QTemporaryDir root;
    // A plain file with the prefix as its name occupies the path, so no folder can be created
    // there.
    QFile blocker(QDir(root.path()).filePath(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const DirectoryHelper helper(QStringLiteral("taken"), root.path(), root.path());
    // The two folders treat the same obstacle differently: the library falls back to its root,
    // while the temporary folder raises.
    EXPECT_EQ(helper.getLibraryDirectory(), root.path());
    EXPECT_THROW((void)helper.getTemporaryDirectory(), BaseException);
    // A prefix that leads out of the root isn't followed; the root itself is returned.
    EXPECT_EQ(DirectoryHelper(QStringLiteral("../escape"), root.path(), root.path())
                  .getLibraryDirectory(),
              root.path());
}

} // namespace
} // namespace lirva::utils
