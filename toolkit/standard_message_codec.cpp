#include "toolkit/standard_message_codec.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace lirva::toolkit {

namespace {

enum Type : quint8 {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kLargeInt = 5,
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    kFloat32List = 14,
};

// Writes in one pass through a plain pointer into a scratch buffer of the
// thread's, which grows (by doubling) only when the next item would not fit
// and is kept for the next message; the message is then copied once into
// its own buffer. Measuring the message first, so that its buffer grew
// once, walked the whole value twice, and that walk, not the writing, was
// most of the encoding; growing the message's own buffer instead copied it
// at every doubling and faulted in fresh pages each time. Alignment depends
// on the position in the whole buffer, which the writer knows. A value that
// cannot be written leaves the buffer as it found it.
class MessageEncoder {
public:
    // Writes after the end of `buffer`, whose length sets the alignment.
    explicit MessageEncoder(const QByteArray &buffer)
        : m_scratch(scratch()), m_origin(static_cast<std::size_t>(buffer.size())) {}
    MessageEncoder(const MessageEncoder &) = delete;
    MessageEncoder &operator=(const MessageEncoder &) = delete;

    ~MessageEncoder() {
        // A very long message's room is not kept for the thread's next one.
        if (m_scratch.capacity > kKeptScratch) {
            m_scratch = Scratch{};
        }
    }

    void write(const Value &value, int depth) {
        if (depth > StandardMessageCodec::kMaxDepth) {
            throw CodecError("value nested too deeply");
        }
        switch (value.type()) {
        case Value::value_t::null:
        case Value::value_t::discarded:
            room(1);
            byte(kNull);
            return;
        case Value::value_t::boolean:
            room(1);
            byte(*value.get_ptr<const Value::boolean_t *>() ? kTrue : kFalse);
            return;
        case Value::value_t::number_integer:
            integer(*value.get_ptr<const Value::number_integer_t *>());
            return;
        case Value::value_t::number_unsigned: {
            const auto unsignedValue = *value.get_ptr<const Value::number_unsigned_t *>();
            if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
                throw CodecError("integer too large for the standard codec");
            }
            integer(static_cast<qint64>(unsignedValue));
            return;
        }
        case Value::value_t::number_float: {
            room(1 + 7 + 8);
            byte(kFloat64);
            const std::size_t start = aligned(m_origin + m_position, 8) - m_origin;
            std::memset(m_scratch.bytes.get() + m_position, 0, start - m_position);
            m_position = start;
            scalar<double>(*value.get_ptr<const Value::number_float_t *>());
            return;
        }
        case Value::value_t::string:
            text(*value.get_ptr<const Value::string_t *>());
            return;
        case Value::value_t::binary: {
            const auto &bytes = *value.get_ptr<const Value::binary_t *>();
            room(1 + 5 + bytes.size());
            byte(kUint8List);
            size(bytes.size());
            raw(bytes.data(), bytes.size());
            return;
        }
        case Value::value_t::array: {
            const auto &items = *value.get_ptr<const Value::array_t *>();
            room(1 + 5);
            byte(kList);
            size(items.size());
            for (const Value &item : items) {
                write(item, depth + 1);
            }
            return;
        }
        case Value::value_t::object: {
            const auto &members = *value.get_ptr<const Value::object_t *>();
            room(1 + 5);
            byte(kMap);
            size(members.size());
            for (const auto &[key, item] : members) {
                text(key);
                write(item, depth + 1);
            }
            return;
        }
        }
        throw CodecError("value of an unknown kind");
    }

    // Appends what was written to `buffer`.
    void appendTo(QByteArray &buffer) const {
        buffer.append(m_scratch.bytes.get(), static_cast<qsizetype>(m_position));
    }

private:
    static std::size_t aligned(std::size_t position, std::size_t alignment) {
        return (position + alignment - 1) / alignment * alignment;
    }

    static bool fitsInt32(qint64 value) {
        return value >= std::numeric_limits<qint32>::min() &&
               value <= std::numeric_limits<qint32>::max();
    }

    struct Scratch {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
    };
    static constexpr std::size_t kKeptScratch = std::size_t{256} << 10;

    static Scratch &scratch() {
        thread_local Scratch kept;
        return kept;
    }

    // Makes room for `count` more bytes.
    void room(std::size_t count) {
        if (count > m_scratch.capacity - m_position) {
            grow(count);
        }
    }

    void grow(std::size_t count) {
        const std::size_t needed = m_position + count;
        const auto limit = static_cast<std::size_t>(std::numeric_limits<qsizetype>::max());
        if (needed < m_position || needed > limit - m_origin) {
            throw CodecError("value too large for the standard codec");
        }
        std::size_t capacity = std::max<std::size_t>(4096, m_scratch.capacity);
        while (capacity < needed) {
            capacity = capacity > limit / 2 ? needed : capacity * 2;
        }
        auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_position != 0) {
            std::memcpy(bytes.get(), m_scratch.bytes.get(), m_position);
        }
        m_scratch.bytes = std::move(bytes);
        m_scratch.capacity = capacity;
    }

    void byte(quint8 value) { m_scratch.bytes[m_position++] = static_cast<char>(value); }

    void raw(const void *data, std::size_t count) {
        if (count != 0) {
            std::memcpy(m_scratch.bytes.get() + m_position, data, count);
            m_position += count;
        }
    }

    template <typename T>
    void scalar(T value) {
        const T little = qToLittleEndian(value);
        raw(&little, sizeof(T));
    }

    // A size's bytes; room for them is made by the caller (at most 5).
    void size(std::size_t value) {
        if (value < 254) {
            byte(static_cast<quint8>(value));
        } else if (value <= 0xffff) {
            byte(254);
            scalar<quint16>(static_cast<quint16>(value));
        } else if (value <= 0xffffffffULL) {
            byte(255);
            scalar<quint32>(static_cast<quint32>(value));
        } else {
            throw CodecError("value too large for the standard codec");
        }
    }

    void integer(qint64 value) {
        room(1 + 8);
        if (fitsInt32(value)) {
            byte(kInt32);
            scalar<qint32>(static_cast<qint32>(value));
        } else {
            byte(kInt64);
            scalar<qint64>(value);
        }
    }

    void text(const std::string &value) {
        room(1 + 5 + value.size());
        byte(kString);
        size(value.size());
        raw(value.data(), value.size());
    }

    Scratch &m_scratch;
    // Where the message starts in the whole buffer.
    std::size_t m_origin;
    std::size_t m_position = 0;
};

// The members of a map being read, in order, refusing a repeated key. A few
// keys are compared directly; past that they are hashed, so a map of n keys
// costs n lookups rather than n * n / 2 comparisons (what the object's own
// insertion would do). Members are gathered in a vector of their own, whose
// keys may move when it grows; the object's keys are const and would be
// copied, values and all, at every growth.
class MessageMapMembers {
public:
    using Member = std::pair<std::string, Value>;

    MessageMapMembers() : m_hashed(0, Hash{&m_members}, Equal{&m_members}) {}
    MessageMapMembers(const MessageMapMembers &) = delete;
    MessageMapMembers &operator=(const MessageMapMembers &) = delete;

    // False, adding nothing, when `key` is already a member.
    bool add(std::string &&key, Value &&value) {
        m_members.emplace_back(std::move(key), std::move(value));
        if (isRepeat()) {
            m_members.pop_back();
            return false;
        }
        return true;
    }

    [[nodiscard]] Value toObject() {
        Value map = Value::object();
        auto &object = map.get_ref<Value::object_t &>();
        object.reserve(m_members.size());
        for (Member &member : m_members) {
            object.emplace_back(std::move(member.first), std::move(member.second));
        }
        return map;
    }

private:
    static constexpr std::size_t kCompareDirectly = 8;

    // Whether the last member's key is an earlier one's.
    bool isRepeat() {
        const std::size_t last = m_members.size() - 1;
        if (m_members.size() <= kCompareDirectly) {
            for (std::size_t i = 0; i < last; ++i) {
                if (m_members[i].first == m_members[last].first) {
                    return true;
                }
            }
            return false;
        }
        if (m_hashed.empty()) {
            for (std::size_t i = 0; i < last; ++i) {
                m_hashed.insert(i);
            }
        }
        return !m_hashed.insert(last).second;
    }

    // The set holds indices into the members, which stay valid as they grow.
    struct Hash {
        const std::vector<Member> *members;
        std::size_t operator()(std::size_t index) const {
            return std::hash<std::string_view>{}((*members)[index].first);
        }
    };
    struct Equal {
        const std::vector<Member> *members;
        bool operator()(std::size_t a, std::size_t b) const {
            return (*members)[a].first == (*members)[b].first;
        }
    };

    std::vector<Member> m_members;
    std::unordered_set<std::size_t, Hash, Equal> m_hashed;
};

class Reader {
public:
    Reader(const QByteArray &buffer, qsizetype &position)
        : m_buffer(buffer), m_position(position) {}

    [[nodiscard]] qsizetype remaining() const { return m_buffer.size() - m_position; }

    void require(qsizetype bytes, const char *what) const {
        if (bytes < 0 || remaining() < bytes) {
            throw CodecError(std::string("message truncated while reading ") + what);
        }
    }

    quint8 readByte(const char *what) {
        require(1, what);
        return static_cast<quint8>(m_buffer.at(m_position++));
    }

    template <typename T>
    T readScalar(const char *what) {
        require(sizeof(T), what);
        T raw;
        std::memcpy(&raw, m_buffer.constData() + m_position, sizeof(T));
        m_position += sizeof(T);
        return qFromLittleEndian(raw);
    }

    qsizetype readSize() {
        const quint8 first = readByte("a size");
        if (first < 254) {
            return first;
        }
        if (first == 254) {
            return readScalar<quint16>("a size");
        }
        return static_cast<qsizetype>(readScalar<quint32>("a size"));
    }

    void readAlignment(int alignment) {
        const auto mod = m_position % alignment;
        if (mod != 0) {
            require(alignment - mod, "alignment padding");
            m_position += alignment - mod;
        }
    }

    std::string readBytes(qsizetype size, const char *what) {
        require(size, what);
        std::string result(m_buffer.constData() + m_position, static_cast<std::size_t>(size));
        m_position += size;
        return result;
    }

    template <typename T>
    Value readTypedList(int alignment, const char *what) {
        const qsizetype count = readSize();
        readAlignment(alignment);
        if (count > remaining() / static_cast<qsizetype>(sizeof(T))) {
            throw CodecError(std::string("message truncated while reading ") + what);
        }
        Value list = Value::array();
        for (qsizetype i = 0; i < count; ++i) {
            list.push_back(readScalar<T>(what));
        }
        return list;
    }

    Value read(int depth) {
        if (depth > StandardMessageCodec::kMaxDepth) {
            throw CodecError("message nested too deeply");
        }
        const quint8 type = readByte("a value type");
        switch (type) {
        case kNull:
            return nullptr;
        case kTrue:
            return true;
        case kFalse:
            return false;
        case kInt32:
            return static_cast<std::int64_t>(readScalar<qint32>("an int32"));
        case kInt64:
            return static_cast<std::int64_t>(readScalar<qint64>("an int64"));
        case kFloat64:
            readAlignment(8);
            return readScalar<double>("a float64");
        case kString: {
            const qsizetype size = readSize();
            std::string text = readBytes(size, "a text");
            if (!QUtf8StringView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8()) {
                throw CodecError("text is not valid UTF-8");
            }
            return text;
        }
        case kUint8List: {
            const qsizetype size = readSize();
            const std::string bytes = readBytes(size, "a byte list");
            return Value::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
        case kInt32List:
            return readTypedList<qint32>(4, "an int32 list");
        case kInt64List:
            return readTypedList<qint64>(8, "an int64 list");
        case kFloat64List:
            return readTypedList<double>(8, "a float64 list");
        case kFloat32List: {
            Value list = readTypedList<float>(4, "a float32 list");
            for (auto &item : list) {
                item = static_cast<double>(item.get<float>());
            }
            return list;
        }
        case kList: {
            const qsizetype count = readSize();
            // Every element takes at least one byte: a larger count is a lie.
            if (count > remaining()) {
                throw CodecError("message truncated while reading a list");
            }
            Value list = Value::array();
            for (qsizetype i = 0; i < count; ++i) {
                list.push_back(read(depth + 1));
            }
            return list;
        }
        case kMap: {
            const qsizetype count = readSize();
            if (count > remaining() / 2) {
                throw CodecError("message truncated while reading a map");
            }
            MessageMapMembers members;
            for (qsizetype i = 0; i < count; ++i) {
                Value key = read(depth + 1);
                if (!key.is_string()) {
                    throw CodecError("map key is not a text");
                }
                Value item = read(depth + 1);
                if (!members.add(std::move(key.get_ref<std::string &>()), std::move(item))) {
                    throw CodecError("map key repeated");
                }
            }
            return members.toObject();
        }
        case kLargeInt:
            throw CodecError("large integers are not supported");
        default:
            throw CodecError("unknown value type " + std::to_string(type));
        }
    }

private:
    const QByteArray &m_buffer;
    qsizetype &m_position;
};

} // namespace

void StandardMessageCodec::writeValue(QByteArray &buffer, const Value &value) {
    MessageEncoder encoder(buffer);
    encoder.write(value, 0);
    encoder.appendTo(buffer);
}

Value StandardMessageCodec::readValue(const QByteArray &buffer, qsizetype &position) {
    Reader reader(buffer, position);
    return reader.read(0);
}

QByteArray StandardMessageCodec::encode(const Value &value) {
    QByteArray buffer;
    writeValue(buffer, value);
    return buffer;
}

Value StandardMessageCodec::decode(const QByteArray &message) {
    if (message.isEmpty()) {
        return nullptr;
    }
    qsizetype position = 0;
    Value value = readValue(message, position);
    if (position != message.size()) {
        throw CodecError("message has trailing bytes");
    }
    return value;
}

} // namespace lirva::toolkit
