#include "toolkit/standard_message_codec.h"

#include <QtCore/QtEndian>

#include <cstring>
#include <limits>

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

template <typename T>
void writeScalar(QByteArray &buffer, T value) {
    const T little = qToLittleEndian(value);
    buffer.append(reinterpret_cast<const char *>(&little), sizeof(T));
}

void writeSize(QByteArray &buffer, std::size_t size) {
    if (size < 254) {
        buffer.append(static_cast<char>(size));
    } else if (size <= 0xffff) {
        buffer.append(static_cast<char>(254));
        writeScalar<quint16>(buffer, static_cast<quint16>(size));
    } else if (size <= 0xffffffffULL) {
        buffer.append(static_cast<char>(255));
        writeScalar<quint32>(buffer, static_cast<quint32>(size));
    } else {
        throw CodecError("value too large for the standard codec");
    }
}

void writeAlignment(QByteArray &buffer, int alignment) {
    const auto mod = buffer.size() % alignment;
    if (mod != 0) {
        buffer.append(alignment - mod, '\0');
    }
}

void writeInteger(QByteArray &buffer, qint64 value) {
    if (value >= std::numeric_limits<qint32>::min() &&
        value <= std::numeric_limits<qint32>::max()) {
        buffer.append(static_cast<char>(kInt32));
        writeScalar<qint32>(buffer, static_cast<qint32>(value));
    } else {
        buffer.append(static_cast<char>(kInt64));
        writeScalar<qint64>(buffer, value);
    }
}

void writeText(QByteArray &buffer, const std::string &text) {
    buffer.append(static_cast<char>(kString));
    writeSize(buffer, text.size());
    buffer.append(text.data(), static_cast<qsizetype>(text.size()));
}

void write(QByteArray &buffer, const Value &value, int depth) {
    if (depth > StandardMessageCodec::kMaxDepth) {
        throw CodecError("value nested too deeply");
    }
    switch (value.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
        buffer.append(static_cast<char>(kNull));
        return;
    case Value::value_t::boolean:
        buffer.append(static_cast<char>(value.get<bool>() ? kTrue : kFalse));
        return;
    case Value::value_t::number_integer:
        writeInteger(buffer, value.get<qint64>());
        return;
    case Value::value_t::number_unsigned: {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            throw CodecError("integer too large for the standard codec");
        }
        writeInteger(buffer, static_cast<qint64>(unsignedValue));
        return;
    }
    case Value::value_t::number_float:
        buffer.append(static_cast<char>(kFloat64));
        writeAlignment(buffer, 8);
        writeScalar<double>(buffer, value.get<double>());
        return;
    case Value::value_t::string:
        writeText(buffer, value.get_ref<const std::string &>());
        return;
    case Value::value_t::binary: {
        const auto &bytes = value.get_binary();
        buffer.append(static_cast<char>(kUint8List));
        writeSize(buffer, bytes.size());
        buffer.append(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
        return;
    }
    case Value::value_t::array:
        buffer.append(static_cast<char>(kList));
        writeSize(buffer, value.size());
        for (const auto &item : value) {
            write(buffer, item, depth + 1);
        }
        return;
    case Value::value_t::object:
        buffer.append(static_cast<char>(kMap));
        writeSize(buffer, value.size());
        for (const auto &[key, item] : value.items()) {
            writeText(buffer, key);
            write(buffer, item, depth + 1);
        }
        return;
    }
    throw CodecError("value of an unknown kind");
}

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
            Value map = Value::object();
            for (qsizetype i = 0; i < count; ++i) {
                Value key = read(depth + 1);
                if (!key.is_string()) {
                    throw CodecError("map key is not a text");
                }
                map[key.get<std::string>()] = read(depth + 1);
            }
            return map;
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
    write(buffer, value, 0);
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
