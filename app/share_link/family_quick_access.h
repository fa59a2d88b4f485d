#pragma once

#include "app/share_link/relationships/generated_relationships_gateway.h"
#include "app/share_link/views/device_views.h"
#include "app/share_link/views/relationship_views.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <map>
#include <vector>

namespace lirva::app::share_link {

// The family members' playback devices the share-links page offers for a
// quick connection. A refresh loads the family relationships, then every
// member's devices at once; a member whose devices fail to load is still
// listed, without devices, and the failure is kept in `error`. It keeps
// them as the views the page reads.
class FamilyQuickAccess final : public QObject {
    Q_OBJECT

public:
    explicit FamilyQuickAccess(relationships::GeneratedRelationshipsGateway gateway,
                               QObject *parent = nullptr);
    ~FamilyQuickAccess() override;

    [[nodiscard]] const std::vector<RelationshipView> &relationships() const {
        return relationships_;
    }
    // By the relationship id as the backend sent it.
    [[nodiscard]] const std::map<QString, std::vector<FamilyDeviceView>> &
    devicesByRelationship() const {
        return devicesByRelationship_;
    }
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
    std::vector<RelationshipView> relationships_;
    std::map<QString, std::vector<FamilyDeviceView>> devicesByRelationship_;
    bool isLoading_ = false;
    std::exception_ptr error_;
    bool disposed_ = false;
};

} // namespace lirva::app::share_link
