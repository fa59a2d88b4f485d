#include "utils/bounded_json.h"

#include <string>
#include <utility>
#include <vector>

namespace lirva::utils {

namespace {

// Builds the value from the parser's events as the library's own builder
// does, but counts open arrays and objects and stops at the bound before
// opening one more.
class BoundedJsonBuilder {
public:
    explicit BoundedJsonBuilder(Json &root) : m_root(root) {}

    bool null() {
        place(Json(nullptr));
        return true;
    }
    bool boolean(bool value) {
        place(Json(value));
        return true;
    }
    bool number_integer(Json::number_integer_t value) {
        place(Json(value));
        return true;
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        place(Json(value));
        return true;
    }
    bool number_float(Json::number_float_t value, const Json::string_t & /*text*/) {
        place(Json(value));
        return true;
    }
    bool string(Json::string_t &value) {
        place(Json(std::move(value)));
        return true;
    }
    bool binary(Json::binary_t &value) {
        place(Json::binary(std::move(value)));
        return true;
    }
    bool start_object(std::size_t /*elements*/) {
        open(Json::value_t::object);
        return true;
    }
    bool key(Json::string_t &name) {
        // A repeated key lands on the earlier member, so the later value wins.
        m_member = &(*m_open.back())[std::move(name)];
        return true;
    }
    bool end_object() {
        m_open.pop_back();
        return true;
    }
    bool start_array(std::size_t /*elements*/) {
        open(Json::value_t::array);
        return true;
    }
    bool end_array() {
        m_open.pop_back();
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t /*position*/, const std::string & /*token*/,
                     const Exception &error) {
        throw error;
    }

private:
    Json *place(Json &&value) {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json &parent = *m_open.back();
        if (parent.is_array()) {
            auto &elements = parent.get_ref<Json::array_t &>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *m_member = std::move(value);
        return m_member;
    }

    void open(Json::value_t kind) {
        if (m_open.size() >= BoundedJson::kMaxDepth) {
            throw JsonTooDeepError(BoundedJson::kMaxDepth);
        }
        m_open.push_back(place(Json(kind)));
    }

    Json &m_root;
    // The arrays and objects not yet closed, outermost first. Only the last
    // one grows, so the pointers to the others stay valid.
    std::vector<Json *> m_open;
    Json *m_member = nullptr;
};

} // namespace

JsonTooDeepError::JsonTooDeepError(std::size_t limit)
    : Json::exception(
          0, ("JSON nested deeper than " + std::to_string(limit) + " arrays and objects").c_str())
    , m_limit(limit) {}

Json BoundedJson::parse(std::string_view text) {
    Json value;
    BoundedJsonBuilder builder(value);
    Json::sax_parse(text.data(), text.data() + text.size(), &builder);
    return value;
}

Json BoundedJson::parse(const QByteArray &text) {
    return parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

Json BoundedJson::parse(const QString &text) {
    return parse(text.toUtf8());
}

bool BoundedJson::exceedsDepth(const Json &value, std::size_t limit) {
    if (!value.is_structured()) {
        return false;
    }
    if (limit == 0) {
        return true;
    }
    struct Level {
        Json::const_iterator next;
        Json::const_iterator end;
    };
    // One entry per open array or object: the depth is the stack's size.
    std::vector<Level> levels;
    levels.push_back(Level{value.cbegin(), value.cend()});
    while (!levels.empty()) {
        Level &top = levels.back();
        if (top.next == top.end) {
            levels.pop_back();
            continue;
        }
        const Json &child = *top.next;
        ++top.next;
        if (child.is_structured()) {
            if (levels.size() >= limit) {
                return true;
            }
            levels.push_back(Level{child.cbegin(), child.cend()});
        }
    }
    return false;
}

} // namespace lirva::utils
