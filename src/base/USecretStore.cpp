/*
 * Holds the process's one secret store in a function-local static; SetCurrent replaces and frees
 * the previous store, and Answering asks Available only when a store is set.
 */
#include "base/USecretStore.h"

namespace zandolin {

namespace {

std::unique_ptr<TSecretStore>& CurrentStore() {
    static std::unique_ptr<TSecretStore> store;
    return store;
}

} // namespace

TSecretStore* TSecretStore::Current() {
    return CurrentStore().get();
}

void TSecretStore::SetCurrent(std::unique_ptr<TSecretStore> store) {
    CurrentStore() = std::move(store);
}

TSecretStore* TSecretStore::Answering() {
    TSecretStore* store = Current();
    return store && store->Available() ? store : nullptr;
}

} // namespace zandolin
