#pragma once

#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"

#include <QtCore/QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace lirva::bloc {

// The state of a bloc that other parts of the app write whole, through
// calls that never wait (lists their loaders or the share-link bloc's
// events answered). Every state is a new state: two are equal only when one
// is a copy of the other, told apart by when they were made, never by their
// fields (comparing long lists of views on every write would cost more than
// the repaint it saves). `Derived` holds the fields and its `toString`.
template <typename Derived>
class WrittenState {
public:
    // What the bloc base asks for when an event fails: this state again, as
    // a new state (the writes cannot fail).
    struct FailedEventChanges {
        std::optional<int> data{};
        std::exception_ptr error{};
        std::optional<bool> isLoading{};
    };
    [[nodiscard]] Derived copy(const FailedEventChanges &) const { return next(); }

    // This state's fields as a new state.
    [[nodiscard]] Derived next() const {
        Derived state = static_cast<const Derived &>(*this);
        static_cast<WrittenState &>(state).serial_ = nextSerial();
        return state;
    }

    [[nodiscard]] bool sameAs(const WrittenState &other) const { return serial_ == other.serial_; }
    friend bool operator==(const Derived &a, const Derived &b) { return a.sameAs(b); }

private:
    static quint64 nextSerial() {
        static std::atomic<quint64> serial{0};
        return ++serial;
    }

    quint64 serial_ = 0;
};

// One write, applied to the state current when its turn comes; it never
// waits. Its log name is the writer's call.
template <typename Bloc, typename State>
class WriteEvent final : public QvBlocEvent<Bloc, State> {
public:
    WriteEvent(QString name, std::function<void(State &)> change)
        : name_(std::move(name)), change_(std::move(change)) {}

    QCoro::Task<void> applyAsync(Bloc &bloc, Emitter<State> emitter) override {
        State next = bloc.state().next();
        change_(next);
        emitter(std::move(next));
        co_return;
    }
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("Write(") + name_ + QLatin1Char(')');
    }

private:
    QString name_;
    std::function<void(State &)> change_;
};

// A bloc whose state is written by calls of its own (`update` from each of
// them), so that the pages that show it listen to it alone. Each call is one
// event, handled at once when the bloc is idle, in order with the others.
template <typename Bloc, typename State>
class WrittenStateBloc : public QvBloc<QvBlocEvent<Bloc, State>, State> {
protected:
    explicit WrittenStateBloc(const QString &name)
        : QvBloc<QvBlocEvent<Bloc, State>, State>(State().next(), name) {}

    void update(QString name, std::function<void(State &)> change) {
        this->add(std::make_shared<WriteEvent<Bloc, State>>(std::move(name), std::move(change)));
    }
};

} // namespace lirva::bloc
