#pragma once
// "Create Table" of the object browser: the table designer, empty, for one side's database.

#include <memory>

class QWidget;

namespace zandolin {

class TDBObjectFactory;

class TNewTableCreator {
public:
    explicit TNewTableCreator(TDBObjectFactory& factory);
    // Shows the designer; true when a table was created.
    bool Execute();

private:
    TDBObjectFactory& Factory;
};

} // namespace zandolin
