#pragma once

#include "app/l10n/locale_id.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace lirva::app::components {
class InputSearch;
}

namespace lirva::app::screens::settings {

// The searchable list of the interface languages, in a sheet: each row reads
// "DE - Deutsch"; the current language is set larger. A tap clears the
// search and hands the language to `onChoose`.
class ChangeLang final : public QWidget {
    Q_OBJECT
public:
    ChangeLang(ui::UiContext ui, std::optional<l10n::LocaleId> current,
               std::function<void(const l10n::LocaleId &)> onChoose, QWidget *parent = nullptr);

    // The search as the list applies it (after the field's 600 ms pause).
    void setQuery(const QString &query);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] const QString &query() const { return query_; }
    // The row labels shown now, top to bottom.
    [[nodiscard]] QStringList shownLabels() const;
    [[nodiscard]] components::InputSearch *search() const { return search_; }

private:
    void setupLayout();
    void rebuildList();

    ui::UiContext ui_;
    std::optional<l10n::LocaleId> current_;
    std::function<void(const l10n::LocaleId &)> onChoose_;
    QString query_;
    components::InputSearch *search_ = nullptr;
    QWidget *list_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
};

} // namespace lirva::app::screens::settings
