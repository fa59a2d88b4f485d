#pragma once

#include <nlohmann/json.hpp>

#include <QtCore/QString>

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace lirva::api::models {

using Json = nlohmann::ordered_json;

// Each backend enumeration specialises this with its type name and its wire
// texts in declared order; the constants of the enum class follow the same
// order.
template <class E>
struct EnumTraits;

template <class E>
concept WireEnum = std::is_enum_v<E> && requires {
    { EnumTraits<E>::kTypeName } -> std::convertible_to<std::string_view>;
    EnumTraits<E>::kWireTexts.size();
};

// The codec of one enumeration (the "type transformer" of the wire
// contract). Matching is exact and case-sensitive: a text a newer backend
// adds, or one spelled in another case, reads as no value, never as an error.
template <WireEnum E>
class EnumCodec {
public:
    [[nodiscard]] static std::optional<E> decode(std::string_view text) noexcept {
        const auto &texts = EnumTraits<E>::kWireTexts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == text) {
                return static_cast<E>(i);
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] static std::optional<E> decode(const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        return decode(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    }

    // Only a JSON text can name a constant: no wire text looks like a number
    // or a boolean, so other kinds read as no value.
    [[nodiscard]] static std::optional<E> decode(const Json &value) noexcept {
        if (!value.is_string()) {
            return std::nullopt;
        }
        return decode(std::string_view(value.get_ref<const Json::string_t &>()));
    }
};

template <WireEnum E>
[[nodiscard]] constexpr std::string_view wireText(E value) noexcept {
    return EnumTraits<E>::kWireTexts[static_cast<std::size_t>(value)];
}

template <WireEnum E>
[[nodiscard]] QString wireQString(E value) {
    const std::string_view text = wireText(value);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <WireEnum E>
[[nodiscard]] std::optional<E> enumFromJson(const Json &value) noexcept {
    return EnumCodec<E>::decode(value);
}

template <WireEnum E>
[[nodiscard]] Json enumToJson(E value) {
    return Json(std::string(wireText(value)));
}

} // namespace lirva::api::models
