#pragma once
// The maker of a product's sessions and of everything a session of a kind needs. A kind is named
// "<source kind>To<destination kind>" ("TableSetToTable"); the factory knows each kind's extension
// and file settings, and per role (the "SourceOptions" of a source, the "DestOptions" of a
// destination ...) which class serves which item kind. Classes are created by name through the
// class registry; the product's factory fills in the kinds and the class tables.

#include "base/UStringList.h"
#include "session/USessionObjectFactory.h"
#include "session/UTaskSession.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TConvertTypeOptions;
class TDestOptions;
class TDestSetContainOptions;
class TDestSetOptions;
class TItemMapDestColumnOptions;
class TItemMapOptions;
class TItemMapSourceColumnOptions;
class TSourceOptions;
class TSourceSetChoiceOptions;
class TSourceSetOptions;

class TConvertSessionObjectFactory : public TSessionObjectFactory {
    ZANDOLIN_CLASS(TConvertSessionObjectFactory)
public:
    // Makes a class that takes a construction argument (the origin kind of a preview wrapper, or the
    // item kind of a file destination) rather than being created by the registry.
    using TWrapperCreator = std::function<std::unique_ptr<TObject>(std::string_view kind)>;

    ~TConvertSessionObjectFactory() override;

    // The extension, with its dot, compared with case.
    bool IsSessionFile(std::string_view fileName) const override;
    std::unique_ptr<TConvertSession> LoadSession(std::string_view fileName,
                                                 bool listAsRecent = true) override;
    // A convert session executor.
    std::unique_ptr<TSessionExecutor> NewSessionExecutor(std::string_view fileName) override;
    // A log outputer writing to logFile.
    std::unique_ptr<TOutputer> NewOutputer(std::string_view fileName, std::string_view logFile) override;

    // The column models of a batch's item map for the set kinds.
    virtual std::unique_ptr<TItemMapSourceColumnOptions>
    NewItemMapSourceColumnOptions(std::string_view sourceKind) const = 0;
    virtual std::unique_ptr<TItemMapDestColumnOptions>
    NewItemMapDestColumnOptions(std::string_view destKind) const = 0;
    // Whether the field-map page offers a NULLIF column.
    virtual bool SupportsNullIf() const { return true; }

    // The class name registered for the item kind in the role's table ("Csv" and "Tsv" look up
    // "Txt"); raises when the role has no table or the kind no class.
    std::string GetSourceTypeClass(std::string_view itemKind, std::string_view role) const;
    std::string GetDestTypeClass(std::string_view itemKind, std::string_view role) const;
    // "U" + name + ".T" + name: how the class registry knows the class.
    static std::string GetQualifiedClassName(std::string_view name);
    // itemKind + "_Origin": the entry of the page that a preview wrapper wraps.
    static std::string GetOriginName(std::string_view itemKind);
    // The kind's settings; an empty record for a kind that is not registered.
    TSessionFileSetting GetFileSetting(std::string_view convertType) const;
    // The kind registered for an extension (with its dot), compared without case; empty when none.
    std::string GetKindByExt(std::string_view ext) const;
    static bool IsFileType(std::string_view kind);
    static std::string GetSetWord(std::string_view kind);

    // A new session of the type, with the kind's file settings applied.
    std::unique_ptr<TConvertSession> NewSession(const TConvertTypeOptions& typeOptions) const;

    // Objects of a role for an item kind, created from the role's table. The window layer casts the
    // pages' packages and controllers to their classes.
    std::unique_ptr<TObject> NewSourceObject(std::string_view itemKind, std::string_view role) const;
    std::unique_ptr<TObject> NewDestObject(std::string_view itemKind, std::string_view role) const;
    std::unique_ptr<TSourceOptions> NewSourceOptions(std::string_view itemKind) const;
    std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(std::string_view baseKind) const;
    std::unique_ptr<TDestOptions> NewDestOptions(std::string_view itemKind) const;
    std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(std::string_view baseKind) const;

    // The session's models chosen by its shape: one-to-one, many-to-one or many-to-many. A type of
    // none of these shapes raises "TConvertSessionObjectFactory.<operation> Error ConvertTypeOptions: ".
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& typeOptions) const;
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& typeOptions) const;
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& typeOptions) const;

    // A wrapper class constructed directly instead of through the registry (the window layer
    // registers its preview wrappers).
    void RegisterWrapperClass(std::string_view name, TWrapperCreator creator);
    void RegisterSourceClass(std::string_view itemKind, std::string_view role, std::string_view className);
    void RegisterDestClass(std::string_view itemKind, std::string_view role, std::string_view className);

    const TStringList& GetExtensions() const { return Extensions; }

protected:
    TConvertSessionObjectFactory();
    // Fills the tables; the product's factory calls it at the end of its construction, when its
    // overrides are in place.
    void Initialize();

    virtual void RegisterExtensions() = 0;
    virtual void RegisterFileSettings() = 0;
    virtual void RegisterClasses() = 0;

    TStringList Extensions; // ".ext=ConvertType"
    std::map<std::string, TSessionFileSetting> FileSettings;
    std::map<std::string, TStringList> SourceClasses; // role -> itemKind=className
    std::map<std::string, TStringList> DestClasses;

private:
    std::unique_ptr<TObject> NewRoleObject(std::string_view itemKind, const std::string& name) const;

    std::map<std::string, TWrapperCreator> WrapperClasses;
};

} // namespace zandolin
