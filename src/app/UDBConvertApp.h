#pragma once
// The application object of a product that converts between two databases: the two database
// kinds, their per-database object factories and conversion object factories (reachable
// process-wide while it lives), and the command-line run.

#include "app/UConvertApp.h"

#include <memory>
#include <string>

namespace zandolin {

class TDBConvertObjectFactory;
class TDBObjectFactory;

class TDBConvertApp : public TConvertApp {
    ZANDOLIN_CLASS(TDBConvertApp)
public:
    ~TDBConvertApp() override;

    // The application object; raises "TDBConvertApp not create." when there is none.
    static TDBConvertApp& Instance();

    // --help and --version, else the command-line processor; sets the exit code.
    bool RunCommandLine() override;
    // With each connected side's server version.
    std::string GetSystemInfo() const override;

    // Builds the two kinds and their factories, and publishes the factories.
    void Init() override;
    void Done() override;
    TDBLogonOption* GetSourceLogonOption() const override;
    TDBLogonOption* GetDestLogonOption() const override;
    virtual void InitSourceDBType();
    virtual void InitDestDBType();
    // Whether both sides use one database (one factory).
    virtual bool SharesDBObjectFactory() const { return false; }

    // "DB Type: " + kind + "\r\n" + "Version: " + server version, while the side is connected.
    std::string GetSourceDBInfo() const;
    std::string GetDestDBInfo() const;

    const std::string& GetSourceDBType() const { return SourceDBType; }
    const std::string& GetDestDBType() const { return DestDBType; }
    TDBObjectFactory* GetSourceDBObjectFactory() const { return SourceDBObjectFactory; }
    TDBObjectFactory* GetDestDBObjectFactory() const { return DestDBObjectFactory; }
    TDBConvertObjectFactory* GetSourceConvertObjectFactory() const {
        return SourceConvertObjectFactory.get();
    }
    TDBConvertObjectFactory* GetDestConvertObjectFactory() const { return DestConvertObjectFactory.get(); }

protected:
    explicit TDBConvertApp(std::vector<std::string> parameters);

    // The pair of database kinds the product declares (type words or their abbreviations).
    virtual std::string DeclaredSourceDBType() const { return {}; }
    virtual std::string DeclaredDestDBType() const { return {}; }

    std::string SourceDBType;
    std::string DestDBType;
    // Owned through OwnedFactories; the target may be the source.
    TDBObjectFactory* SourceDBObjectFactory = nullptr;
    TDBObjectFactory* DestDBObjectFactory = nullptr;
    std::unique_ptr<TDBConvertObjectFactory> SourceConvertObjectFactory;
    std::unique_ptr<TDBConvertObjectFactory> DestConvertObjectFactory;

private:
    bool AnswersOption(int& exitCode) const;
    void PublishFactories(bool set) const;

    std::unique_ptr<TDBObjectFactory> OwnedSourceFactory;
    std::unique_ptr<TDBObjectFactory> OwnedDestFactory;
};

} // namespace zandolin
