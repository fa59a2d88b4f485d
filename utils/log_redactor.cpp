#include "utils/log_redactor.h"

#include "utils/logger.h"

#include <QtCore/QLatin1StringView>

#include <array>
#include <optional>

namespace lirva::utils {

namespace log_redactor {

namespace {

const QLatin1StringView kMask(LogRedactor::kMask);

// The characters of keys and of the parts of a JSON web token: [A-Za-z0-9_-].
bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'-';
}

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}

bool isHorizontalSpace(QChar c) {
    return c.isSpace() && !isLineBreak(c);
}

// An unquoted value ends at white space and at the punctuation that closes a
// query parameter, a JSON member or a list.
bool isBareValueChar(QChar c) {
    switch (c.unicode()) {
    case u'&':
    case u',':
    case u';':
    case u'}':
    case u']':
    case u'"':
    case u'\'':
        return false;
    default:
        return !c.isSpace();
    }
}

// What follows "Bearer " or "Basic ": a token68 credential.
bool isCredentialChar(QChar c) {
    switch (c.unicode()) {
    case u'.':
    case u'~':
    case u'+':
    case u'/':
    case u'=':
        return true;
    default:
        return isWordChar(c);
    }
}

bool endsWithIgnoringCase(QStringView text, QLatin1StringView suffix) {
    return text.endsWith(suffix, Qt::CaseInsensitive);
}

bool equalsIgnoringCase(QStringView text, QLatin1StringView other) {
    return text.compare(other, Qt::CaseInsensitive) == 0;
}

// Keys whose values are secrets: anything ending in "token" ("accessToken",
// "refresh_token", "Music-User-Token"), and a few exact names.
bool isSecretKey(QStringView key) {
    static constexpr std::array<QLatin1StringView, 10> kExactKeys{
        QLatin1StringView("code"),          QLatin1StringView("password"),
        QLatin1StringView("passwd"),        QLatin1StringView("secret"),
        QLatin1StringView("client_secret"), QLatin1StringView("api_key"),
        QLatin1StringView("apikey"),        QLatin1StringView("authorization"),
        QLatin1StringView("hostLeaseId"),   QLatin1StringView("lease"),
    };
    if (endsWithIgnoringCase(key, QLatin1StringView("token"))) {
        return true;
    }
    for (const QLatin1StringView exact : kExactKeys) {
        if (equalsIgnoringCase(key, exact)) {
            return true;
        }
    }
    return false;
}

bool isAuthorizationKey(QStringView key) {
    return equalsIgnoringCase(key, QLatin1StringView("authorization"));
}

bool isSchemeWord(QStringView word) {
    return equalsIgnoringCase(word, QLatin1StringView("bearer")) ||
           equalsIgnoringCase(word, QLatin1StringView("basic"));
}

// The scan itself. Every step either copies or masks the text under the
// cursor and moves past it. Looking ahead (a key's separator, a token's next
// part, a scheme's credential) reads at most the next word and the spaces
// before it again, so each character is read a bounded number of times and
// the time is linear.
class Scanner {
public:
    explicit Scanner(QStringView text) : text_(text) { out_.reserve(text.size()); }

    QString scan() {
        while (pos_ < size()) {
            if (isWordChar(at(pos_))) {
                scanWord();
            } else {
                out_ += at(pos_);
                ++pos_;
            }
        }
        return std::move(out_);
    }

private:
    [[nodiscard]] qsizetype size() const { return text_.size(); }
    [[nodiscard]] QChar at(qsizetype index) const { return text_[index]; }

    template <typename Predicate>
    [[nodiscard]] qsizetype skip(qsizetype from, Predicate predicate) const {
        qsizetype index = from;
        while (index < size() && predicate(at(index))) {
            ++index;
        }
        return index;
    }

    void copy(qsizetype from, qsizetype to) { out_ += text_.mid(from, to - from); }

    [[nodiscard]] bool startsWithMask(qsizetype from) const {
        return text_.mid(from).startsWith(kMask);
    }

    // A maximal run of word characters starts at pos_.
    void scanWord() {
        const qsizetype start = pos_;
        const qsizetype end = skip(start, isWordChar);
        if (maskJwt(start, end)) {
            return;
        }
        const QStringView word = text_.mid(start, end - start);
        if (isSecretKey(word)) {
            if (const std::optional<qsizetype> valueStart = separatorEnd(end)) {
                copy(start, *valueStart);
                pos_ = *valueStart;
                maskValue(isAuthorizationKey(word));
                return;
            }
        }
        if (maskSchemeCredential(start, end)) {
            return;
        }
        copy(start, end);
        pos_ = end;
    }

    // "eyJ" (a JSON header in base64url), four or more word characters, ".",
    // four or more, ".", any number. Every "eyJ" in the run shares the run's
    // end, so only the leftmost one can match: a later one has a shorter
    // first part and the same dots.
    bool maskJwt(qsizetype start, qsizetype end) {
        const qsizetype header = text_.mid(start, end - start).indexOf(u"eyJ");
        if (header < 0) {
            return false;
        }
        const qsizetype first = start + header;
        if (end - (first + 3) < 4 || end >= size() || at(end) != u'.') {
            return false;
        }
        const qsizetype secondEnd = skip(end + 1, isWordChar);
        if (secondEnd - (end + 1) < 4 || secondEnd >= size() || at(secondEnd) != u'.') {
            return false;
        }
        const qsizetype thirdEnd = skip(secondEnd + 1, isWordChar);
        copy(start, first);
        out_ += kMask;
        pos_ = thirdEnd;
        return true;
    }

    // After a key: an optional closing quote, then ":" or "=", with spaces
    // around it on the same line. Returns where the value starts.
    [[nodiscard]] std::optional<qsizetype> separatorEnd(qsizetype keyEnd) const {
        qsizetype index = keyEnd;
        if (index < size() && (at(index) == u'"' || at(index) == u'\'')) {
            ++index;
        }
        index = skip(index, isHorizontalSpace);
        if (index >= size() || (at(index) != u':' && at(index) != u'=')) {
            return std::nullopt;
        }
        return skip(index + 1, isHorizontalSpace);
    }

    // The value at pos_, after a secret key's separator.
    void maskValue(bool authorization) {
        if (pos_ >= size()) {
            return;
        }
        if (startsWithMask(pos_)) {
            copy(pos_, pos_ + kMask.size());
            pos_ += kMask.size();
            return;
        }
        const QChar first = at(pos_);
        if (first == u'"' || first == u'\'') {
            maskQuoted(first);
            return;
        }
        // "Bearer abc", or for an authorisation header any scheme: the
        // scheme stays readable, the credential is masked.
        const qsizetype wordEnd = skip(pos_, isAsciiLetter);
        const QStringView word = text_.mid(pos_, wordEnd - pos_);
        if (wordEnd > pos_ && wordEnd < size() && isHorizontalSpace(at(wordEnd))) {
            const qsizetype credential = skip(wordEnd, isHorizontalSpace);
            // A credential masked before stays the one mask: the value ends
            // at "]", and without this the mask's own "]" would be left over
            // and one more added on every pass.
            const qsizetype credentialEnd = startsWithMask(credential)
                                                ? credential + kMask.size()
                                                : skip(credential, isBareValueChar);
            if (credentialEnd > credential && (authorization || isSchemeWord(word))) {
                out_ += word;
                out_ += u' ';
                out_ += kMask;
                pos_ = credentialEnd;
                return;
            }
            if (credentialEnd == credential && isSchemeWord(word)) {
                // A scheme with nothing after it on this line.
                out_ += word;
                pos_ = wordEnd;
                return;
            }
        }
        const qsizetype end = skip(pos_, isBareValueChar);
        if (end > pos_) {
            out_ += kMask;
            pos_ = end;
        }
    }

    // A quoted value ends at its closing quote on the same line ("\"
    // escapes one in double quotes, never a line break). One that does not
    // close on its line fails closed: it is masked to the end of the text,
    // since whatever follows may be the rest of the secret, and a quote on a
    // later line must not be taken for its end (that would hand the next
    // line's value out in clear).
    void maskQuoted(QChar quote) {
        qsizetype index = pos_ + 1;
        while (index < size() && at(index) != quote && !isLineBreak(at(index))) {
            const bool escape = quote == u'"' && at(index) == u'\\' && index + 1 < size() &&
                                !isLineBreak(at(index + 1));
            index += escape ? 2 : 1;
        }
        if (index < size() && at(index) != quote) {
            index = size();
        }
        out_ += quote;
        out_ += kMask;
        if (index < size()) {
            out_ += quote;
            pos_ = index + 1;
        } else {
            pos_ = size();
        }
    }

    // "Bearer" or "Basic" ending the run (alone or after "-"), spaces on the
    // same line, then a credential.
    bool maskSchemeCredential(qsizetype start, qsizetype end) {
        const QStringView word = text_.mid(start, end - start);
        qsizetype schemeLength = 0;
        if (endsWithIgnoringCase(word, QLatin1StringView("bearer"))) {
            schemeLength = 6;
        } else if (endsWithIgnoringCase(word, QLatin1StringView("basic"))) {
            schemeLength = 5;
        } else {
            return false;
        }
        const qsizetype schemeStart = end - schemeLength;
        if (schemeStart > start && at(schemeStart - 1) != u'-') {
            return false;
        }
        const qsizetype credential = skip(end, isHorizontalSpace);
        if (credential == end) {
            return false;
        }
        const qsizetype credentialEnd = skip(credential, isCredentialChar);
        if (credentialEnd == credential) {
            return false;
        }
        copy(start, end);
        out_ += u' ';
        out_ += kMask;
        pos_ = credentialEnd;
        return true;
    }

    QStringView text_;
    qsizetype pos_ = 0;
    QString out_;
};

// Nothing when the text cannot be redacted; the caller masks it whole.
std::optional<QString> tryRedact(const QString &text) {
    if (text.size() > LogRedactor::kMaxLength) {
        return std::nullopt;
    }
    try {
        return Scanner(text).scan();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

} // namespace log_redactor

QString LogRedactor::redact(const QString &text) {
    if (text.isEmpty()) {
        return text;
    }
    return log_redactor::tryRedact(text).value_or(QString::fromLatin1(kMask));
}

void LogRedactor::redact(LogRecord &record) {
    std::array<QString *, 4> fields{&record.message, &record.tag, &record.errorText,
                                    &record.stackTrace};
    std::array<QString, 4> redacted;
    bool complete = true;
    for (std::size_t index = 0; index < fields.size() && complete; ++index) {
        if (fields[index]->isEmpty()) {
            continue;
        }
        if (std::optional<QString> text = log_redactor::tryRedact(*fields[index])) {
            redacted[index] = std::move(*text);
        } else {
            complete = false;
        }
    }
    if (!complete) {
        const QString mask = QString::fromLatin1(kMask);
        record.message = mask;
        record.tag = mask;
        record.errorType = mask;
        record.errorText = mask;
        record.stackTrace = mask;
        return;
    }
    for (std::size_t index = 0; index < fields.size(); ++index) {
        *fields[index] = std::move(redacted[index]);
    }
}

} // namespace lirva::utils
