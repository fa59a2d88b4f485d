/*
 * Answers whether an authorisation record amounts to a sign-in and moves its storefronts and
 * account id to and from the cache document. Tokens stay out of that document, so a model read
 * back is not signed in until a user token is put in again.
 */
#include "app/auth/sign_in/auth_model.h"

namespace lirva::app::auth::sign_in {

namespace {

QString authModelFlag(const std::optional<QString> &token) {
    return token && !token->isEmpty() ? QStringLiteral("true") : QStringLiteral("false");
}

// A missing key, a null and a StorefrontFormatError give none alike, so a damaged storefront does
// not stop the rest of the document from being read.
std::optional<StorefrontData> authModelStorefront(const utils::Json &document, const char *key) {
    const auto it = document.find(key);
    if (it == document.end() || it->is_null()) {
        return std::nullopt;
    }
    try {
        return StorefrontData::fromJson(*it);
    } catch (const StorefrontFormatError &) {
        return std::nullopt;
    }
}

} // namespace

bool AuthModel::isSignedIn() const {
    return hasUserToken() && storeFront.has_value();
}

QString AuthModel::toString() const {
    return QStringLiteral("AuthModel { userTokenPresent: ") + authModelFlag(userToken) +
           QStringLiteral(", developerTokenPresent: ") + authModelFlag(developerToken) +
           QStringLiteral(" }");
}

utils::Json AuthModel::toDocument() const {
    utils::Json document = utils::Json::object();
    if (storeFront) {
        document["storeFront"] = storeFront->toJson();
    }
    if (selectedStoreFront) {
        document["selectedStoreFront"] = selectedStoreFront->toJson();
    }
    if (accountId) {
        document["accountId"] = accountId->toStdString();
    }
    return document;
}

AuthModel AuthModel::fromDocument(const utils::Json &document) {
    AuthModel model;
    // A document that is no object yields an empty model, not an exception.
    if (!document.is_object()) {
        return model;
    }
    model.storeFront = authModelStorefront(document, "storeFront");
    if (document.contains("selectedStoreFront")) {
        model.selectedStoreFront = authModelStorefront(document, "selectedStoreFront");
    } else {
        // Without the key, browsing starts in the user's own storefront.
        model.selectedStoreFront = model.storeFront;
    }
    // An id that is not a string is passed over.
    if (const auto it = document.find("accountId"); it != document.end() && it->is_string()) {
        model.accountId = QString::fromStdString(it->get<std::string>());
    }
    return model;
}

} // namespace lirva::app::auth::sign_in
