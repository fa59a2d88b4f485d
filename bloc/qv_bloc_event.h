#pragma once

#include "bloc/emitter.h"
#include "utils/type_name.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace lirva::bloc {

// The base of every event: it carries what it needs as its own fields and
// its own asynchronous handler, which emits the states that handling it
// produces (for example a loading state, then the result).
//
// Handlers hold the bloc by reference; after every co_await they check
// `emitter.isDone()` and return when it is set (the bloc was closed or
// destroyed), as QObject coroutines check their QPointer.
template <typename Bloc, typename State>
class QvBlocEvent {
public:
    using BlocType = Bloc;
    using StateType = State;

    virtual ~QvBlocEvent() = default;

    virtual QCoro::Task<void> applyAsync(Bloc &bloc, Emitter<State> emitter) = 0;

    // The text form used in logs; events with arguments add them.
    [[nodiscard]] virtual QString toString() const { return typeName(); }
    [[nodiscard]] QString typeName() const { return utils::shortTypeName(typeid(*this)); }

protected:
    QvBlocEvent() = default;
    QvBlocEvent(const QvBlocEvent &) = default;
    QvBlocEvent &operator=(const QvBlocEvent &) = default;
};

} // namespace lirva::bloc
