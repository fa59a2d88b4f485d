#pragma once

#include "app/base/di/environment.h"

#include <QtCore/QString>

namespace lirva::app::base::di {

class ServiceContainer;

// What the context hooks are told about the screen; compared by value so an
// unchanged screen rebuilds nothing.
struct ScreenInfo {
    int width = 0;
    int height = 0;
    double devicePixelRatio = 1.0;

    friend bool operator==(const ScreenInfo &, const ScreenInfo &) = default;
};

// The base of a feature's registration class ("AlbumDi"). A Di class
// implements the hook interface of every scope whose list names it; hooks
// only register, they never wait.
class DIDelegate {
public:
    virtual ~DIDelegate() = default;
    // The class name, as the ordered lists of the configurator spell it.
    [[nodiscard]] virtual QString delegateName() const = 0;
};

class CriticalDIDelegate : public virtual DIDelegate {
public:
    virtual void registerCritical(ServiceContainer &container) = 0;
};

class ServiceBaseDIDelegate : public virtual DIDelegate {
public:
    virtual void registerServiceBaseScope(ServiceContainer &container, Environment environment) = 0;
};

class ScreenBaseDIDelegate : public virtual DIDelegate {
public:
    virtual void registerScreenBaseScope(ServiceContainer &container) = 0;
};

class ServiceUserDIDelegate : public virtual DIDelegate {
public:
    virtual void registerServiceUserScope(ServiceContainer &container, Environment environment) = 0;
};

class ScreenUserDIDelegate : public virtual DIDelegate {
public:
    virtual void registerScreenUserScope(ServiceContainer &container, Environment environment) = 0;
};

class ContextDIDelegate : public virtual DIDelegate {
public:
    virtual void build(const ScreenInfo &screenInfo) = 0;
};

} // namespace lirva::app::base::di
