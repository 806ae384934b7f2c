#pragma once
// Work typed into a page or a dialog and not yet taken anywhere (a chart editor's form, a
// settlement being edited). A widget that holds such work derives from TypedWork as well, and
// the window's close finds it there: the quit question names it beside the modified charts,
// Save takes it in first (what cannot be taken yet stays open, saying why), Discard leaves it.
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace orvelle {

class TypedWork {
public:
    virtual ~TypedWork() = default;

    // Whether anything typed would be lost if the window closed now.
    virtual bool hasTypedWork() const = 0;
    // How the quit question names it (a chart's name, a settlement's).
    virtual QString typedWorkName() const = 0;
    // Why Save cannot take it as it stands (an incomplete form), one line a reason; empty
    // while it can.
    virtual QString typedWorkProblem() const { return {}; }
    // Takes the work where its own OK would, with every question that OK asks first: into its
    // chart, which the quit then saves with the other modified ones, or into its own store.
    // `done` gets true once it is taken; false when a question's Cancel or a failure keeps the
    // work (the holder has said why and stands open on it). It may run after the call returned.
    virtual void saveTypedWork(std::function<void(bool saved)> done) = 0;

    // The holders of typed work in the window and in the dialogs standing over it.
    static QList<TypedWork*> within(QWidget* window);
};

} // namespace orvelle
