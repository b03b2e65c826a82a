/*
 * Keeps the passwords of saved logons in the desktop keyring through libsecret's blocking calls.
 * Every item carries one string attribute, "logon", holding the logon's key, so Store, Lookup and
 * Remove reach the same item by that key alone. Available asks once whether a Secret Service
 * session opens and caches the answer; the other methods do not consult it. Keyring failures
 * become Exception with the keyring's message, while a password that is not there is nothing
 * rather than an error.
 */
#include "platform/USecretServiceStore.h"

#include "base/UException.h"

#include <libsecret/secret.h>

namespace zandolin {

namespace {

// Every item of the program: one attribute, the saved logon's key in the registry store.
const SecretSchema* LogonSchema() {
    // Static, so the returned pointer stays valid across calls; the attribute list ends with a
    // null-named entry, which libsecret reads as its end.
    static const SecretSchema schema = {"net.zandolin.SavedLogon",
                                        SECRET_SCHEMA_NONE,
                                        {{"logon", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Raises the keyring's reason, freeing the error.
void RaiseIfFailed(GError* error, std::string_view what) {
    // A null error means the call succeeded.
    if (!error)
        return;
    // The message is copied out before the error that owns it is freed.
    const std::string message = std::string(what) + ": " + error->message;
    g_error_free(error);
    throw Exception(message);
}

} // namespace

bool TSecretServiceStore::Available() {
    // Empty only before the first call; later calls return the cached answer without touching the
    // bus.
    if (!Answers) {
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        // Both a service object and no error are needed to count as available.
        Answers = service != nullptr && error == nullptr;
        if (error)
            g_error_free(error); // no keyring: the registry store keeps the passwords, as the window says
        if (service)
            g_object_unref(service);
    }
    return *Answers;
}

void TSecretServiceStore::Store(const std::string& key, const std::string& label, const std::string& secret) {
    GError* error = nullptr;
    // The variadic attribute list, one name and value pair here, ends with nullptr.
    secret_password_store_sync(LogonSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                               nullptr, &error, "logon", key.c_str(), nullptr);
    RaiseIfFailed(error, "Cannot keep the password in the keyring");
}

std::optional<std::string> TSecretServiceStore::Lookup(const std::string& key) {
    GError* error = nullptr;
    gchar* secret =
        secret_password_lookup_sync(LogonSchema(), nullptr, &error, "logon", key.c_str(), nullptr);
    // The error is checked first, so a failing keyring raises rather than reading as "no
    // password".
    RaiseIfFailed(error, "Cannot read the password from the keyring");
    if (!secret)
        return std::nullopt;
    // Copied into a std::string so that libsecret's buffer can be released with its own free
    // function.
    std::string value = secret;
    secret_password_free(secret);
    return value;
}

void TSecretServiceStore::Remove(const std::string& key) {
    GError* error = nullptr;
    // The call's result, whether anything was removed, is ignored, so removing a missing key is
    // not an error.
    secret_password_clear_sync(LogonSchema(), nullptr, &error, "logon", key.c_str(), nullptr);
    RaiseIfFailed(error, "Cannot remove the password from the keyring");
}

} // namespace zandolin
