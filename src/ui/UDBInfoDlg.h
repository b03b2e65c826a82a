#pragma once
// "Database Information": the kind and server version of the source and the target database, to
// read and to copy into a report.

#include <QDialog>

class QPlainTextEdit;

namespace zandolin {

class TDBInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDBInfoDlg(QWidget* parent = nullptr);
    static void Execute(QWidget* parent);

    // "[Source DB]" and "[Target DB]" sections of the connected sides.
    static QString InfoText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CopyInfo();

    QPlainTextEdit* memInfo;
};

} // namespace zandolin
