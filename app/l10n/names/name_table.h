#pragma once

#include "app/l10n/message_table.h"
#include "app/l10n/names/name_table_data.h"

#include <QtCore/QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace lirva::app::l10n::names {

// The 884 keys of every name table, in code-unit order: 287 "country_" keys,
// then 597 "lang_" keys.
[[nodiscard]] const data::NameTexts &nameKeys();

// The names of one locale: a fixed text for each of the 884 keys, in key
// order. Built once from constant data and never changed.
class NameTable {
public:
    NameTable(QString localeName, const data::NameTexts &texts);

    [[nodiscard]] const QString &localeName() const { return localeName_; }
    [[nodiscard]] static constexpr std::size_t size() { return data::kNameCount; }
    [[nodiscard]] static std::string_view keyAt(std::size_t index) { return nameKeys()[index]; }
    [[nodiscard]] std::string_view textAt(std::size_t index) const { return (*texts_)[index]; }
    // Keys match exactly: case, blanks and prefix included.
    [[nodiscard]] std::optional<std::string_view> find(std::string_view key) const;
    [[nodiscard]] std::optional<QString> text(const QString &key) const;

    // The table in the form the shared message lookup holds: every entry a
    // fixed message. Made on first use and kept with the table.
    [[nodiscard]] std::shared_ptr<const MessageTable> messageTable() const;

private:
    QString localeName_;
    const data::NameTexts *texts_;
    mutable std::shared_ptr<const MessageTable> messageTable_;
};

} // namespace lirva::app::l10n::names
