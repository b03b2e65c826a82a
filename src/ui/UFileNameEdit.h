#pragma once
// A file name field: a line edit with a browse button that opens the file dialog with the field's
// default extension and filter. The line edit is reachable as the field's focus proxy, so a label's
// buddy and tests reach it through the field itself.

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace zandolin {

class TFileNameEdit : public QWidget {
    Q_OBJECT
public:
    enum TDialogKind { dkOpen, dkSave };

    explicit TFileNameEdit(QWidget* parent = nullptr);

    QString FileName() const;
    void SetFileName(const QString& fileName);
    // "db"; added to a typed name that has no extension.
    void SetDefaultExt(const QString& ext) { DefaultExt = ext; }
    // Qt's form: "SQLite DB Files (*.db *.db3 *.sqlite)".
    void SetFilter(const QString& filter) { Filter = filter; }
    void SetDialogKind(TDialogKind kind) { DialogKind = kind; }
    void SetDialogTitle(const QString& title) { DialogTitle = title; }
    QLineEdit* LineEdit() const { return Edit; }
    QToolButton* BrowseButton() const { return Browse; }

    // The name with the default extension added when it has none.
    QString WithDefaultExt(const QString& fileName) const;

signals:
    void FileNameChanged(const QString& fileName);

protected:
    // A screen reader names the line edit by the label whose buddy the field is.
    void showEvent(QShowEvent* event) override;

private:
    void BrowseClicked();

    QLineEdit* Edit;
    QToolButton* Browse;
    QString DefaultExt;
    QString Filter;
    QString DialogTitle;
    TDialogKind DialogKind = dkOpen;
};

} // namespace zandolin
