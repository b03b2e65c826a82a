/*
 * Gathers the command-line logon keys of the source and target factories and checks a run's
 * name=value parameters against them and the fixed parameter table. UnknownParamErrors reports
 * each unrecognised name together with the nearest known name, found by a case-insensitive edit
 * distance. UnusedLogonKeysError reports logon keys that were given when no name contains "server"
 * or "database". PasswordKeys turns the key sets into the list of passwords that may come from
 * another source, with ssh_password added last.
 */
#include "cmdline/UCmdLineParams.h"

#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonOption.h"
#include "db/UDBObjectFactory.h"
#include "platform/uni/UUniConnection.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <numeric>

namespace zandolin {

namespace {

// The caption is the connection's provider name, and the keys come from the logon option's
// command-line table.
TLogonKeySet LogonKeySetOf(const TDBObjectFactory& factory) {
    return {factory.GetConnection()->ProviderName(), factory.GetLogon()->GetLogonOption()->GetCmdLineKeys()};
}

// The names a logon key is given by: its own, its short one, and the file key of a password.
std::vector<std::string> NamesOf(const TLogonKey& key) {
    std::vector<std::string> names{std::string(key.Name)};
    // A short name is added only when the key has one, so an empty name never becomes known.
    if (!key.ShortName.empty())
        names.emplace_back(key.ShortName);
    // A secret key is also known under its PasswordFileKey form, so giving a password through a
    // file is not refused as unknown.
    if (key.Secret)
        names.push_back(PasswordFileKey(key.Name));
    return names;
}

// Checks every name of every key in both sets without regard to case, and stops at the first
// match.
bool IsLogonKey(std::string_view name, const std::vector<TLogonKeySet>& logons) {
    for (const TLogonKeySet& logon : logons)
        for (const TLogonKey& key : logon.Keys)
            for (const std::string& keyName : NamesOf(key))
                if (SameText(name, keyName))
                    return true;
    return false;
}

// Duplicates across the two sets do no harm, because the list is only searched for membership and
// closeness.
std::vector<std::string> KnownNames(const std::vector<TLogonKeySet>& logons) {
    std::vector<std::string> names;
    for (const TCmdLineParam& param : CmdLineParams)
        names.emplace_back(param.Name);
    // ssh_password itself is already in CmdLineParams; only its file key is added here, as NamesOf
    // does for logon secrets.
    names.push_back(PasswordFileKey(SshPasswordParam.Name));
    for (const TLogonKeySet& logon : logons)
        for (const TLogonKey& key : logon.Keys)
            for (std::string& name : NamesOf(key))
                names.push_back(std::move(name));
    return names;
}

bool IsKnown(std::string_view name, const std::vector<std::string_view>& known) {
    return std::any_of(known.begin(), known.end(), [name](std::string_view k) { return SameText(name, k); });
}

// The parameters that have a name, as their names.
std::vector<std::string> GivenNames(const TStringList& params) {
    std::vector<std::string> names;
    // Entries without "=" are skipped, so bare switches are not checked here. An entry with only
    // blanks before "=" gives an empty name after trimming.
    for (int i = 0; i < params.Count(); ++i)
        if (params[i].find('=') != std::string::npos)
            names.push_back(Trim(params.Names(i)));
    return names;
}

} // namespace

// Null factories are skipped, so the result may be empty. When source and dest are the same
// pointer, only one set is kept, so its keys are listed and matched once.
std::vector<TLogonKeySet> LogonKeySets(const TDBObjectFactory* source, const TDBObjectFactory* dest) {
    std::vector<TLogonKeySet> sets;
    if (source)
        sets.push_back(LogonKeySetOf(*source));
    if (dest && dest != source)
        sets.push_back(LogonKeySetOf(*dest));
    return sets;
}

// Secret keys come in set order, each captioned "<provider> password". ssh_password is always
// appended last, with no short name.
std::vector<TPasswordKey> PasswordKeys(const std::vector<TLogonKeySet>& logons) {
    std::vector<TPasswordKey> keys;
    for (const TLogonKeySet& logon : logons)
        for (const TLogonKey& key : logon.Keys)
            if (key.Secret)
                keys.push_back(
                    {std::string(key.Name), std::string(key.ShortName), logon.Caption + " password"});
    keys.push_back({std::string(SshPasswordParam.Name), "", "SSH password"});
    return keys;
}

bool IsLogonSwitchName(std::string_view name) {
    const std::string lower = LowerCase(name);
    // This is a substring test: "mssql_server" and "sqlite_database" count, and so does any name
    // that merely contains those words.
    return lower.find("database") != std::string::npos || lower.find("server") != std::string::npos;
}

std::vector<std::string> UnknownParamErrors(const TStringList& params,
                                            const std::vector<TLogonKeySet>& logons) {
    const std::vector<std::string> knownNames = KnownNames(logons);
    // The views point into knownNames, which stays alive for the whole function.
    const std::vector<std::string_view> known(knownNames.begin(), knownNames.end());
    std::vector<std::string> errors;
    // Errors follow the order of the parameters, and a name given twice is reported twice.
    for (const std::string& name : GivenNames(params))
        if (name.empty())
            errors.push_back("A parameter has no name before its \"=\": parameters are name=value.");
        else if (!IsKnown(name, known))
            errors.push_back(fmt::format("Unknown parameter \"{}\": did you mean \"{}\"?", name,
                                         ClosestName(name, known)));
    return errors;
}

std::string UnusedLogonKeysError(const TStringList& params, const std::vector<TLogonKeySet>& logons) {
    const std::vector<std::string> names = GivenNames(params);
    // One switching name makes every logon key count as used, so nothing else is examined.
    if (std::any_of(names.begin(), names.end(),
                    [](const std::string& name) { return IsLogonSwitchName(name); }))
        return {};
    std::vector<std::string> unused;
    for (const std::string& name : names)
        if (IsLogonKey(name, logons))
            unused.push_back(name);
    if (unused.empty())
        return {};
    return fmt::format("Logon keys that this run does not use: {}. Logon keys are used only when the name of "
                       "one of them contains \"server\" or \"database\" (such as mssql_server or "
                       "sqlite_database); otherwise both logons come from the session file's [SourceDB] and "
                       "[TargetDB] sections.",
                       fmt::join(unused, ", "));
}

// best starts at npos, so the first candidate is always taken. The strict "<" keeps the first of
// equal distances. An empty list yields an empty view.
std::string_view ClosestName(std::string_view name, const std::vector<std::string_view>& known) {
    std::string_view closest;
    size_t best = std::string_view::npos;
    for (std::string_view candidate : known)
        if (const size_t distance = EditDistance(name, candidate); distance < best) {
            best = distance;
            closest = candidate;
        }
    return closest;
}

// Levenshtein distance kept in a single row. After step i, row[j] is the distance from the first i
// letters of x to the first j letters of y. Lowercasing first makes "LogFile" and "logfile"
// distance 0, and "logfle" to "logfile" is 1.
size_t EditDistance(std::string_view a, std::string_view b) {
    const std::string x = LowerCase(a), y = LowerCase(b);
    std::vector<size_t> row(y.size() + 1);
    // The first row is 0..|y|: building a prefix of y from nothing costs one insertion per letter.
    std::iota(row.begin(), row.end(), 0);
    for (size_t i = 1; i <= x.size(); ++i) {
        // diagonal holds the previous row's value at j-1, which the in-place update would
        // otherwise overwrite.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= y.size(); ++j) {
            const size_t above = row[j];
            // The three options are deleting from x (above+1), inserting into x (left+1), and
            // keeping or substituting the letter (diagonal+0 or +1); "cat" to "cut" costs one
            // substitution.
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

} // namespace zandolin
