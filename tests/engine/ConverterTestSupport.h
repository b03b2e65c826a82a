/*
 * Wires a conversion for engine tests the way a session does. Tests call RegisterConversionClasses
 * once before building conversions; the fidelity suite does this in SetUpTestSuite. A test then
 * builds a TConversion over a source side and a destination side, picks a source with FromQuery or
 * FromTable, names the destination with ToTable, calls Execute, and reads Status. The convert item
 * holds plain pointers to members of the same TConversion, so the object must stay where it is
 * while the converter runs.
 */
#pragma once
// One conversion item wired as a session wires it, over real connections: a source model (a query
// or a table), a destination table model, the session's rows and misc models, the convert item
// and the record converter.

#include "engine/UConvertItem.h"
#include "engine/UGridDataConverter.h"
#include "plugins/mssql/UMsSqlConvertClassInit.h"
#include "plugins/sqlite/USqliteConvertClassInit.h"
#include "session/OptionsTestSupport.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertTypeOptions.h"
#include "session/UQuerySourceOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableSourceOptions.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin::test {

// Registers three groups of classes: the options test classes, then the SQLite convert classes,
// then the SQL Server convert classes.
inline void RegisterConversionClasses() {
    TOptionsTestClasses::Register();
    RegisterSqliteConvertClasses();
    RegisterMsSqlConvertClasses();
}

class TConversion {
public:
    // Members are initialised in declaration order, so Type is parsed from convertType before
    // DestOptions is bound to the destination's factory and convert objects.
    TConversion(TSide& source, TSide& dest, std::string_view convertType = "QueryToTable")
        : Source(source), Dest(dest), Type(TConvertTypeOptions::FromConvertType(convertType)),
          DestOptions(&dest.Factory, &dest.Convert) {
        Misc.ErrorsToAllow = TConvertMiscOptions::DefaultErrorsToAllow;
        // The item gets pointers to the type, destination, rows and misc options here; its source
        // stays unset until FromQuery or FromTable runs, so Execute needs one of them first.
        Item.ConvertTypeOptions = Type.get();
        Item.DestOptions = &DestOptions;
        Item.RowsSelectOptions = &Rows;
        Item.MiscOptions = &Misc;
        Converter.SetItem(&Item);
    }

    // A query source opened on the source side's factory and convert objects; a later FromQuery or
    // FromTable replaces it.
    void FromQuery(std::string_view sql) {
        auto options = std::make_unique<TQuerySourceOptions>(&Source.Factory, &Source.Convert);
        options->SetSql(sql);
        Use(std::move(options));
    }

    // The schema is set before the table name, and both are set before Use hands the options to
    // the item.
    void FromTable(std::string_view schema, std::string_view table) {
        auto options = std::make_unique<TTableSourceOptions>(&Source.Factory, &Source.Convert);
        options->SetSchema(schema);
        options->GetTableOptions().SourceTable = table;
        Use(std::move(options));
    }

    // The existing destination table, every field written, date fields detected from the sample.
    void ToTable(std::string_view table, std::string_view loadType = "Append") {
        DestOptions.SetTable(table);
        DestOptions.SetLoadType(loadType);
        // Items of an earlier ToTable call are dropped before Refresh and InitDestItems build them
        // for this table.
        DestOptions.ClearDestItems();
        DestOptions.Refresh();
        DestOptions.InitDestItems();
    }

    bool Execute() { return Converter.Execute(); }
    // The converter's own status, so handlers such as OnError must be set on it before Execute.
    TConvertStatus& Status() { return Converter.GetStatus(); }

    // References only: both sides must outlive the conversion.
    TSide& Source;
    TSide& Dest;
    std::unique_ptr<TConvertTypeOptions> Type;
    std::unique_ptr<TSourceOptions> SourceOptions;
    TTableDestOptions DestOptions;
    TConvertRowsSelectOptions Rows;
    TConvertMiscOptions Misc;
    TConvertItem Item;
    TGridDataConverter Converter;

private:
    // Takes ownership first and then points the item at the stored object; any previous source
    // options are destroyed by the assignment.
    void Use(std::unique_ptr<TSourceOptions> options) {
        SourceOptions = std::move(options);
        Item.SourceOptions = SourceOptions.get();
    }
};

} // namespace zandolin::test
