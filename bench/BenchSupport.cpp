/*
 * Gives each bench program the start-up, parameters, logged-on database sides and opened source
 * table of the real conversion program. StartLikeTheProgram must run first, because it loads the
 * settings and registers the database and conversion classes that the side factories are built
 * from. ReadParams turns the command line into a name=value list. RequiredParam, ParamOr and
 * ParseRowCount read values from that list. TBenchSide logs one side on from the same list, and
 * PrepareTableSource builds the source model on top of a side. Run wraps a program's body so that
 * a thrown std::exception becomes a message and exit code 1.
 */
#include "BenchSupport.h"

#include "base/UApp.h"
#include "base/UDBImportSettings.h"
#include "base/UDBReadSettings.h"
#include "base/ULog.h"
#include "db/UDBLogon.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/mssql/UMsSqlConvertClassInit.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/sqlite/USqliteConvertClassInit.h"
#include "plugins/sqlite/USqliteDBClassInit.h"
#include "session/UDBToDBSessionObjectFactory.h"
#include "session/UTableSourceOptions.h"

#include <charconv>
#include <cstdio>
#include <exception>

namespace zandolin::bench {

namespace {

// The conversion application switches the fixed date texts on; so do we.
struct TConversionDates : TApp {
    // SetDateTimeAsText is a member of TApp, so this derived struct lets the free start-up
    // function below call it.
    static void Enable() { SetDateTimeAsText(true); }
};

} // namespace

// The order matters: settings are loaded and every class is registered before any factory or
// conversion object is made from them.
void StartLikeTheProgram() {
    TLog::GetLogger();
    TDBImportSettings::Load();
    TDBReadSettings::Load();
    RegisterMsSqlDBClasses();
    RegisterSqliteDBClasses();
    RegisterMsSqlConvertClasses();
    RegisterSqliteConvertClasses();
    RegisterDBToDBSessionClasses();
    TConversionDates::Enable();
}

// argv[0] is the program path and is skipped, so the list holds only the name=value arguments.
TStringList ReadParams(int argc, char** argv) {
    TStringList params;
    for (int i = 1; i < argc; ++i)
        params.Add(argv[i]);
    return params;
}

// A key given with no value, such as "table=", is treated the same as a key that is absent.
std::string RequiredParam(const TStringList& params, std::string_view name) {
    std::string value = params.Values(name);
    if (value.empty())
        throw Exception("missing parameter " + std::string(name) + "=");
    return value;
}

std::string ParamOr(const TStringList& params, std::string_view name, std::string_view fallback) {
    std::string value = params.Values(name);
    return value.empty() ? std::string(fallback) : value;
}

// Worked example: "100k" sets unit to 1000, digits become "100", and the result is 100000. A
// lowercase "m" is not a suffix, so from_chars stops short of the end and the text is rejected.
int64_t ParseRowCount(std::string_view text) {
    int64_t unit = 1;
    if (text.ends_with('k') || text.ends_with('K'))
        unit = 1000;
    else if (text.ends_with('M'))
        unit = 1000000;
    // With a suffix, the last character is cut off before parsing. A lone "k" leaves no digits,
    // which from_chars reports as an error.
    std::string_view digits = unit == 1 ? text : text.substr(0, text.size() - 1);
    int64_t count = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    // The whole text must be digits. "12x", an empty string, a value too large for int64_t and
    // "-5" all throw.
    if (error != std::errc() || end != digits.data() + digits.size() || count < 0)
        throw Exception("not a row count: " + std::string(text));
    return count * unit;
}

// Factory is declared before Convert, so it is built first and already holds the connection that
// Convert is handed.
TBenchSide::TBenchSide(std::string_view dbType, const TStringList& params, bool createFile)
    : Factory(dbType) {
    Convert.SetConnection(Factory.GetConnection());
    // The logon window's "New" button does this for a new target file.
    if (createFile)
        Connection().SpecificOptions().SetValue("ForceCreateDatabase", "True");
    // A failed logon throws, so a constructed side is always logged on.
    if (!Factory.GetLogon()->LogonByCmd(params))
        throw Exception("cannot log on to the " + std::string(dbType) + " side");
}

std::unique_ptr<TTableSourceOptions> PrepareTableSource(TBenchSide& source, std::string_view schema,
                                                        std::string_view table) {
    // The returned options keep pointers into `source`, so the side must outlive them.
    auto options = std::make_unique<TTableSourceOptions>(&source.Factory, &source.Convert);
    options->SetSchema(schema);
    options->SetItemName(table);
    // The schema and item name must be set before PrepareConvert.
    options->PrepareConvert();
    return options;
}

int Run(std::string_view program, const std::function<void()>& body) {
    try {
        body();
        return 0;
    } catch (const std::exception& error) {
        // "%.*s" prints exactly program.size() characters, because a string_view need not end in a
        // null character.
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), error.what());
        return 1;
    }
}

} // namespace zandolin::bench
