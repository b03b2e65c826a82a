#pragma once
// The pages of the batch wizards: the source tables of a schema, the destination schema with the
// batch's import type, and the map of each source table to its destination table.
#include "wizard/UWizardDlg.h"

namespace zandolin {

// Source: the tables (and views when asked) of one schema, each with its Include mark.
class TSelectSourceDBSchemaDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TSelectSourceDBSchemaDlg(QWidget* parent = nullptr);
};

// Target: the destination schema, its existing tables, and how every table of the batch is loaded.
class TSelectDestDBSchemaDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TSelectDestDBSchemaDlg(QWidget* parent = nullptr);
};

// Map: each source table with its destination table and its column map.
class TItemMapDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TItemMapDlg(QWidget* parent = nullptr);
};

} // namespace zandolin
