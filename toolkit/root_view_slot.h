#pragma once

#include <memory>

class QWidget;

namespace lirva::toolkit {

// The place where the application library shows its views. Setting a new
// root replaces (and destroys) the previous one.
class RootViewSlot {
public:
    virtual ~RootViewSlot() = default;
    virtual void setRootView(std::unique_ptr<QWidget> view) = 0;
    [[nodiscard]] virtual QWidget *rootView() const = 0;
};

} // namespace lirva::toolkit
