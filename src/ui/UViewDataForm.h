#pragma once
// "View Data": the rows of one query in a grid with a navigator and the record count.

#include <QDialog>
#include <memory>
#include <string>

class QLabel;
class QTableView;
class QToolBar;

namespace zandolin {

class TDBDictionary;
class TDBObjectFactory;
class TQueryResultModel;
class TUniQuery;

class TViewDataForm : public QDialog {
    Q_OBJECT
public:
    explicit TViewDataForm(QWidget* parent = nullptr);
    ~TViewDataForm() override;

    // The database whose rows are shown (not owned).
    void SetFactory(TDBObjectFactory* factory);
    // Shows the rows of the statement modally; the query is closed afterwards.
    bool ShowData(const std::string& sql);

private:
    QToolBar* NewNavigator();
    void OpenQuery(const std::string& sql);
    // "<n> Records" when the rows can be counted, else empty.
    QString CountText();
    void NarrowWideColumns();
    void CloseQuery();
    void MoveTo(int row);
    void MoveToLast();

    std::unique_ptr<TUniQuery> Query;
    TDBDictionary* Dictionary = nullptr;
    TQueryResultModel* Model = nullptr;
    int64_t CountedRows = -1;
    QLabel* txtCount;
    QTableView* grdData;
};

} // namespace zandolin
