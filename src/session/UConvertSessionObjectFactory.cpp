/*
 * Maps conversion kinds and roles to class names, builds each role's option objects by name, and
 * makes sessions, executors and outputers for session files. Initialize fills the extension,
 * file-setting and class tables; GetKindByExt, GetFileSetting and the class lookups read only
 * those tables, so it must run first. Class names are kept per role, in a list keyed by item kind.
 * A role object is made by a registered wrapper creator when its class name has one, and otherwise
 * through TRttiUtil from the name "U<name>.T<name>". The shape of the type options (one to one,
 * many to one, many to many) decides which set and map models a session gets.
 */
#include "session/UConvertSessionObjectFactory.h"

#include "base/UException.h"
#include "base/UFileUtil.h"
#include "base/UMyIniFile.h"
#include "base/URttiUtil.h"
#include "base/UStrUtil.h"
#include "execute/UConvertSessionExecutor.h"
#include "execute/ULogConvertOutputer.h"
#include "session/U1ItemDestSetOptions.h"
#include "session/U1ItemSourceSetOptions.h"
#include "session/U1To1ItemMapOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestOptions.h"
#include "session/UItemMapDestColumnOptions.h"
#include "session/UItemMapSourceColumnOptions.h"
#include "session/UNItemDestSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/UNTo1ItemMapOptions.h"
#include "session/UNToNItemMapOptions.h"
#include "session/USourceOptions.h"
#include "session/USourceSetChoiceOptions.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

namespace zandolin {

namespace {

// IsFileType matches kinds against this list exactly, so the letter case must match.
constexpr std::array<std::string_view, 8> FileTypes = {"Txt",   "Csv", "Tsv",  "Ini",
                                                       "Excel", "Xml", "Json", "Rdf"};

// Delimited texts share the classes of plain text files.
std::string LookupKind(std::string_view itemKind) {
    // So "Csv" and "Tsv" use the classes registered under "Txt"; every other kind looks up itself.
    return itemKind == "Csv" || itemKind == "Tsv" ? std::string("Txt") : std::string(itemKind);
}

// Preview wrappers are given the origin entry of the kind; the other wrappers the kind itself.
bool TakesOriginName(std::string_view name) {
    // For kind "Csv", these two wrappers receive "Csv_Origin", and every other wrapper receives
    // "Csv".
    return name == "ShowDataSourceUIPackage" || name == "ShowDataSourceController";
}

[[noreturn]] void RaiseShapeError(std::string_view operation, const TConvertTypeOptions& typeOptions) {
    throw Exception("TConvertSessionObjectFactory." + std::string(operation) +
                    " Error ConvertTypeOptions: " + typeOptions.GetDesc());
}

// Raises in two cases, each message naming the operation, side, kind and role: the role has no
// list at all, or the list gives an empty class name for the kind. Example:
// GetSourceTypeClass("Tsv", "SourceOptions") reads the "Txt" entry of the SourceOptions list.
std::string TypeClass(const std::map<std::string, TStringList>& classes, std::string_view itemKind,
                      std::string_view role, std::string_view operation, std::string_view side) {
    const std::string place = "TConvertSessionObjectFactory." + std::string(operation);
    const std::string subject =
        " Error " + std::string(side) + "/ClassType: " + std::string(itemKind) + "/" + std::string(role);
    const auto list = classes.find(std::string(role));
    if (list == classes.end())
        throw Exception(place + " TryGetValue False" + subject);
    std::string name = list->second.Values(LookupKind(itemKind));
    if (name.empty())
        throw Exception(place + " Result Empty" + subject);
    return name;
}

void SetClass(std::map<std::string, TStringList>& classes, std::string_view itemKind, std::string_view role,
              std::string_view className) {
    // The map's operator[] creates the role's list the first time that role is registered.
    classes[std::string(role)].SetValue(itemKind, className);
}

// A file that is there but holds no section of the session (empty, not text, or some other
// program's settings) would run as a session that converts nothing; it is refused instead.
void CheckHoldsSection(std::string_view fileName, std::string_view section) {
    // A file that does not exist is not checked. Section names are matched without regard to case.
    if (!FileExists(std::string(fileName)))
        return;
    for (const std::string& name : TMyIniFile(std::string(fileName)).SectionNames())
        if (SameText(name, section))
            return;
    throw Exception(fmt::format("session file: {} has no [{}] section.", fileName, section));
}

} // namespace

TConvertSessionObjectFactory::TConvertSessionObjectFactory() = default;

TConvertSessionObjectFactory::~TConvertSessionObjectFactory() = default;

void TConvertSessionObjectFactory::Initialize() {
    RegisterExtensions();
    RegisterFileSettings();
    RegisterClasses();
}

bool TConvertSessionObjectFactory::IsSessionFile(std::string_view fileName) const {
    const std::string ext = ExtractFileExt(fileName);
    // Each registered extension name is compared with the file's extension as an exact string, so
    // the letter case must match.
    for (int i = 0; i < Extensions.Count(); ++i)
        if (Extensions.Names(i) == ext)
            return true;
    return false;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::LoadSession(std::string_view fileName,
                                                                           bool listAsRecent) {
    // When the file's own type keys give no options, the kind registered for its extension is
    // used.
    std::unique_ptr<TConvertTypeOptions> typeOptions = TConvertTypeOptions::LoadFromSessionFile(fileName);
    if (!typeOptions)
        typeOptions = TConvertTypeOptions::FromConvertType(GetKindByExt(ExtractFileExt(fileName)));
    std::unique_ptr<TConvertSession> session = NewSession(*typeOptions);
    // The session is built first because its SectionName is what gets checked; the default section
    // is used when that name is empty.
    CheckHoldsSection(fileName,
                      session->SectionName.empty() ? TTaskSession::DefaultSection : session->SectionName);
    session->ListedAsRecent = listAsRecent;
    session->Load(fileName);
    return session;
}

std::unique_ptr<TSessionExecutor>
TConvertSessionObjectFactory::NewSessionExecutor(std::string_view fileName) {
    (void)fileName;
    // The file name is not used; every session gets the same executor class.
    return std::make_unique<TConvertSessionExecutor>();
}

std::unique_ptr<TOutputer> TConvertSessionObjectFactory::NewOutputer(std::string_view fileName,
                                                                     std::string_view logFile) {
    (void)fileName;
    auto outputer = std::make_unique<TLogConvertOutputer>();
    // The outputer writes to the session's log file, not to the session file.
    outputer->FileName = logFile;
    return outputer;
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(std::string_view itemKind,
                                                             std::string_view role) const {
    return TypeClass(SourceClasses, itemKind, role, "GetSourceTypeClass", "SourceType");
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(std::string_view itemKind,
                                                           std::string_view role) const {
    return TypeClass(DestClasses, itemKind, role, "GetDestTypeClass", "DestType");
}

std::string TConvertSessionObjectFactory::GetQualifiedClassName(std::string_view name) {
    // Example: "TxtSourceOptions" gives "UTxtSourceOptions.TTxtSourceOptions".
    return "U" + std::string(name) + ".T" + std::string(name);
}

std::string TConvertSessionObjectFactory::GetOriginName(std::string_view itemKind) {
    return std::string(itemKind) + "_Origin";
}

TSessionFileSetting TConvertSessionObjectFactory::GetFileSetting(std::string_view convertType) const {
    const auto setting = FileSettings.find(std::string(convertType));
    // An unregistered kind gets a default-constructed setting instead of an error.
    return setting == FileSettings.end() ? TSessionFileSetting{} : setting->second;
}

std::string TConvertSessionObjectFactory::GetKindByExt(std::string_view ext) const {
    return Extensions.Values(ext);
}

bool TConvertSessionObjectFactory::IsFileType(std::string_view kind) {
    return std::find(FileTypes.begin(), FileTypes.end(), kind) != FileTypes.end();
}

std::string TConvertSessionObjectFactory::GetSetWord(std::string_view kind) {
    return TConvertTypeOptions::GetPluralWord(kind);
}

std::unique_ptr<TConvertSession>
TConvertSessionObjectFactory::NewSession(const TConvertTypeOptions& typeOptions) const {
    // Only the four type fields are copied, into new options that the session will own; the
    // caller's options are left untouched.
    auto copy = std::make_unique<TConvertTypeOptions>();
    copy->ConvertType = typeOptions.ConvertType;
    copy->SourceType = typeOptions.SourceType;
    copy->DestType = typeOptions.DestType;
    copy->SourceStoreType = typeOptions.SourceStoreType;
    auto session = std::make_unique<TConvertSession>(std::move(copy), *this);
    // The kind's file setting is applied before the session is returned to be loaded or filled.
    session->ApplyFileSetting(GetFileSetting(typeOptions.ConvertType));
    return session;
}

// --- role objects ------------------------------------------------------------------------------

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewRoleObject(std::string_view itemKind,
                                                                     const std::string& name) const {
    // Wrappers are looked up by the resolved class name, not by the kind.
    const auto wrapper = WrapperClasses.find(name);
    if (wrapper != WrapperClasses.end())
        return wrapper->second(TakesOriginName(name) ? GetOriginName(itemKind) : std::string(itemKind));
    // Names without a wrapper are created from their qualified name through TRttiUtil.
    return TRttiUtil::CreateObject(GetQualifiedClassName(name));
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSourceObject(std::string_view itemKind,
                                                                       std::string_view role) const {
    return NewRoleObject(itemKind, GetSourceTypeClass(itemKind, role));
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewDestObject(std::string_view itemKind,
                                                                     std::string_view role) const {
    return NewRoleObject(itemKind, GetDestTypeClass(itemKind, role));
}

std::unique_ptr<TSourceOptions>
TConvertSessionObjectFactory::NewSourceOptions(std::string_view itemKind) const {
    return TRttiUtil::Cast<TSourceOptions>(NewSourceObject(itemKind, "SourceOptions"));
}

std::unique_ptr<TSourceSetChoiceOptions>
TConvertSessionObjectFactory::NewSourceSetChoiceOptions(std::string_view baseKind) const {
    return TRttiUtil::Cast<TSourceSetChoiceOptions>(NewSourceObject(baseKind, "SourceSetChoiceOptions"));
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(std::string_view itemKind) const {
    return TRttiUtil::Cast<TDestOptions>(NewDestObject(itemKind, "DestOptions"));
}

std::unique_ptr<TDestSetContainOptions>
TConvertSessionObjectFactory::NewDestSetContainOptions(std::string_view baseKind) const {
    return TRttiUtil::Cast<TDestSetContainOptions>(NewDestObject(baseKind, "DestSetContainOptions"));
}

void TConvertSessionObjectFactory::RegisterWrapperClass(std::string_view name, TWrapperCreator creator) {
    WrapperClasses[std::string(name)] = std::move(creator);
}

void TConvertSessionObjectFactory::RegisterSourceClass(std::string_view itemKind, std::string_view role,
                                                       std::string_view className) {
    SetClass(SourceClasses, itemKind, role, className);
}

void TConvertSessionObjectFactory::RegisterDestClass(std::string_view itemKind, std::string_view role,
                                                     std::string_view className) {
    SetClass(DestClasses, itemKind, role, className);
}

// --- models by shape ---------------------------------------------------------------------------

std::unique_ptr<TSourceSetOptions>
TConvertSessionObjectFactory::NewSourceSetOptions(const TConvertTypeOptions& typeOptions) const {
    // The base type is used only for the many-item shapes; one to one passes the full SourceType.
    const std::string base = TConvertTypeOptions::GetBaseType(typeOptions.SourceType);
    if (typeOptions.IsOneToOne())
        return std::make_unique<T1ItemSourceSetOptions>(*this, typeOptions.SourceType);
    if (typeOptions.IsNToOne())
        return std::make_unique<TNItemSourceSetOptions>(*this, base, TNItemSourceSetOptions::SetTypeNTo1);
    if (typeOptions.IsNToN())
        return std::make_unique<TNItemSourceSetOptions>(*this, base, TNItemSourceSetOptions::SetTypeNToN);
    // Type options that fit none of the three shapes raise, naming the operation and the options'
    // description. RaiseShapeError never returns, so no return is needed.
    RaiseShapeError("NewSourceSetOptions", typeOptions);
}

std::unique_ptr<TDestSetOptions>
TConvertSessionObjectFactory::NewDestSetOptions(const TConvertTypeOptions& typeOptions) const {
    // Many to one writes into a single destination, so it shares the one-item destination set with
    // one to one.
    if (typeOptions.IsOneToOne() || typeOptions.IsNToOne())
        return std::make_unique<T1ItemDestSetOptions>(*this, typeOptions.DestType);
    if (typeOptions.IsNToN())
        return std::make_unique<TNItemDestSetOptions>(*this,
                                                      TConvertTypeOptions::GetBaseType(typeOptions.DestType));
    RaiseShapeError("NewDestSetOptions", typeOptions);
}

std::unique_ptr<TItemMapOptions>
TConvertSessionObjectFactory::NewItemMapOptions(const TConvertTypeOptions& typeOptions) const {
    if (typeOptions.IsOneToOne())
        return std::make_unique<T1To1ItemMapOptions>();
    if (typeOptions.IsNToOne())
        return std::make_unique<TNTo1ItemMapOptions>();
    // Only the many-to-many map is given the factory and the type options.
    if (typeOptions.IsNToN())
        return std::make_unique<TNToNItemMapOptions>(*this, typeOptions);
    RaiseShapeError("NewItemMapOptions", typeOptions);
}

} // namespace zandolin
