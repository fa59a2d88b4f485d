/*
 * Parses stored messages and renders them with positional arguments. Message::fromJson turns a
 * JSON value into one of three bodies, and Message::apply returns the fixed text, formats the
 * pattern, or lets PluralForms choose a pattern by count and formats that. MessagePattern joins
 * texts and argument slots, with argumentText converting each value. Parse errors come back
 * through an error string, while bad arguments at rendering time throw.
 */
#include "app/l10n/message.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace lirva::app::l10n {

namespace {

// The enumerator's value is the slot in the six-element forms_ array, so the categories must be
// numbered from 0 to 5.
constexpr std::size_t indexOf(PluralCategory category) {
    return static_cast<std::size_t>(category);
}

// Reads a function message or a single plural form. ["Hi ", 0, "!"] becomes a text, slot 0 and a
// text; a plain string becomes one text piece. On failure `error` is set and the pieces read so
// far are dropped; on success `error` is left untouched.
std::optional<MessagePattern> patternFromJson(const nlohmann::ordered_json &value, QString &error) {
    if (value.is_string()) {
        return MessagePattern({QString::fromStdString(value.get<std::string>())});
    }
    if (!value.is_array() || value.empty()) {
        error = QStringLiteral("a form must be a text or a non-empty list of pieces");
        return std::nullopt;
    }
    std::vector<MessagePattern::Piece> pieces;
    pieces.reserve(value.size());
    for (const auto &piece : value) {
        if (piece.is_string()) {
            // Parsed JSON integers are unsigned unless negative, so -1 fails here, and so does
            // 1.0, which is a float.
            pieces.emplace_back(QString::fromStdString(piece.get<std::string>()));
        } else if (piece.is_number_unsigned() && piece.get<std::uint64_t>() < 16) {
            pieces.emplace_back(static_cast<int>(piece.get<std::uint64_t>()));
        } else {
            error = QStringLiteral("a piece must be a text or an argument index from 0 to 15");
            return std::nullopt;
        }
    }
    return MessagePattern(std::move(pieces));
}

// Reads the count as a double for the plural rules. The argument itself is not changed, so a large
// integer still prints with all its digits when a form inserts it.
double countOf(const MessageArguments &arguments) {
    if (arguments.empty() || !arguments.front().is_number()) {
        throw std::invalid_argument("a plural message needs a number as its first argument");
    }
    return arguments.front().get<double>();
}

} // namespace

QString argumentText(const nlohmann::ordered_json &argument) {
    if (argument.is_string()) {
        return QString::fromStdString(argument.get<std::string>());
    }
    // is_number_integer also holds for unsigned values; the separate unsigned read keeps values
    // above the signed 64-bit maximum intact.
    if (argument.is_number_integer()) {
        return argument.is_number_unsigned() ? QString::number(argument.get<std::uint64_t>())
                                             : QString::number(argument.get<std::int64_t>());
    }
    if (argument.is_number_float()) {
        const double value = argument.get<double>();
        // Whole floats print like integers, so 3.0 gives "3" and not an exponent form. The bound
        // is 2 to the power 53, below which a double holds every whole number exactly and the cast
        // cannot overflow. Larger and fractional values take the shortest form below.
        if (std::isfinite(value) && std::trunc(value) == value &&
            std::fabs(value) < 9007199254740992.0) {
            return QString::number(static_cast<std::int64_t>(value));
        }
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    if (argument.is_boolean()) {
        return argument.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (argument.is_null()) {
        return QStringLiteral("null");
    }
    // Arrays and objects are inserted as their JSON text.
    return QString::fromStdString(argument.dump());
}

MessagePattern::MessagePattern(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

int MessagePattern::highestArgument() const {
    // Starting at -1 makes argumentCount come out as 0 for a pattern that has only texts.
    int highest = -1;
    for (const Piece &piece : pieces_) {
        if (const int *index = std::get_if<int>(&piece)) {
            highest = std::max(highest, *index);
        }
    }
    return highest;
}

QString MessagePattern::format(const MessageArguments &arguments) const {
    QString text;
    for (const Piece &piece : pieces_) {
        if (const QString *fixed = std::get_if<QString>(&piece)) {
            text += *fixed;
            continue;
        }
        const auto index = static_cast<std::size_t>(std::get<int>(piece));
        // Only slots the pattern uses are checked; surplus arguments are ignored. The exception
        // discards the text built so far.
        if (index >= arguments.size()) {
            throw std::invalid_argument("message argument " + std::to_string(index) +
                                        " is missing");
        }
        text += argumentText(arguments[index]);
    }
    return text;
}

// Filling "other" here, together with set() being able to replace a form but not to remove one,
// lets choose() dereference it without a check.
PluralForms::PluralForms(MessagePattern other) {
    forms_[indexOf(PluralCategory::Other)] = std::move(other);
}

PluralForms &PluralForms::set(PluralCategory category, MessagePattern form) {
    forms_[indexOf(category)] = std::move(form);
    return *this;
}

const std::optional<MessagePattern> &PluralForms::form(PluralCategory category) const {
    return forms_[indexOf(category)];
}

// The returned reference points into this object and is valid only as long as the forms are
// neither changed nor destroyed.
const MessagePattern &PluralForms::choose(double count, const PluralRules &rules) const {
    const auto given = [this](PluralCategory category) -> const MessagePattern * {
        const auto &form = forms_[indexOf(category)];
        return form ? &*form : nullptr;
    };
    const MessagePattern &other = *forms_[indexOf(PluralCategory::Other)];

    // Exact counts come before the rules so that a given "zero" text is used for 0 even in a
    // language whose rules put 0 in another category. A missing form falls through to the rules.
    if (count == 0 && given(PluralCategory::Zero)) {
        return *given(PluralCategory::Zero);
    }
    if (count == 1 && given(PluralCategory::One)) {
        return *given(PluralCategory::One);
    }
    if (count == 2 && given(PluralCategory::Two)) {
        return *given(PluralCategory::Two);
    }
    // Reached for other counts and for 0, 1 or 2 without a form of their own. If the rules put 21
    // in One, the "one" form serves 21 as well.
    switch (rules.select(count)) {
    case PluralCategory::Zero:
        return given(PluralCategory::Zero) ? *given(PluralCategory::Zero) : other;
    case PluralCategory::One:
        return given(PluralCategory::One) ? *given(PluralCategory::One) : other;
    case PluralCategory::Two:
        if (given(PluralCategory::Two)) {
            return *given(PluralCategory::Two);
        }
        // With only "few" and "other" given, a count in category Two takes "few"; the other
        // categories fall back directly to "other".
        return given(PluralCategory::Few) ? *given(PluralCategory::Few) : other;
    case PluralCategory::Few:
        return given(PluralCategory::Few) ? *given(PluralCategory::Few) : other;
    case PluralCategory::Many:
        return given(PluralCategory::Many) ? *given(PluralCategory::Many) : other;
    case PluralCategory::Other:
        break;
    }
    return other;
}

Message::Message(Body body) : body_(std::move(body)) {}

Message Message::fixed(QString text) {
    return Message(Body(std::move(text)));
}

Message Message::function(MessagePattern pattern) {
    return Message(Body(std::move(pattern)));
}

Message Message::plural(PluralForms forms) {
    return Message(Body(std::move(forms)));
}

// The JSON type selects the kind, so an array holding only texts is still a function message, one
// that needs no arguments.
std::optional<Message> Message::fromJson(const nlohmann::ordered_json &value, QString &error) {
    if (value.is_string()) {
        return fixed(QString::fromStdString(value.get<std::string>()));
    }
    if (value.is_array()) {
        auto pattern = patternFromJson(value, error);
        if (!pattern) {
            return std::nullopt;
        }
        return function(std::move(*pattern));
    }
    if (!value.is_object()) {
        error = QStringLiteral("a message must be a text, a list of pieces or plural forms");
        return std::nullopt;
    }
    // "other" is looked up before the loop because PluralForms cannot be built without it,
    // wherever it stands in the object.
    const auto other = value.find("other");
    if (other == value.end()) {
        error = QStringLiteral("plural forms need an \"other\" form");
        return std::nullopt;
    }
    auto otherPattern = patternFromJson(*other, error);
    if (!otherPattern) {
        return std::nullopt;
    }
    PluralForms forms(std::move(*otherPattern));
    // The loop meets "other" again and stores the same pattern once more. One unknown category or
    // bad form rejects the whole message rather than dropping that form.
    for (const auto &[name, formValue] : value.items()) {
        const auto category = pluralCategoryFromName(QString::fromStdString(name));
        if (!category) {
            error =
                QStringLiteral("unknown plural category \"%1\"").arg(QString::fromStdString(name));
            return std::nullopt;
        }
        auto pattern = patternFromJson(formValue, error);
        if (!pattern) {
            return std::nullopt;
        }
        forms.set(*category, std::move(*pattern));
    }
    return plural(std::move(forms));
}

Message::Kind Message::kind() const {
    // The cases follow the order of the alternatives in Body; reordering the variant means
    // changing them too.
    switch (body_.index()) {
    case 0:
        return Kind::Fixed;
    case 1:
        return Kind::Function;
    default:
        return Kind::Plural;
    }
}

int Message::argumentCount() const {
    if (const auto *pattern = std::get_if<MessagePattern>(&body_)) {
        return pattern->highestArgument() + 1;
    }
    if (const auto *forms = std::get_if<PluralForms>(&body_)) {
        // Starting at 0 gives a plural message at least one argument, even if no form prints the
        // count. A form that uses slot 1 raises the result to 2.
        int highest = 0; // the count is always read
        for (const PluralCategory category :
             {PluralCategory::Zero, PluralCategory::One, PluralCategory::Two, PluralCategory::Few,
              PluralCategory::Many, PluralCategory::Other}) {
            if (const auto &form = forms->form(category)) {
                highest = std::max(highest, form->highestArgument());
            }
        }
        return highest + 1;
    }
    return 0;
}

QString Message::apply(const MessageArguments &arguments, const PluralRules &rules) const {
    if (const auto *text = std::get_if<QString>(&body_)) {
        return *text;
    }
    if (const auto *pattern = std::get_if<MessagePattern>(&body_)) {
        return pattern->format(arguments);
    }
    const auto &forms = std::get<PluralForms>(body_);
    // The count is checked before a form is chosen, so a bad count throws even if the form would
    // not print it. The form receives the full list, with the count as slot 0.
    return forms.choose(countOf(arguments), rules).format(arguments);
}

} // namespace lirva::app::l10n
