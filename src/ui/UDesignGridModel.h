#pragma once
// The grids of the table designer: the column rows, the index rows and the foreign keys of a table
// design, as models of QTableView. Columns and indexes can be made read-only to show an existing
// table's structure; foreign keys are only shown.

#include <QAbstractTableModel>
#include <QStringList>

namespace zandolin {

class TTableDesign;

class TDesignGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TDesignGridModel(TTableDesign& design, QStringList headers, QObject* parent);

    void SetReadOnly(bool readOnly) { ReadOnly = readOnly; }
    // After the design was filled or its rows replaced.
    void Reload();
    // After values of the rows changed in place.
    void Refresh();
    // The row inserted after `row` (see TTableDesign), or -1 when read-only.
    int InsertRowAfter(int row);
    void DeleteRow(int row);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    virtual int InsertDesignRow(int row) = 0;
    virtual void DeleteDesignRow(int row) = 0;
    virtual bool IsCheckColumn(int) const { return false; }
    bool IsValidRow(const QModelIndex& index) const { return index.isValid() && index.row() < rowCount(); }

    TTableDesign& Design;
    bool ReadOnly = false;

private:
    QStringList Headers;
};

// "Field Name", "Data Type", "Default ", "Not Null", "Primary Key", "Auto Increament".
class TColumnGridModel : public TDesignGridModel {
    Q_OBJECT
public:
    enum TColumn { gcName, gcType, gcDefault, gcNotNull, gcPrimaryKey, gcIdentity };

    TColumnGridModel(TTableDesign& design, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

protected:
    int InsertDesignRow(int row) override;
    void DeleteDesignRow(int row) override;
    bool IsCheckColumn(int column) const override { return column >= gcNotNull; }
};

// "Index Name", "Columns", "Index Type".
class TIndexGridModel : public TDesignGridModel {
    Q_OBJECT
public:
    enum TColumn { icName, icColumns, icKind };

    TIndexGridModel(TTableDesign& design, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

protected:
    int InsertDesignRow(int row) override;
    void DeleteDesignRow(int row) override;
};

// "Key Name", "Columns", "Referenced Table", "Referenced Columns", "On Delete", "On Update": always
// read-only.
class TForeignKeyGridModel : public TDesignGridModel {
    Q_OBJECT
public:
    enum TColumn { fcName, fcColumns, fcReferencedTable, fcReferencedColumns, fcOnDelete, fcOnUpdate };

    TForeignKeyGridModel(TTableDesign& design, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    int InsertDesignRow(int) override { return -1; }
    void DeleteDesignRow(int) override {}
};

} // namespace zandolin
