#pragma once
// The cursor that queries and metadata reads share: Open positions on the first row, Next moves
// forward, Eof turns true after the last row. Field values are those of the current row.

#include "base/UObject.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniFields.h"

#include <cstdint>
#include <string_view>

namespace zandolin {

class TUniDataSet : public TComponent, protected TUniConnectionClient {
    ZANDOLIN_CLASS(TUniDataSet)
public:
    explicit TUniDataSet(TComponent* owner = nullptr);
    ~TUniDataSet() override;

    TUniConnection* Connection() const { return FConnection; }
    void SetConnection(TUniConnection* connection);

    void Open();
    void Close();
    bool Active() const { return FActive; }
    void SetActive(bool active);
    // True when there is no current row: after the last row, for an empty result, and when closed.
    bool Eof() const { return FEof; }
    void Next();
    // The one-based number of the current row; 0 when there is none.
    int64_t RecNo() const { return FRecNo; }
    // Rows of the open result: -1 when not known.
    virtual int64_t RecordCount() const;

    TUniFields& Fields() { return FFields; }
    const TUniFields& Fields() const { return FFields; }
    int FieldCount() const { return FFields.Count(); }
    TUniField& FieldByName(std::string_view name) const { return FFields.FieldByName(name); }
    TUniField* FindField(std::string_view name) const { return FFields.FindField(name); }

protected:
    // Opens the result and describes it in Fields.
    virtual void DoOpen() = 0;
    // Loads the next row into Fields; false after the last row.
    virtual bool DoFetch() = 0;
    virtual void DoClose() = 0;
    // Gives up everything held on the connection (it is about to close or go).
    virtual void ReleaseStatements() {}

    // Marks the described result open and moves onto its first row.
    void ActivateResult();
    TUniConnection& RequireConnection() const;
    // Derived classes call this in their destructor, while their DoClose still exists.
    void Shutdown();

    void ConnectionClosing() override;
    void ConnectionDestroyed() override;

private:
    void ClearValues();

    TUniConnection* FConnection = nullptr;
    TUniFields FFields;
    bool FActive = false;
    bool FEof = true;
    int64_t FRecNo = 0;
};

} // namespace zandolin
