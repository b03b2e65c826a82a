#pragma once
// The column map of one table of a batch: "Map Fields" edits it, or it is made automatically (by
// name, then by position). The map travels as the field map text the session stores per table.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

namespace zandolin {

class TSourceOptions;
class TTableDestOptions;
class TTableFieldMapController;

// "Map Fields": the column map grid with "Select All", "Select None", OK and Cancel.
class TMapFieldsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMapFieldsDlg(QWidget* parent = nullptr);
    // OK closes only when the map is acceptable.
    std::function<bool()> OnCheck;

protected:
    void accept() override;
};

class TFieldsMapper {
public:
    // The options of the pair being mapped (not owned); the caller points them at the pair first.
    TFieldsMapper(TSourceOptions& source, TTableDestOptions& dest, QWidget* parent);
    ~TFieldsMapper();

    // Each source column on the destination field of its name (else of its position).
    std::string DefaultMap();
    // Shows the stored map, or the default one when there is none; the edited map on OK.
    bool Edit(const std::string* stored, std::string& edited);
    TMapFieldsDlg& Dialog() const { return *Dlg; }

private:
    // The map text of what the grid shows; the options are left without a column selection.
    std::string ReadBack();

    TSourceOptions& Source;
    TTableDestOptions& Dest;
    std::unique_ptr<TMapFieldsDlg> Dlg;
    std::unique_ptr<TTableFieldMapController> Controller;
};

} // namespace zandolin
