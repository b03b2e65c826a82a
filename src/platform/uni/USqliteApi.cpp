/*
 * Provides two TSqliteApi tables. The system one is filled once from the linked SQLite functions
 * and has no key function. The SQLCipher one is built on first request by opening the library with
 * dlopen and looking up each function by name. SqlCipherApi loads under a mutex and caches the
 * table, and the library handle is never closed, so its pointers stay valid. SqlCipherAvailable
 * reports only whether this build can isolate the library, not whether the library is installed.
 */
#include "platform/uni/USqliteApi.h"

#include "platform/uni/UUniError.h"

#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <string>

namespace zandolin {

namespace {

constexpr const char* SqlCipherLibrary = "libsqlcipher.so.0";

// The library's own calls must bind to itself, not to the system SQLite already loaded: hence
// RTLD_DEEPBIND. The address and thread sanitizers' runtimes refuse that flag (and a separate link
// namespace crashes at exit), so sanitizer builds cannot open encrypted files.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool CanIsolate = false;
#else
constexpr bool CanIsolate = true;
#endif

void* OpenIsolated(const char* name) {
    if (!CanIsolate)
        throw EUniError("Encrypted SQLite files cannot be opened in a sanitizer build of this program");
    // RTLD_NOW resolves all symbols at load time, so an incomplete library fails here; RTLD_LOCAL
    // keeps its symbols out of the global scope.
    return dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
}

class TSymbolLoader {
public:
    explicit TSymbolLoader(void* handle) : FHandle(handle) {}

    // A missing symbol leaves a null pointer; loading goes on, but only the first missing name is
    // kept for the message.
    template <typename F> void Load(F& target, const char* name) {
        target = reinterpret_cast<F>(dlsym(FHandle, name));
        if (!target && FMissing.empty())
            FMissing = name;
    }
    const std::string& Missing() const { return FMissing; }

private:
    void* FHandle;
    std::string FMissing;
};

// Fills every pointer field; key is looked up too, so a library without sqlite3_key is rejected.
void LoadAll(TSymbolLoader& loader, TSqliteApi& api) {
    loader.Load(api.open_v2, "sqlite3_open_v2");
    loader.Load(api.close_v2, "sqlite3_close_v2");
    loader.Load(api.errmsg, "sqlite3_errmsg");
    loader.Load(api.extended_errcode, "sqlite3_extended_errcode");
    loader.Load(api.extended_result_codes, "sqlite3_extended_result_codes");
    loader.Load(api.busy_timeout, "sqlite3_busy_timeout");
    loader.Load(api.exec, "sqlite3_exec");
    loader.Load(api.get_autocommit, "sqlite3_get_autocommit");
    loader.Load(api.changes, "sqlite3_changes");
    loader.Load(api.total_changes, "sqlite3_total_changes");
    loader.Load(api.libversion, "sqlite3_libversion");
    loader.Load(api.prepare_v2, "sqlite3_prepare_v2");
    loader.Load(api.step, "sqlite3_step");
    loader.Load(api.interrupt, "sqlite3_interrupt");
    loader.Load(api.reset, "sqlite3_reset");
    loader.Load(api.clear_bindings, "sqlite3_clear_bindings");
    loader.Load(api.finalize, "sqlite3_finalize");
    loader.Load(api.bind_null, "sqlite3_bind_null");
    loader.Load(api.bind_int64, "sqlite3_bind_int64");
    loader.Load(api.bind_double, "sqlite3_bind_double");
    loader.Load(api.bind_text, "sqlite3_bind_text");
    loader.Load(api.bind_blob, "sqlite3_bind_blob");
    loader.Load(api.column_count, "sqlite3_column_count");
    loader.Load(api.column_name, "sqlite3_column_name");
    loader.Load(api.column_decltype, "sqlite3_column_decltype");
    loader.Load(api.column_type, "sqlite3_column_type");
    loader.Load(api.column_int64, "sqlite3_column_int64");
    loader.Load(api.column_double, "sqlite3_column_double");
    loader.Load(api.column_text, "sqlite3_column_text");
    loader.Load(api.column_blob, "sqlite3_column_blob");
    loader.Load(api.column_bytes, "sqlite3_column_bytes");
    loader.Load(api.key, "sqlite3_key");
}

TSqliteApi LoadSqlCipher() {
    void* handle = OpenIsolated(SqlCipherLibrary);
    if (!handle) {
        // dlerror gives the text of the last dlopen failure, or null.
        const char* reason = dlerror();
        throw EUniError(std::string("Encrypted SQLite files need SQLCipher (") + SqlCipherLibrary +
                        "), which could not be loaded: " + (reason ? reason : "unknown error"));
    }
    // Value-initialised, so Engine and every pointer start null.
    TSqliteApi api{};
    api.Engine = "SQLCipher";
    TSymbolLoader loader(handle);
    LoadAll(loader, api);
    if (!loader.Missing().empty())
        throw EUniError(std::string(SqlCipherLibrary) + " lacks the function " + loader.Missing());
    return api; // the library stays loaded for the life of the process
}

} // namespace

const TSqliteApi& SystemSqliteApi() {
    // The initializers follow the member order of TSqliteApi; a function-local static is built
    // once, even under concurrent first calls.
    static const TSqliteApi api = {
        "SQLite",
        &sqlite3_open_v2,
        &sqlite3_close_v2,
        &sqlite3_errmsg,
        &sqlite3_extended_errcode,
        &sqlite3_extended_result_codes,
        &sqlite3_busy_timeout,
        &sqlite3_exec,
        &sqlite3_get_autocommit,
        &sqlite3_changes,
        &sqlite3_total_changes,
        &sqlite3_libversion,
        &sqlite3_prepare_v2,
        &sqlite3_step,
        &sqlite3_interrupt,
        &sqlite3_reset,
        &sqlite3_clear_bindings,
        &sqlite3_finalize,
        &sqlite3_bind_null,
        &sqlite3_bind_int64,
        &sqlite3_bind_double,
        &sqlite3_bind_text,
        &sqlite3_bind_blob,
        &sqlite3_column_count,
        &sqlite3_column_name,
        &sqlite3_column_decltype,
        &sqlite3_column_type,
        &sqlite3_column_int64,
        &sqlite3_column_double,
        &sqlite3_column_text,
        &sqlite3_column_blob,
        &sqlite3_column_bytes,
        nullptr,
    };
    return api;
}

bool SqlCipherAvailable() {
    // True even when the library is absent; SqlCipherApi reports that case by throwing.
    return CanIsolate;
}

const TSqliteApi& SqlCipherApi() {
    static std::mutex mutex;
    static std::unique_ptr<TSqliteApi> api;
    std::lock_guard lock(mutex);
    // If LoadSqlCipher throws, `api` stays empty and the next call tries again.
    if (!api)
        api = std::make_unique<TSqliteApi>(LoadSqlCipher());
    return *api;
}

} // namespace zandolin
