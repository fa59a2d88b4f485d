#pragma once

#include "app/share_link/relationships/generated_relationships_gateway.h"
#include "app/share_link/relationships/relationships_bloc.h"
#include "app/share_link/views/device_views.h"
#include "app/share_link/views/relationship_views.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <map>
#include <memory>
#include <vector>

namespace lirva::app::share_link {

// The family members' playback devices the share-links page offers for a
// quick connection. A refresh loads the family relationships, then every
// member's devices at once; a member whose devices fail to load is still
// listed, without devices, and the failure is kept in `error`. What a
// refresh found goes to the relationships bloc, and the page reads it there:
// from a refresh that listed the relationships on, until one fails to, it
// shows the bloc's family members and devices, and says `changed` when
// another page writes them.
class FamilyQuickAccess final : public QObject {
    Q_OBJECT

public:
    // `bloc`: the signed-in user's relationships; none: one of its own.
    explicit FamilyQuickAccess(relationships::GeneratedRelationshipsGateway gateway,
                               std::shared_ptr<relationships::RelationshipsBloc> bloc = nullptr,
                               QObject *parent = nullptr);
    ~FamilyQuickAccess() override;

    // The family members with an id, in the backend's order.
    [[nodiscard]] std::vector<RelationshipView> relationships() const;
    // By the relationship's trimmed id.
    [[nodiscard]] const relationships::FamilyDevicesById &devicesByRelationship() const;
    [[nodiscard]] bool isLoading() const { return isLoading_; }
    [[nodiscard]] bool hasError() const { return error_ != nullptr; }
    [[nodiscard]] const std::exception_ptr &error() const { return error_; }

    // Never fails; nothing when a refresh runs already or after dispose.
    [[nodiscard]] QCoro::Task<void> refresh();
    // Results arriving later change nothing and tell nobody.
    void dispose();

signals:
    void changed();

private:
    relationships::GeneratedRelationshipsGateway gateway_;
    std::shared_ptr<relationships::RelationshipsBloc> bloc_;
    // The last refresh listed the relationships: the bloc's are shown.
    bool shown_ = false;
    // Its own write is on its way: the refresh tells of it once, at its end.
    bool writing_ = false;
    bool isLoading_ = false;
    std::exception_ptr error_;
    bool disposed_ = false;
};

} // namespace lirva::app::share_link
