#pragma once
// The SQLite functions this layer calls, as one table of pointers. Plain files use the system SQLite
// linked into the program; encrypted files use SQLCipher, loaded at run time into its own symbol
// scope so that its older SQLite never replaces the system one.

#include <sqlite3.h>

namespace zandolin {

struct TSqliteApi {
    const char* Engine; // "SQLite" or "SQLCipher", for messages
    decltype(&sqlite3_open_v2) open_v2;
    decltype(&sqlite3_close_v2) close_v2;
    decltype(&sqlite3_errmsg) errmsg;
    decltype(&sqlite3_extended_errcode) extended_errcode;
    decltype(&sqlite3_extended_result_codes) extended_result_codes;
    decltype(&sqlite3_busy_timeout) busy_timeout;
    decltype(&sqlite3_exec) exec;
    decltype(&sqlite3_get_autocommit) get_autocommit;
    decltype(&sqlite3_changes) changes;
    decltype(&sqlite3_total_changes) total_changes;
    decltype(&sqlite3_libversion) libversion;
    decltype(&sqlite3_prepare_v2) prepare_v2;
    decltype(&sqlite3_step) step;
    decltype(&sqlite3_interrupt) interrupt;
    decltype(&sqlite3_reset) reset;
    decltype(&sqlite3_clear_bindings) clear_bindings;
    decltype(&sqlite3_finalize) finalize;
    decltype(&sqlite3_bind_null) bind_null;
    decltype(&sqlite3_bind_int64) bind_int64;
    decltype(&sqlite3_bind_double) bind_double;
    decltype(&sqlite3_bind_text) bind_text;
    decltype(&sqlite3_bind_blob) bind_blob;
    decltype(&sqlite3_column_count) column_count;
    decltype(&sqlite3_column_name) column_name;
    decltype(&sqlite3_column_decltype) column_decltype;
    decltype(&sqlite3_column_type) column_type;
    decltype(&sqlite3_column_int64) column_int64;
    decltype(&sqlite3_column_double) column_double;
    decltype(&sqlite3_column_text) column_text;
    decltype(&sqlite3_column_blob) column_blob;
    decltype(&sqlite3_column_bytes) column_bytes;
    int (*key)(sqlite3*, const void*, int); // SQLCipher only
};

// The system SQLite.
const TSqliteApi& SystemSqliteApi();
// SQLCipher, loaded on first use; raises EUniError when it cannot be loaded.
const TSqliteApi& SqlCipherApi();
// False in builds whose runtime cannot load SQLCipher apart from the system SQLite (sanitizers).
bool SqlCipherAvailable();

} // namespace zandolin
