#include "cache/cache_json_reader.h"

#include "utils/bounded_json.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <system_error>
#include <vector>

namespace lirva::cache {
namespace {

using Json = nlohmann::ordered_json;

// Decimal numbers are read the same whatever the process's locale.
locale_t cacheJsonNumberLocale() {
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// A member on the taker's path came twice: the read starts again without the
// taker.
struct CacheJsonRepeatedPath {};

// Frees a value from its leaves up. The JSON library frees a list or an
// object by moving its members onto a list of its own, one allocation per
// list or object; emptied from the leaves up, nothing is left to move.
void cacheJsonTearDown(Json &value) {
    if (value.is_array()) {
        auto &elements = value.get_ref<Json::array_t &>();
        for (Json &element : elements) {
            cacheJsonTearDown(element);
        }
        elements.clear();
    } else if (value.is_object()) {
        auto &members = value.get_ref<Json::object_t &>();
        for (auto &member : members) {
            cacheJsonTearDown(member.second);
        }
        members.clear();
    }
    value = nullptr;
}

constexpr std::size_t kCacheJsonOffPath = static_cast<std::size_t>(-1);
constexpr std::size_t kCacheJsonObjectRoom = 8;

class CacheJsonText {
public:
    explicit CacheJsonText(std::string_view text, CacheJsonReader::ListTaker *taker = nullptr)
        : m_begin(text.data())
        , m_at(text.data())
        , m_end(text.data() + text.size())
        , m_taker(taker != nullptr && !taker->path.empty() ? taker : nullptr)
        , m_pathSeen(m_taker != nullptr ? m_taker->path.size() : 0, false) {}

    Json document() {
        // A UTF-8 byte order mark before the value is skipped.
        if (m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0) {
            m_at += 3;
        }
        Json value;
        skipSpace();
        readValue(value, 0, m_taker != nullptr ? 0 : kCacheJsonOffPath);
        skipSpace();
        // A NUL byte ends the text, as it does for the JSON library's reader.
        if (m_at != m_end && *m_at != '\0') {
            fail("text after the value");
        }
        return value;
    }

private:
    // After a member or an element: true past a ',' (another follows),
    // false past `close` (the object or list ends); anything else fails.
    bool nextElement(char close) {
        skipSpace();
        if (m_at != m_end && *m_at == ',') {
            ++m_at;
            skipSpace();
            return true;
        }
        if (m_at != m_end && *m_at == close) {
            ++m_at;
            return false;
        }
        fail(close == '}' ? "',' or '}' was due" : "',' or ']' was due");
    }

    [[noreturn]] void fail(const char *what) const {
        throw Json::parse_error::create(101, static_cast<std::size_t>(m_at - m_begin), what,
                                        nullptr);
    }

    void skipSpace() {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) {
            ++m_at;
        }
    }

    void expectWord(std::string_view word) {
        if (static_cast<std::size_t>(m_end - m_at) < word.size() ||
            std::memcmp(m_at, word.data(), word.size()) != 0) {
            fail("not a value");
        }
        m_at += word.size();
    }

    // `pathLevel`: the index in the taker's path of the member this value's
    // members are matched against, when the value lies on the path.
    void readValue(Json &out, std::size_t depth, std::size_t pathLevel = kCacheJsonOffPath) {
        if (m_at == m_end) {
            fail("the text ends where a value was due");
        }
        switch (*m_at) {
        case '{':
            readObject(out, depth, pathLevel);
            return;
        case '[':
            readArray(out, depth);
            return;
        case '"': {
            ++m_at;
            std::string text;
            readString(text);
            out = Json(std::move(text));
            return;
        }
        case 't':
            expectWord("true");
            out = Json(true);
            return;
        case 'f':
            expectWord("false");
            out = Json(false);
            return;
        case 'n':
            expectWord("null");
            out = Json(nullptr);
            return;
        default:
            readNumber(out);
            return;
        }
    }

    // `depth` arrays and objects are open around the one that opens now.
    static void open(std::size_t depth) {
        if (depth >= utils::BoundedJson::kMaxDepth) {
            throw utils::JsonTooDeepError(utils::BoundedJson::kMaxDepth);
        }
    }

    void readObject(Json &out, std::size_t depth, std::size_t pathLevel) {
        open(depth);
        ++m_at;
        out = Json(Json::value_t::object);
        auto &members = out.get_ref<Json::object_t &>();
        skipSpace();
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
            return;
        }
        // Room for a few members at once: grown one at a time, an object of
        // a dozen members was five allocations and four copies.
        members.reserve(kCacheJsonObjectRoom);
        for (;;) {
            if (m_at == m_end || *m_at != '"') {
                fail("a member's name was due");
            }
            ++m_at;
            std::string name;
            readString(name);
            skipSpace();
            if (m_at == m_end || *m_at != ':') {
                fail("':' was due");
            }
            ++m_at;
            skipSpace();
            // A repeated name lands on the earlier member: the later value
            // wins. Nothing is added to this object while the value is read,
            // so the member stays where it is.
            if (pathLevel != kCacheJsonOffPath && name == m_taker->path[pathLevel]) {
                readPathMember(members[std::move(name)], depth + 1, pathLevel);
            } else {
                readValue(members[std::move(name)], depth + 1);
            }
            if (!nextElement('}')) {
                return;
            }
        }
    }

    // The member named by the taker's path at `pathLevel`: an object further
    // down the path, or the list itself.
    void readPathMember(Json &out, std::size_t depth, std::size_t pathLevel) {
        if (m_pathSeen[pathLevel]) {
            // What was handed over may belong to the earlier member.
            throw CacheJsonRepeatedPath{};
        }
        m_pathSeen[pathLevel] = true;
        if (pathLevel + 1 < m_taker->path.size()) {
            readValue(out, depth, pathLevel + 1);
            return;
        }
        if (m_at == m_end || *m_at != '[') {
            readValue(out, depth);
            return;
        }
        takeArray(out, depth);
    }

    // As `readArray`, each element handed to the taker instead of kept.
    void takeArray(Json &out, std::size_t depth) {
        open(depth);
        ++m_at;
        out = Json(Json::value_t::array);
        m_taker->taken = true;
        skipSpace();
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            return;
        }
        Json element;
        for (;;) {
            readValue(element, depth + 1);
            if (!m_taker->error) {
                try {
                    m_taker->take(element);
                } catch (...) {
                    m_taker->error = std::current_exception();
                }
            }
            cacheJsonTearDown(element);
            if (!nextElement(']')) {
                return;
            }
        }
    }

    void readArray(Json &out, std::size_t depth) {
        open(depth);
        ++m_at;
        out = Json(Json::value_t::array);
        auto &elements = out.get_ref<Json::array_t &>();
        skipSpace();
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            return;
        }
        for (;;) {
            elements.emplace_back();
            readValue(elements.back(), depth + 1);
            if (!nextElement(']')) {
                return;
            }
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    char32_t readHex4() {
        if (m_end - m_at < 4) {
            fail("a \\u escape needs four hex digits");
        }
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(m_at[i]);
            if (digit < 0) {
                fail("a \\u escape needs four hex digits");
            }
            value = (value << 4U) | static_cast<char32_t>(digit);
        }
        m_at += 4;
        return value;
    }

    static void appendUtf8(std::string &out, char32_t point) {
        const auto byte = [&out](char32_t value) { out.push_back(static_cast<char>(value)); };
        if (point < 0x80) {
            byte(point);
        } else if (point < 0x800) {
            byte(0xC0 | (point >> 6U));
            byte(0x80 | (point & 0x3FU));
        } else if (point < 0x10000) {
            byte(0xE0 | (point >> 12U));
            byte(0x80 | ((point >> 6U) & 0x3FU));
            byte(0x80 | (point & 0x3FU));
        } else {
            byte(0xF0 | (point >> 18U));
            byte(0x80 | ((point >> 12U) & 0x3FU));
            byte(0x80 | ((point >> 6U) & 0x3FU));
            byte(0x80 | (point & 0x3FU));
        }
    }

    // The length of the well-formed UTF-8 sequence that starts here with a
    // byte of 0x80 or more (RFC 3629); 0 when it is ill-formed.
    [[nodiscard]] std::size_t utf8Length() const {
        const auto *bytes = reinterpret_cast<const unsigned char *>(m_at);
        const auto left = static_cast<std::size_t>(m_end - m_at);
        const auto follows = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
        const unsigned char lead = bytes[0];
        if (lead >= 0xC2 && lead <= 0xDF) {
            return left >= 2 && follows(bytes[1]) ? 2 : 0;
        }
        if (lead >= 0xE0 && lead <= 0xEF) {
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
            return left >= 3 && bytes[1] >= low && bytes[1] <= high && follows(bytes[2]) ? 3 : 0;
        }
        if (lead >= 0xF0 && lead <= 0xF4) {
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
            return left >= 4 && bytes[1] >= low && bytes[1] <= high && follows(bytes[2]) &&
                           follows(bytes[3])
                       ? 4
                       : 0;
        }
        return 0;
    }

    // From after the opening quote to after the closing one.
    void readString(std::string &out) {
        for (;;) {
            // Plain characters are taken a run at a time.
            const char *run = m_at;
            while (m_at != m_end) {
                const auto c = static_cast<unsigned char>(*m_at);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) {
                    break;
                }
                ++m_at;
            }
            out.append(run, static_cast<std::size_t>(m_at - run));
            if (m_at == m_end) {
                fail("the text ends in a string");
            }
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                return;
            }
            if (c < 0x20) {
                fail("a control character in a string");
            }
            if (c >= 0x80) {
                const std::size_t length = utf8Length();
                if (length == 0) {
                    fail("ill-formed UTF-8 in a string");
                }
                out.append(m_at, length);
                m_at += length;
                continue;
            }
            readEscape(out);
        }
    }

    // From the backslash.
    void readEscape(std::string &out) {
        ++m_at;
        if (m_at == m_end) {
            fail("the text ends in an escape");
        }
        const char kind = *m_at++;
        switch (kind) {
        case '"':
        case '\\':
        case '/':
            out.push_back(kind);
            return;
        case 'b':
            out.push_back('\b');
            return;
        case 'f':
            out.push_back('\f');
            return;
        case 'n':
            out.push_back('\n');
            return;
        case 'r':
            out.push_back('\r');
            return;
        case 't':
            out.push_back('\t');
            return;
        case 'u':
            break;
        default:
            fail("an unknown escape");
        }
        char32_t point = readHex4();
        if (point >= 0xDC00 && point <= 0xDFFF) {
            fail("a low surrogate without a high one");
        }
        if (point >= 0xD800 && point <= 0xDBFF) {
            if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') {
                fail("a high surrogate without a low one");
            }
            m_at += 2;
            const char32_t low = readHex4();
            if (low < 0xDC00 || low > 0xDFFF) {
                fail("a high surrogate without a low one");
            }
            point = 0x10000 + ((point - 0xD800) << 10U) + (low - 0xDC00);
        }
        appendUtf8(out, point);
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void skipDigits() {
        while (m_at != m_end && isDigit(*m_at)) {
            ++m_at;
        }
    }

    // A whole number is signed when it has a minus, else unsigned, and a
    // double when it does not fit; a fraction or an exponent makes a double.
    void readNumber(Json &out) {
        const char *start = m_at;
        const bool negative = *m_at == '-';
        if (negative) {
            ++m_at;
        }
        if (m_at == m_end || !isDigit(*m_at)) {
            fail("not a value");
        }
        if (*m_at == '0') {
            ++m_at;
        } else {
            skipDigits();
        }
        bool whole = true;
        if (m_at != m_end && *m_at == '.') {
            whole = false;
            ++m_at;
            if (m_at == m_end || !isDigit(*m_at)) {
                fail("a digit after '.' was due");
            }
            skipDigits();
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            whole = false;
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-')) {
                ++m_at;
            }
            if (m_at == m_end || !isDigit(*m_at)) {
                fail("a digit of the exponent was due");
            }
            skipDigits();
        }
        if (whole) {
            if (negative) {
                std::int64_t value = 0;
                if (std::from_chars(start, m_at, value).ec == std::errc()) {
                    out = Json(value);
                    return;
                }
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(start, m_at, value).ec == std::errc()) {
                    out = Json(value);
                    return;
                }
            }
        }
        const std::string token(start, m_at);
        const double value = strtod_l(token.c_str(), nullptr, cacheJsonNumberLocale());
        if (!std::isfinite(value)) {
            throw Json::out_of_range::create(406, "number overflow parsing '" + token + "'",
                                             nullptr);
        }
        out = Json(value);
    }

    const char *const m_begin;
    const char *m_at;
    const char *const m_end;
    CacheJsonReader::ListTaker *const m_taker;
    std::vector<bool> m_pathSeen;
};

} // namespace

Json CacheJsonReader::read(std::string_view text) {
    return CacheJsonText(text).document();
}

Json CacheJsonReader::read(std::string_view text, ListTaker &taker) {
    taker.taken = false;
    taker.restarted = false;
    taker.error = nullptr;
    try {
        return CacheJsonText(text, &taker).document();
    } catch (const CacheJsonRepeatedPath &) {
        taker.taken = false;
        taker.restarted = true;
        taker.error = nullptr;
        return CacheJsonText(text).document();
    }
}

} // namespace lirva::cache
