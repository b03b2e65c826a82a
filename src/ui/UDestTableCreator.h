#pragma once
// "Create table" of the wizard's destination page: the table designer filled from the source of the
// conversion item, a source table's description or the fields of a query or file source.

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TCreateTableCommand;
class TDBObjectFactory;
class TSourceOptions;
class TTableCreator;

class TDestTableCreator {
public:
    // The source side reads a source table's description; the destination side gives the
    // dictionary, the executor and the creator of the new table.
    TDestTableCreator(TDBObjectFactory& sourceFactory, TDBObjectFactory& destFactory);
    ~TDestTableCreator();

    void SetSourceOptions(TSourceOptions* options) { SourceOptions = options; }
    // Where the new table goes and its proposed name.
    void SetDestTable(std::string_view schema, std::string_view table);
    // Shows the designer; true when a table was created.
    bool Execute();
    bool GetResult() const { return Result; }

private:
    bool ExecuteForSourceTable(class TTableSourceOptions& table);
    bool ExecuteForSourceFields();

    TDBObjectFactory& SourceFactory;
    TDBObjectFactory& DestFactory;
    TSourceOptions* SourceOptions = nullptr;
    std::string DestSchema;
    std::string DestTable;
    std::unique_ptr<TTableCreator> Creator;
    std::unique_ptr<TCreateTableCommand> Command;
    bool Result = false;
};

} // namespace zandolin
