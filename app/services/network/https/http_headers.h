#pragma once

#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

namespace lirva::app::services::network {

// Request or reply headers in the order they were set; names compare without
// regard to letter case, and setting a name replaces its earlier value.
class HttpHeaders {
public:
    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<std::pair<QString, QString>> entries);

    void set(const QString &name, const QString &value);
    void remove(const QString &name);
    // Puts every header of `other` in, replacing same-named ones.
    void merge(const HttpHeaders &other);
    [[nodiscard]] bool contains(const QString &name) const;
    [[nodiscard]] std::optional<QString> value(const QString &name) const;
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }
    [[nodiscard]] const std::vector<std::pair<QString, QString>> &entries() const {
        return m_entries;
    }
    // Name and value lengths in bytes of UTF-8, as the response cache counts them.
    [[nodiscard]] qsizetype byteSize() const;

    // "{name: value, ...}"; credential values masked when `maskCredentials`.
    [[nodiscard]] QString toString(bool maskCredentials = false) const;

    friend bool operator==(const HttpHeaders &, const HttpHeaders &) = default;

private:
    std::vector<std::pair<QString, QString>> m_entries;
};

// The headers that carry credentials: never logged, and dropped when a
// redirect leaves the origin they were meant for.
[[nodiscard]] bool isCredentialHeader(const QString &name);

} // namespace lirva::app::services::network
