/*
 * Carries two ids and an optional generation for a lease renewal, with the lease id marked as
 * secret.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of a host-lease renewal.
struct RenewHostLeaseRequest {
    QString connectionId;
    QString hostLeaseId;
    // The one optional member; the two ids are plain texts that start out empty.
    std::optional<qint64> generation;

    LIRVA_API_MODEL(RenewHostLeaseRequest);
    static constexpr auto fields() {
        return std::tuple{
            field("connectionId", &RenewHostLeaseRequest::connectionId),
            field("hostLeaseId", &RenewHostLeaseRequest::hostLeaseId, field_option::kSecret),
            field("generation", &RenewHostLeaseRequest::generation)};
    }
};

} // namespace lirva::api::models
