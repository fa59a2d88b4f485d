#include "app/share_link/relationships/relationships_bloc.h"

#include <atomic>
#include <utility>

namespace lirva::app::share_link::relationships {

namespace {

// States are told apart by when they were made, never by their fields.
quint64 nextRelationshipsStateSerial() {
    static std::atomic<quint64> serial{0};
    return ++serial;
}

QString countOf(const auto &list) {
    return list ? QString::number(list->size()) : QStringLiteral("null");
}

// One write of a loader, applied to the state current when its turn comes;
// it never waits.
class UpdateRelationshipsEvent final : public RelationshipsEvent {
public:
    UpdateRelationshipsEvent(QString name, std::function<void(RelationshipsState &)> change)
        : name_(std::move(name)), change_(std::move(change)) {}
    QCoro::Task<void> applyAsync(RelationshipsBloc &bloc,
                                 bloc::Emitter<RelationshipsState> emitter) override {
        RelationshipsState next = bloc.state().next();
        change_(next);
        emitter(std::move(next));
        co_return;
    }
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("UpdateRelationshipsEvent(") + name_ + QLatin1Char(')');
    }

private:
    QString name_;
    std::function<void(RelationshipsState &)> change_;
};

} // namespace

RelationshipsState RelationshipsState::next() const {
    RelationshipsState state = *this;
    state.serial_ = nextRelationshipsStateSerial();
    return state;
}

QString RelationshipsState::toString() const {
    return QStringLiteral("RelationshipsState(relationships: ") + countOf(relationships) +
           QStringLiteral(", invites: ") + countOf(invites) + QStringLiteral(", devicesOf: ") +
           QString::number(familyDevices.size()) + QStringLiteral(", libraries: ") +
           QString::number(libraries.size()) + QLatin1Char(')');
}

RelationshipsBloc::RelationshipsBloc()
    : QvBloc(RelationshipsState().next(), QStringLiteral("RelationshipsBloc")) {}

void RelationshipsBloc::update(QString name, std::function<void(RelationshipsState &)> change) {
    add(std::make_shared<UpdateRelationshipsEvent>(std::move(name), std::move(change)));
}

void RelationshipsBloc::listed(std::vector<RelationshipView> relationships,
                               std::vector<RelationshipInviteView> invites,
                               FamilyDevicesById devices) {
    update(QStringLiteral("listed"),
           [relationships = std::move(relationships), invites = std::move(invites),
            devices = std::move(devices)](RelationshipsState &state) {
               state.relationships = relationships;
               state.invites = invites;
               state.familyDevices = devices;
           });
}

void RelationshipsBloc::relationshipsListed(std::vector<RelationshipView> relationships,
                                            FamilyDevicesById devices) {
    update(QStringLiteral("relationshipsListed"),
           [relationships = std::move(relationships),
            devices = std::move(devices)](RelationshipsState &state) {
               state.relationships = relationships;
               state.familyDevices = devices;
           });
}

void RelationshipsBloc::devicesRefreshed(FamilyDevicesById devices) {
    update(QStringLiteral("devicesRefreshed"),
           [devices = std::move(devices)](RelationshipsState &state) {
               for (const auto &[relationshipId, list] : devices) {
                   state.familyDevices[relationshipId] = list;
               }
           });
}

void RelationshipsBloc::libraryChanged(const QString &relationshipId, FriendLibraryView library) {
    update(QStringLiteral("libraryChanged"),
           [relationshipId, library = std::move(library)](RelationshipsState &state) {
               state.libraries[relationshipId] = library;
           });
}

} // namespace lirva::app::share_link::relationships
