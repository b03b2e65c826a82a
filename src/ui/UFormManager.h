#pragma once
// The window managers: they open and track the child windows of the main window. TMDIFormManager
// keeps them as tabs of the MDI area; the convert managers add the windows of the application.

#include <memory>

class QMainWindow;
class QMdiArea;

namespace zandolin {

class TMDIPager;

class TFormManager {
public:
    virtual ~TFormManager() = default;
    virtual void ActivateChild(int index) = 0;
    virtual int ChildCount() const = 0;
    // False when a child refused to close.
    virtual bool CloseAll() = 0;
};

class TMDIFormManager : public TFormManager {
public:
    TMDIFormManager(QMainWindow* mainForm, QMdiArea* area);
    ~TMDIFormManager() override;

    void ActivateChild(int index) override;
    int ChildCount() const override;
    bool CloseAll() override;
    TMDIPager& Pager() const { return *FPager; }

protected:
    QMainWindow* MainForm;

private:
    TMDIPager* FPager; // a child of the main window, freed by this manager
};

} // namespace zandolin
