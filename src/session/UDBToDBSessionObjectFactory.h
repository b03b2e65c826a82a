#pragma once
// The session kinds of the database-to-database product: one table or one query into one table,
// several similar tables into one table, and a batch of tables into a batch of tables.

#include "session/UConvertSessionObjectFactory.h"

namespace zandolin {

class TDBToDBSessionObjectFactory : public TConvertSessionObjectFactory {
    ZANDOLIN_CLASS(TDBToDBSessionObjectFactory)
public:
    TDBToDBSessionObjectFactory();

    // Both accept only "TableSet" and raise for any other kind.
    std::unique_ptr<TItemMapSourceColumnOptions>
    NewItemMapSourceColumnOptions(std::string_view sourceKind) const override;
    std::unique_ptr<TItemMapDestColumnOptions>
    NewItemMapDestColumnOptions(std::string_view destKind) const override;
    // The databases' own field maps have no NULLIF column.
    bool SupportsNullIf() const override { return false; }

protected:
    void RegisterExtensions() override;
    void RegisterFileSettings() override;
    // Fills the class tables and registers the option classes with the class registry.
    void RegisterClasses() override;
};

// Registers the option classes that sessions of this product create by name. Called at start-up;
// registering again changes nothing.
void RegisterDBToDBSessionClasses();

} // namespace zandolin
