#pragma once
// Base of the controllers: a controller binds one option model of the session to one view, copies
// values between them and tells its listener when the user changed something. Composite controllers
// hold sub-controllers and hand each its part of the model and of the page.
#include "base/UException.h"
#include "base/URttiUtil.h"
#include "wizard/UDataConvertView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace zandolin {

class TDataConvertModel;

class TDataConvertController {
public:
    using TChangeEvent = std::function<void(QObject* sender)>;

    virtual ~TDataConvertController();

    // Finds the controls on the page, creates the view and hands the page on to the sub-controllers.
    void Init(QWidget& page);
    // The user changed the view: into the model, then tell the listener.
    void ViewChanged(QObject* sender);
    // Only with a listener: the model recomputes what depends on it, then the listener hears.
    void Changed(QObject* sender);
    // Shows the model (parent before children); raises "Can not load session".
    void LoadSessionOptions();
    // Stores the view (children before parent); raises "Can not save session".
    void SaveSessionOptions();
    // The view, the controller's own checks, then the children; stops at the first failure.
    bool Validate();
    void SaveAndNotify();

    virtual void UpdateModel() {}
    virtual void UpdateView() {}
    virtual void SetModel(TDataConvertModel* model) { Model = model; }
    virtual const char* ClassName() const = 0;

    TDataConvertView* GetView() const { return View.get(); }
    TDataConvertModel* GetModel() const { return Model; }
    TChangeEvent OnChange;

protected:
    virtual void InitUI(QWidget& page) { (void)page; }
    virtual void InitUIForSubControllers(QWidget& page);
    virtual bool IsValid() { return true; }
    // Registers a sub-controller (owned by the subclass's member) in load, save and check order.
    void AddSubController(TDataConvertController& controller) { SubControllers.push_back(&controller); }
    // UpdateView with the view's events silenced.
    void ShowSilently(const std::function<void()>& show);

    TDataConvertModel* Model = nullptr; // not owned
    std::unique_ptr<TDataConvertView> View;

private:
    std::vector<TDataConvertController*> SubControllers;
};

// The model as its controller needs it; a missing or other model is a programming error.
template <class T> T& ModelAs(TDataConvertModel* model) {
    if (!model)
        throw Exception("Cast Error: TDataConvertModel to " + std::string(T::StaticClassName()) +
                        ", Real type: nil");
    return *TRttiUtil::Cast<T>(model);
}

} // namespace zandolin
