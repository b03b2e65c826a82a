#pragma once
// The error report of the window run: an error that reached the event loop, with the system
// information, to read and copy.

#include <QDialog>
#include <QString>
#include <string>
#include <string_view>

namespace zandolin {

class TExceptionReportDlg : public QDialog {
    Q_OBJECT
public:
    TExceptionReportDlg(QWidget* parent, std::string_view message, const std::string& systemInfo);
    // Shows the report modally over the active window.
    static void Show(std::string_view message, const std::string& systemInfo);

    // What "Copy" puts on the clipboard: the message, the system information and the log's path.
    QString ReportText() const;

private:
    void CopyReport();

    QString Message;
    QString SystemInfo;
    QString ExceptionLog;
};

} // namespace zandolin
