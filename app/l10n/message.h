#pragma once

#include "app/l10n/plural_rules.h"

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace lirva::app::l10n {

// Positional arguments of a message, in the order of the key's accessor. A
// text is inserted unchanged, an integer in decimal digits.
using MessageArguments = std::vector<nlohmann::ordered_json>;

// The plain text form of one argument: a string as is, a whole number in
// decimal without grouping, any other number in its shortest exact form.
[[nodiscard]] QString argumentText(const nlohmann::ordered_json &argument);

// Fixed pieces and argument slots joined with nothing in between.
class MessagePattern {
public:
    using Piece = std::variant<QString, int>; // text, or the index of an argument

    MessagePattern() = default;
    explicit MessagePattern(std::vector<Piece> pieces);

    [[nodiscard]] const std::vector<Piece> &pieces() const { return pieces_; }
    // The highest argument index used, or -1.
    [[nodiscard]] int highestArgument() const;
    // Throws std::invalid_argument when an argument it uses is missing.
    [[nodiscard]] QString format(const MessageArguments &arguments) const;

    friend bool operator==(const MessagePattern &, const MessagePattern &) = default;

private:
    std::vector<Piece> pieces_;
};

// The forms of a plural message by category; "other" is always present.
class PluralForms {
public:
    explicit PluralForms(MessagePattern other);
    PluralForms &set(PluralCategory category, MessagePattern form);

    [[nodiscard]] const std::optional<MessagePattern> &form(PluralCategory category) const;

    // Exact 0, 1 and 2 texts first, then the category of the count under
    // `rules`, then the documented fall-backs (two -> few -> other, ...).
    [[nodiscard]] const MessagePattern &choose(double count, const PluralRules &rules) const;

private:
    std::array<std::optional<MessagePattern>, 6> forms_;
};

// One entry of a message table: a fixed text, a function of positional
// arguments, or a plural message whose count is the first argument.
class Message {
public:
    enum class Kind {
        Fixed,
        Function,
        Plural
    };

    [[nodiscard]] static Message fixed(QString text);
    [[nodiscard]] static Message function(MessagePattern pattern);
    [[nodiscard]] static Message plural(PluralForms forms);

    // Reads the stored form: a string is a fixed text; an array of strings and
    // argument indexes a function; an object of category -> string or array a
    // plural message. On failure returns nothing and says why in `error`.
    [[nodiscard]] static std::optional<Message> fromJson(const nlohmann::ordered_json &value,
                                                         QString &error);

    [[nodiscard]] Kind kind() const;
    // The number of arguments the message reads (highest index + 1).
    [[nodiscard]] int argumentCount() const;

    // Throws std::invalid_argument when an argument is missing or a plural
    // message is given a count that is not a number.
    [[nodiscard]] QString apply(const MessageArguments &arguments, const PluralRules &rules) const;

private:
    using Body = std::variant<QString, MessagePattern, PluralForms>;
    explicit Message(Body body);

    Body body_;
};

} // namespace lirva::app::l10n
