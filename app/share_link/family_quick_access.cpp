/*
 * Loads relationships and the devices of the family members among them, hands the result to the
 * relationships bloc and serves it back from there. A refresh awaits the relationship list, starts
 * one device load per family member, waits for them all and then writes once. Three flags decide
 * what a page sees: one lets the bloc's data through, one mutes the echo of the refresh's own
 * write, and one ends all reporting after dispose. The coroutine checks after its waits that the
 * object still exists before it touches a member.
 */
#include "app/share_link/family_quick_access.h"

#include "api/models/family_playback_device_dto.h"
#include "api/models/relationship_dto.h"

#include <QtCore/QPointer>

#include <memory>
#include <utility>

namespace lirva::app::share_link {

namespace {

using api::models::FamilyPlaybackDeviceDto;
using api::models::RelationshipDto;

// What the device loads of one refresh share: the answers in order of
// completion (by trimmed id) and the failure that came last.
struct DeviceLoads {
    relationships::FamilyDevicesById devices;
    std::exception_ptr error;
};

QCoro::Task<void> loadMemberDevices(relationships::GeneratedRelationshipsGateway gateway,
                                    QString relationshipId, std::shared_ptr<DeviceLoads> loads) {
    try {
        const std::vector<FamilyPlaybackDeviceDto> devices =
            co_await gateway.getDevices(relationshipId);
        // The entry is made only after the answer came, so a member whose request failed has none,
        // while one without devices has an empty list. Nothing suspends between here and the last
        // push_back, so the other loads cannot interleave with the filling.
        std::vector<FamilyDeviceView> &views = loads->devices[relationshipId.trimmed()];
        views.reserve(devices.size());
        for (const FamilyPlaybackDeviceDto &device : devices) {
            views.push_back(familyDeviceView(device));
        }
    } catch (...) {
        // Kept and not rethrown, so one member's failure does not stop the wait for the others.
        loads->error = std::current_exception();
    }
}

bool isFamilyWithId(const RelationshipDto &relationship) {
    return relationship.kind == api::models::RelationshipKind::Family && relationship.id &&
           !relationship.id->trimmed().isEmpty();
}

} // namespace

FamilyQuickAccess::FamilyQuickAccess(relationships::GeneratedRelationshipsGateway gateway,
                                     std::shared_ptr<relationships::RelationshipsBloc> bloc,
                                     QObject *parent)
    : QObject(parent)
    , gateway_(std::move(gateway))
    , bloc_(bloc ? std::move(bloc) : std::make_shared<relationships::RelationshipsBloc>()) {
    bloc_->listen(this, [this](const relationships::RelationshipsState &) {
        // Writes by others are passed on only while the bloc's data is shown; before that the
        // getters return nothing that could have changed.
        if (shown_ && !writing_ && !disposed_) {
            emit changed();
        }
    });
}

FamilyQuickAccess::~FamilyQuickAccess() = default;

std::vector<RelationshipView> FamilyQuickAccess::relationships() const {
    std::vector<RelationshipView> family;
    if (!shown_ || !bloc_->state().relationships) {
        return family;
    }
    for (const RelationshipView &relationship : *bloc_->state().relationships) {
        if (relationship.kind == RelationshipKind::Family && relationship.id &&
            !relationship.id->trimmed().isEmpty()) {
            family.push_back(relationship);
        }
    }
    return family;
}

const relationships::FamilyDevicesById &FamilyQuickAccess::devicesByRelationship() const {
    // Static because the method returns a reference, which must outlive the call.
    static const relationships::FamilyDevicesById none;
    return shown_ ? bloc_->state().familyDevices : none;
}

void FamilyQuickAccess::dispose() {
    disposed_ = true;
    // Cuts off whoever listens to this object's signals. The bloc's listener is muted by the
    // disposed flag instead.
    disconnect(this, nullptr, nullptr, nullptr);
}

QCoro::Task<void> FamilyQuickAccess::refresh() {
    // Turns null when the object is destroyed during a wait; members may be read after one only
    // once this was checked.
    QPointer<FamilyQuickAccess> self(this);
    if (isLoading_ || disposed_) {
        co_return;
    }
    isLoading_ = true;
    emit changed();
    // The gateway is copied: the loads may outlive this model.
    const relationships::GeneratedRelationshipsGateway gateway = gateway_;
    std::vector<RelationshipDto> all;
    std::vector<RelationshipDto> family;
    std::exception_ptr listFailure;
    try {
        all = co_await gateway.getRelationships();
        for (const RelationshipDto &relationship : all) {
            if (isFamilyWithId(relationship)) {
                family.push_back(relationship);
            }
        }
    } catch (...) {
        listFailure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (listFailure) {
        if (!disposed_) {
            // The bloc keeps its data, but this model stops showing it until a later refresh lists
            // the relationships again.
            shown_ = false;
            error_ = listFailure;
        }
    } else {
        const auto loads = std::make_shared<DeviceLoads>();
        // Started together (tasks run at once), then awaited one by one.
        std::vector<QCoro::Task<void>> running;
        running.reserve(family.size());
        for (const RelationshipDto &relationship : family) {
            running.push_back(loadMemberDevices(gateway, *relationship.id, loads));
        }
        for (QCoro::Task<void> &task : running) {
            co_await std::move(task);
        }
        if (!self || disposed_) {
            co_return;
        }
        // Every relationship goes to the bloc, friends too: the other pages
        // read the same list.
        std::vector<RelationshipView> views;
        views.reserve(all.size());
        for (const RelationshipDto &relationship : all) {
            views.push_back(relationshipView(relationship));
        }
        writing_ = true;
        bloc_->relationshipsListed(std::move(views), std::move(loads->devices));
        writing_ = false;
        shown_ = true;
        // Null when every device load succeeded, which also clears the error of an earlier
        // refresh.
        error_ = loads->error;
    }
    if (disposed_) {
        co_return;
    }
    isLoading_ = false;
    emit changed();
}

} // namespace lirva::app::share_link
