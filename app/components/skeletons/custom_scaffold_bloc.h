#pragma once

#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>

namespace lirva::app::components::skeletons {

// The scaffold's finished model: no fields of its own; all models are equal.
struct CustomScaffoldModel {
    friend bool operator==(const CustomScaffoldModel &, const CustomScaffoldModel &) = default;
};

struct CustomScaffoldViewModel {
    CustomScaffoldModel model;
    friend bool operator==(const CustomScaffoldViewModel &,
                           const CustomScaffoldViewModel &) = default;
    [[nodiscard]] QString toString() const { return QStringLiteral("CustomScaffoldViewModel"); }
};

using CustomScaffoldState = bloc::QvState<CustomScaffoldViewModel>;

class CustomScaffoldBloc;

class CustomScaffoldEvent : public bloc::QvBlocEvent<CustomScaffoldBloc, CustomScaffoldState> {};

// Ends the scaffold's loading.
class FinishCustomScaffoldEvent final : public CustomScaffoldEvent {
public:
    explicit FinishCustomScaffoldEvent(QString message) : message_(std::move(message)) {}

    QCoro::Task<void> applyAsync(CustomScaffoldBloc &bloc,
                                 bloc::Emitter<CustomScaffoldState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("FinishCustomScaffoldEvent - ") + message_;
    }

private:
    QString message_;
};

// Whether a scaffold shows its loader. Starts not loading.
class CustomScaffoldBloc final : public bloc::QvBloc<CustomScaffoldEvent, CustomScaffoldState> {
public:
    CustomScaffoldBloc()
        : QvBloc(CustomScaffoldState(0, false, std::nullopt, {}), QStringLiteral("flowScaffold")) {}

    // Lets a screen show the loader (a screen's own event would do this).
    void setLoadingForTest(bool loading);
};

// One scaffold bloc per name for the life of the process, registered under
// "CustomScaffoldBloc_" and the name.
class CustomScaffoldDi {
public:
    [[nodiscard]] static QString instanceName(const QString &name) {
        return QStringLiteral("CustomScaffoldBloc_") + name;
    }
    // The bloc of `name`, made on first request.
    [[nodiscard]] static CustomScaffoldBloc &bloc(const QString &name = QString());
};

} // namespace lirva::app::components::skeletons
