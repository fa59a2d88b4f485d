#pragma once

#include "app/share_link/views/relationship_views.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::share_link::relationships {

class GeneratedRelationshipsGateway;

// The two backend calls the invitation screen makes: the public preview of
// an invitation and its acceptance, each by the invitation's token, as the
// views the screen reads.
struct RelationshipInviteCalls {
    std::function<QCoro::Task<std::optional<RelationshipInvitePreviewView>>(QString)> preview;
    std::function<QCoro::Task<std::optional<RelationshipView>>(QString)> accept;

    // Both through the gateway `makeGateway` gives, asked for on the first
    // call. A call keeps the gateway alive until it ends, so a screen closed
    // while it runs loses nothing but the answer.
    [[nodiscard]] static RelationshipInviteCalls
    over(std::function<std::shared_ptr<const GeneratedRelationshipsGateway>()> makeGateway);
};

} // namespace lirva::app::share_link::relationships
