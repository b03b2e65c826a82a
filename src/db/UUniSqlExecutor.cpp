#include "db/UUniSqlExecutor.h"

#include "base/ULog.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniScript.h"

namespace zandolin {

TUniSqlExecutor::TUniSqlExecutor() : Script(std::make_unique<TUniScript>()) {
    Script->OnError = [this](TUniScript&, const Exception& error, const std::string&, TErrorAction& action) {
        action = eaAbort;
        Succeeded = false;
        // The database's own error, unchanged, ends the run: later statements must not run.
        if (const auto* uniError = dynamic_cast<const EUniError*>(&error))
            throw EUniError(*uniError);
        throw Exception(error.Message());
    };
}

TUniSqlExecutor::~TUniSqlExecutor() = default;

bool TUniSqlExecutor::Execute(std::string_view sqlText) {
    TLog::GetLogger().Debug(sqlText);
    Succeeded = true;
    Script->SetConnection(Connection);
    Script->SetSQL(sqlText);
    Script->Execute();
    // A DBF connection sees tables created by the script only after reopening.
    if (Succeeded && Connection && Connection->ProviderName() == "DBF") {
        Connection->Disconnect();
        Connection->Connect();
    }
    return Succeeded;
}

} // namespace zandolin
