#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

#include <memory>

class QWidget;

namespace lirva::app::playback::listening_filter {
class GenresBloc;
class GenresStore;
class YearRangeBloc;
class YearRangeStore;
} // namespace lirva::app::playback::listening_filter

namespace lirva::app::core::listening_filter {

namespace filter = playback::listening_filter;

// The genre filter: in the service-base scope the genres cache ("genres",
// rows never expire), its repository and the store, loaded before it is
// handed out (also as the playback's genre check); in the screen-user scope
// the one genre bloc of the app.
class GenresDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    // `dataFolder`: where the cache database lives (the application's data
    // folder when empty).
    explicit GenresDi(QString dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("GenresDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<filter::GenresStore>
    store(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<filter::GenresBloc>
    bloc(base::di::ServiceContainer &container);

private:
    QString dataFolder_;
};

// The release-year filter: in the service-base scope its repository over the
// settings cache and the store, loaded before it is handed out (also as the
// playback's year check); in the screen-user scope the one year bloc.
class YearRangeDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("YearRangeDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<filter::YearRangeStore>
    store(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<filter::YearRangeBloc>
    bloc(base::di::ServiceContainer &container);
};

// The listening filter screen over what the container holds: embedded (the
// settings page's filter section, which scrolls it) or as its own page.
[[nodiscard]] QWidget *makeFilterScreen(base::di::ServiceContainer &container, bool embedded,
                                        QWidget *parent);

// Shows the filter screen as a modal page over `from`'s window (the filter
// icon button's action).
void openFilterPage(base::di::ServiceContainer &container, QWidget *from);

} // namespace lirva::app::core::listening_filter
