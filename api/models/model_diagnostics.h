#pragma once

#include <QtCore/QString>

#include <cstddef>
#include <functional>
#include <string_view>

namespace lirva::api::models {

// One list element that a reader left out because it could not be read. The
// rest of the answer is kept; the element is reported so a backend fault does
// not go unnoticed. Carries no value of the element, which may hold a secret.
struct DroppedElement {
    std::string_view model; // the model that owns the list, or "" for a top-level list
    std::string_view field; // the list's field, or "" for a top-level list
    std::size_t index = 0;
    QString reason;
};

using DroppedElementHandler = std::function<void(const DroppedElement &)>;

// The default handler writes a warning on the project logger "api" (tag
// "ModelCodec").
// Readers may run on worker threads; the handler is called on the reading
// thread and must be thread-safe.
class ModelDiagnostics {
public:
    static void reportDroppedElement(const DroppedElement &element);
    // Installs a handler (an empty one restores the default) and returns the
    // one it replaces.
    static DroppedElementHandler setDroppedElementHandler(DroppedElementHandler handler);
};

} // namespace lirva::api::models
