#pragma once

#include "app/auth/sign_in/storefront_data.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace lirva::app::components {
class InputSearch;
class LirvaIcon;
} // namespace lirva::app::components

namespace lirva::app::screens::settings {

using auth::sign_in::StorefrontData;

// The searchable list of storefronts, in a sheet: a title, the charts hint,
// the search field and one entry per storefront (flag, name, "Apple Music ·
// US", a check mark on the current one, a chevron on the others). A tap
// clears the search and hands the storefront to `onSelect`.
class StorefrontPicker final : public QWidget {
    Q_OBJECT
public:
    StorefrontPicker(ui::UiContext ui, std::vector<StorefrontData> storefronts, QString currentId,
                     std::function<void(const StorefrontData &)> onSelect,
                     QWidget *parent = nullptr);

    void setQuery(const QString &query);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] const QString &query() const { return query_; }
    // The ids of the entries shown now (upper case), top to bottom.
    [[nodiscard]] QStringList shownIds() const;
    [[nodiscard]] components::InputSearch *search() const { return search_; }

private:
    void setupHeader(QVBoxLayout *column);
    void setupList(QVBoxLayout *column);
    void rebuildList();
    void applyTheme();

    ui::UiContext ui_;
    std::vector<StorefrontData> storefronts_;
    QString currentId_;
    std::function<void(const StorefrontData &)> onSelect_;
    QString query_;
    QLabel *title_ = nullptr;
    QLabel *hint_ = nullptr;
    QLabel *empty_ = nullptr;
    components::InputSearch *search_ = nullptr;
    QWidget *list_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
};

// The region card at the top of the top charts: the flag, "TOP PLAYLISTS",
// the storefront's name, the hint and a "Change" chip; one tappable surface.
class TopChartsRegionCard final : public QWidget {
    Q_OBJECT
public:
    TopChartsRegionCard(ui::UiContext ui, std::optional<StorefrontData> storefront,
                        std::function<void()> onTap, QWidget *parent = nullptr);

    void setStorefront(std::optional<StorefrontData> storefront);
    [[nodiscard]] QString code() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] QString accessibleText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    ui::UiContext ui_;
    std::optional<StorefrontData> storefront_;
    QWidget *flag_ = nullptr;
    QLabel *label_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *hint_ = nullptr;
    QWidget *chip_ = nullptr;
    components::LirvaIcon *chipGlyph_ = nullptr;
    QLabel *chipText_ = nullptr;
    QWidget *surface_ = nullptr;
};

} // namespace lirva::app::screens::settings
