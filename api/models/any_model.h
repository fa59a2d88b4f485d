/*
 * Wraps a value whose type is chosen at run time behind one non-template class. The constructor
 * moves the value into a Holder, kept through a shared pointer to the abstract Concept, and the
 * public calls forward to it through virtual functions. Copies share the same const Holder, so the
 * value itself is not duplicated. Typed access and comparison both check type() before an address
 * is cast back to T.
 */
#pragma once

#include "api/models/enum_codec.h"

#include <QtCore/QString>

#include <memory>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace lirva::api::models {

// One decoded model or enumeration constant whose type is known only by name
// at run time, as decoding by type name yields it. Immutable and cheap to copy.
class AnyModel {
public:
    // T must be a WireEnum or a model with kTypeName, toJson() and toString(), and it needs
    // operator== as well, because the Holder's virtual functions are all compiled for it.
    template <class T>
    explicit AnyModel(T value) : m_value(std::make_shared<const Holder<T>>(std::move(value))) {}

    [[nodiscard]] std::string_view typeName() const { return m_value->typeName(); }
    // A model's JSON object, or an enumeration constant's wire text.
    [[nodiscard]] Json toJson() const { return m_value->toJson(); }
    [[nodiscard]] QString toString() const { return m_value->toString(); }

    // The held value when it is a T, else nullptr.
    template <class T>
    [[nodiscard]] const T *as() const {
        // The match is exact, so asking for a base class of the held type gives nullptr. The
        // pointer lives only as long as some AnyModel shares the holder.
        return m_value->type() == typeid(T) ? static_cast<const T *>(m_value->address()) : nullptr;
    }

    friend bool operator==(const AnyModel &a, const AnyModel &b) {
        // The type test must come first: equals() casts the other address to T unchecked, and &&
        // skips it when the types differ.
        return a.m_value->type() == b.m_value->type() && a.m_value->equals(*b.m_value);
    }

private:
    struct Concept {
        virtual ~Concept() = default;
        [[nodiscard]] virtual std::string_view typeName() const = 0;
        [[nodiscard]] virtual Json toJson() const = 0;
        [[nodiscard]] virtual QString toString() const = 0;
        [[nodiscard]] virtual const std::type_info &type() const = 0;
        [[nodiscard]] virtual const void *address() const = 0;
        [[nodiscard]] virtual bool equals(const Concept &other) const = 0;
    };

    template <class T>
    struct Holder final : Concept {
        explicit Holder(T v) : value(std::move(v)) {}
        [[nodiscard]] std::string_view typeName() const override {
            // An enumeration has no members, so its name comes from EnumTraits; if constexpr keeps
            // T::kTypeName from being compiled for it.
            if constexpr (WireEnum<T>) {
                return EnumTraits<T>::kTypeName;
            } else {
                return T::kTypeName;
            }
        }
        [[nodiscard]] Json toJson() const override {
            if constexpr (WireEnum<T>) {
                return enumToJson(value);
            } else {
                return value.toJson();
            }
        }
        [[nodiscard]] QString toString() const override {
            if constexpr (WireEnum<T>) {
                return wireQString(value);
            } else {
                return value.toString();
            }
        }
        [[nodiscard]] const std::type_info &type() const override { return typeid(T); }
        [[nodiscard]] const void *address() const override { return &value; }
        [[nodiscard]] bool equals(const Concept &other) const override {
            return value == *static_cast<const T *>(other.address());
        }

        T value;
    };

    // Null after the AnyModel has been moved from, and the public calls dereference it, so assign
    // a new value before using such an object again.
    std::shared_ptr<const Concept> m_value;
};

} // namespace lirva::api::models
