/*
 * Checks the binary message format from both sides: values must survive encoding and decoding, and
 * chosen messages must match byte for byte. A message is a type byte followed by its content, with
 * sizes in front of texts, lists and maps and padding in front of doubles. Handmade hex and small
 * message builders supply input the encoder would not write, such as cut-off values, repeated keys
 * or very deep nesting. Refused input has to end in CodecError.
 */
#include "toolkit/standard_message_codec.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace lirva::toolkit {
namespace {

// The name becomes part of the test's name, so it must be unique in its suite and hold only
// letters, digits and underscores.
struct RoundTripCase {
    const char *name;
    Value value;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, DecodesToTheSameValueAndKind) {
    const Value &original = GetParam().value;
    const Value decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(original));
    EXPECT_EQ(decoded, original);
    // Equality may not tell numbers of different kinds apart, so the kind is compared too: 3.0
    // must not come back as the integer 3.
    EXPECT_EQ(decoded.type(), original.type());
    EXPECT_EQ(decoded.dump(), original.dump()); // key order kept
}

// The keys are deliberately out of alphabetical order: a codec that sorted them would give alpha,
// mid, zeta and a different dump.
Value nestedMap() {
    Value map = Value::object();
    map["zeta"] = 1;
    map["alpha"] = Value::array({1, 2.5, "three", nullptr, false});
    map["mid"] = Value::object({{"inner", Value::array()}});
    return map;
}

// The integers sit on the edges of the two widths: 2147483647 is the last that fits 32 bits,
// 2147483648 the first that does not. The text of 70,000 bytes is longer than 65,535, so its size
// does not fit two bytes.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, RoundTrip,
    ::testing::Values(
        RoundTripCase{"null", nullptr}, RoundTripCase{"true", true}, RoundTripCase{"false", false},
        RoundTripCase{"zero", 0}, RoundTripCase{"negativeInt32", -2147483648LL},
        RoundTripCase{"maxInt32", 2147483647LL}, RoundTripCase{"int64", 2147483648LL},
        RoundTripCase{"minInt64", std::numeric_limits<std::int64_t>::min()},
        RoundTripCase{"doubleWithoutFraction", 3.0}, RoundTripCase{"double", -0.125},
        RoundTripCase{"emptyText", ""}, RoundTripCase{"unicodeText", "Grüße — 你好 🎵"},
        RoundTripCase{"longText", std::string(70'000, 'x')},
        RoundTripCase{"bytes", Value::binary({0, 1, 2, 255})},
        RoundTripCase{"emptyList", Value::array()},
        RoundTripCase{"mixedList", Value::array({1, "a", 2.0, Value::array({true})})},
        RoundTripCase{"emptyMap", Value::object()}, RoundTripCase{"nestedMap", nestedMap()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StandardMessageCodec, KeepsIntegerAndDoubleApart) {
    EXPECT_TRUE(StandardMessageCodec::decode(StandardMessageCodec::encode(3)).is_number_integer());
    EXPECT_TRUE(StandardMessageCodec::decode(StandardMessageCodec::encode(3.0)).is_number_float());
}

TEST(StandardMessageCodec, UsesTheCompactWireForm) {
    // Type 03, then the value 1 in four bytes, lowest first. The text below is type 07, size 2 and
    // its two bytes. The double has type 06 at offset 0, seven bytes of padding, then its eight
    // bytes from offset 8.
    EXPECT_EQ(StandardMessageCodec::encode(1).toHex(), QByteArray("0301000000"));
    EXPECT_EQ(StandardMessageCodec::encode("hi").toHex(), QByteArray("07026869"));
    // A double is aligned to 8 bytes from the start of the message.
    EXPECT_EQ(StandardMessageCodec::encode(1.0).toHex(),
              QByteArray("0600000000000000000000000000f03f"));
}

// The wire has signed 64-bit integers only. Cast to one, this maximum would silently arrive as -1.
TEST(StandardMessageCodec, RefusesUnsignedBeyondInt64) {
    EXPECT_THROW(StandardMessageCodec::encode(Value(std::numeric_limits<std::uint64_t>::max())),
                 CodecError);
}

TEST(StandardMessageCodec, DecodesTypedListsAsPlainLists) {
    // Int32 list [1, -1]: type 9, size 2, aligned to 4, then two values.
    const QByteArray message = QByteArray::fromHex("0902000001000000ffffffff");
    // Type and size take two bytes, so two zero bytes bring the first number to offset 4. The
    // result is an ordinary list; the element width is not kept.
    EXPECT_EQ(StandardMessageCodec::decode(message), Value::array({1, -1}));
}

struct MalformedCase {
    const char *name;
    const char *hex;
};

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, IsAClearErrorNotACrash) {
    EXPECT_THROW(StandardMessageCodec::decode(QByteArray::fromHex(GetParam().hex)), CodecError);
}

// Many cases promise more than they hold: "0705616263" claims 5 bytes of text and has 3, and
// "0cfe1027" claims 0x2710 = 10,000 elements with no byte left. "0000" is a complete null followed
// by one byte too many. In "0702c328" the byte c3 opens a two-byte character that 28 cannot
// continue. The blank in one hex string is harmless, as fromHex skips it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Malformed,
    ::testing::Values(MalformedCase{"unknownType", "63"}, MalformedCase{"truncatedInt32", "030100"},
                      MalformedCase{"truncatedInt64", "04010000"},
                      MalformedCase{"truncatedDouble", "06000000000000000000"},
                      MalformedCase{"textLongerThanMessage", "0705616263"},
                      MalformedCase{"hugeTextSize", "07ffffffff7f61"},
                      MalformedCase{"truncatedTwoByteSize", "07fe01"},
                      MalformedCase{"listCountLargerThanMessage", "0cfe1027"},
                      MalformedCase{"truncatedListElement", "0c020301000000"},
                      MalformedCase{"mapWithIntegerKey", "0d010301000000 00"},
                      MalformedCase{"mapCountLargerThanMessage", "0dff00000010"},
                      MalformedCase{"trailingBytes", "0000"},
                      MalformedCase{"largeIntUnsupported", "050131"},
                      MalformedCase{"invalidUtf8", "0702c328"},
                      MalformedCase{"typedListTooLong", "0aff0000001000000000000000"}),
    [](const auto &info) { return std::string(info.param.name); });

// `lists` one-element lists, each holding the next, around a null.
QByteArray standardCodecNestedLists(int lists) {
    QByteArray message;
    // Lists have no closing mark, so writing the openings is enough: two lists around a null are
    // 0c 01 0c 01 00.
    for (int i = 0; i < lists; ++i) {
        message.append("\x0c\x01", 2);
    }
    message.append('\0');
    return message;
}

// Depth costs the sender only two bytes a level, so the 257 lists refused here are a message of
// just 515 bytes. Both sides of the limit are checked.
TEST(StandardMessageCodec, DecodesNestingUpTo256ListsAndRefusesDeeper) {
    EXPECT_NO_THROW(StandardMessageCodec::decode(standardCodecNestedLists(256)));
    EXPECT_THROW(StandardMessageCodec::decode(standardCodecNestedLists(257)), CodecError);
}

// A map message whose keys are `keys`, in order, each with a null value.
QByteArray standardCodecMapMessage(const std::vector<std::string> &keys) {
    QByteArray message;
    message.append('\x0d');
    // 254 announces a size in two bytes, low byte first: 720 is 0x02d0, written fe d0 02. The same
    // form is used for small maps, so three keys give fe 03 00.
    message.append(static_cast<char>(254));
    message.append(static_cast<char>(keys.size() & 0xff));
    message.append(static_cast<char>(keys.size() >> 8));
    for (const std::string &key : keys) {
        message.append('\x07');
        // The length is written as one plain byte, so keys have to stay shorter than 254 bytes,
        // where the longer size forms begin.
        message.append(static_cast<char>(key.size()));
        message.append(key.data(), static_cast<qsizetype>(key.size()));
        message.append('\0');
    }
    return message;
}

std::vector<std::string> standardCodecKeys(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) {
        keys.push_back("key-" + std::to_string(i));
    }
    return keys;
}

TEST(StandardMessageCodec, DecodesAMapOf720KeysInOrder) {
    const std::vector<std::string> keys = standardCodecKeys(720);
    const Value decoded = StandardMessageCodec::decode(standardCodecMapMessage(keys));
    ASSERT_TRUE(decoded.is_object());
    ASSERT_EQ(decoded.size(), 720U);
    std::size_t index = 0;
    for (const auto &[key, item] : decoded.items()) {
        // Sorted as text, key-10 would come before key-2, so this fails if the order of arrival is
        // lost.
        EXPECT_EQ(key, "key-" + std::to_string(index));
        EXPECT_TRUE(item.is_null());
        ++index;
    }
    // Encoding again must give the same bytes. This works because 720 needs the two-byte size that
    // the builder writes for any count.
    EXPECT_EQ(StandardMessageCodec::encode(decoded), standardCodecMapMessage(keys));
}

TEST(StandardMessageCodec, RefusesARepeatedMapKey) {
    // {"a": 1, "a": 2}
    EXPECT_THROW(StandardMessageCodec::decode(QByteArray::fromHex("0d02"
                                                                  "0701610301000000"
                                                                  "0701610302000000")),
                 CodecError);
    // Among many keys, the repeat far from the first.
    std::vector<std::string> keys = standardCodecKeys(720);
    // The last key becomes a second "key-3", 716 entries after the first, so comparing neighbours
    // would not find it.
    keys[719] = keys[3];
    EXPECT_THROW(StandardMessageCodec::decode(standardCodecMapMessage(keys)), CodecError);
    // Among a few keys.
    EXPECT_THROW(StandardMessageCodec::decode(standardCodecMapMessage({"x", "y", "x"})),
                 CodecError);
    // Keys differing only in length or case are different keys.
    EXPECT_EQ(StandardMessageCodec::decode(standardCodecMapMessage({"a", "A", "aa", ""})).size(),
              4U);
}

TEST(StandardMessageCodec, AlignsDoublesFromTheStartOfTheWholeBuffer) {
    // [1.0]: list, one element, double type at 2, padding to 8, the double.
    EXPECT_EQ(StandardMessageCodec::encode(Value::array({1.0})).toHex(),
              QByteArray("0c01060000000000000000000000f03f"));
    // The two bytes in front shift the value: its type is at offset 2, five bytes of padding
    // follow, and the double starts at 8. Counted from the value's own start, it would land at 10.
    QByteArray buffer("ab");
    StandardMessageCodec::writeValue(buffer, 1.0);
    EXPECT_EQ(buffer.toHex(), QByteArray("6162060000000000000000000000f03f"));
    // The position is both input and output: it starts behind "ab" and has to end at 16, just past
    // the double.
    qsizetype position = 2;
    EXPECT_EQ(StandardMessageCodec::readValue(buffer, position), Value(1.0));
    EXPECT_EQ(position, buffer.size());
}

// The first element can be written and the second cannot, so the failure comes part-way through
// the list. A caller appending to a shared buffer must not find half a value in it.
TEST(StandardMessageCodec, ValueThatCannotBeWrittenLeavesTheBufferAlone) {
    QByteArray buffer("ab");
    EXPECT_THROW(StandardMessageCodec::writeValue(
                     buffer, Value::array({1, std::numeric_limits<std::uint64_t>::max()})),
                 CodecError);
    EXPECT_EQ(buffer, QByteArray("ab"));
}

TEST(StandardMessageCodec, LongMessageThenShortOneAreEachWrittenWhole) {
    // 200,000 texts of 12 bytes, 14 bytes each on the wire: the writer's room
    // grows many times over, and the next message on the thread starts afresh.
    Value items = Value::array();
    // Starting at 1,000,000 keeps each number at seven digits, so each text is "song-" plus seven,
    // 12 bytes in all.
    for (int i = 0; i < 200'000; ++i) {
        items.push_back("song-" + std::to_string(1'000'000 + i));
    }
    const QByteArray encoded = StandardMessageCodec::encode(items);
    // One type byte, five bytes for a size above 65,535, then 14 for each text: 2,800,006 bytes.
    EXPECT_EQ(encoded.size(), 1 + 5 + 200'000 * 14);
    EXPECT_EQ(StandardMessageCodec::decode(encoded), items);
    // Anything left from the long message would show in these few bytes.
    EXPECT_EQ(StandardMessageCodec::encode(Value::array({true, 7})).toHex(),
              QByteArray("0c02010307000000"));
}

// A null is normally written as a single 00 byte; a message without any byte is read as null too,
// not refused as cut off.
TEST(StandardMessageCodec, EmptyMessageIsNull) {
    EXPECT_TRUE(StandardMessageCodec::decode(QByteArray()).is_null());
}

} // namespace
} // namespace lirva::toolkit
