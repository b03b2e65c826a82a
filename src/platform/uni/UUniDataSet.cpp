/*
 * Runs a forward-only cursor over the DoOpen, DoFetch and DoClose of derived classes, and keeps
 * the active flag, the end flag and the current row number. Open describes the result and then
 * fetches the first row. As a client of its connection, it closes and releases its statements when
 * the connection closes, and forgets the connection when the connection is destroyed.
 */
#include "platform/uni/UUniDataSet.h"

#include "platform/uni/UUniError.h"

namespace zandolin {

TUniDataSet::TUniDataSet(TComponent* owner) : TComponent(owner) {}

TUniDataSet::~TUniDataSet() {
    if (FConnection)
        FConnection->RemoveClient(this);
}

void TUniDataSet::Shutdown() {
    try {
        Close();
        ReleaseStatements();
    } catch (...) {
        // a statement that fails to close must not stop its owner from being freed
    }
    if (FConnection)
        FConnection->RemoveClient(this);
    FConnection = nullptr;
}

void TUniDataSet::SetConnection(TUniConnection* connection) {
    if (connection == FConnection)
        return;
    Close();
    ReleaseStatements();
    if (FConnection)
        FConnection->RemoveClient(this);
    FConnection = connection;
    if (FConnection)
        FConnection->AddClient(this);
}

void TUniDataSet::Open() {
    if (FActive)
        return;
    try {
        DoOpen();
    } catch (...) {
        // Undoes whatever DoOpen had set up before rethrowing; FActive was never set, so the set
        // stays closed.
        DoClose();
        FFields.Clear();
        throw;
    }
    ActivateResult();
}

void TUniDataSet::ActivateResult() {
    FActive = true;
    FEof = false;
    FRecNo = 0;
    try {
        Next();
    } catch (...) {
        // A failure on the first fetch closes the set again, so a failed Open never leaves it
        // active.
        Close();
        throw;
    }
}

void TUniDataSet::Close() {
    if (!FActive)
        return;
    // The flags are reset before DoClose, so the set reads as closed even if DoClose throws.
    FActive = false;
    FEof = true;
    FRecNo = 0;
    FFields.Clear();
    DoClose();
}

void TUniDataSet::SetActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

void TUniDataSet::Next() {
    if (!FActive)
        throw EUniError("Cannot perform this operation on a closed dataset");
    if (FEof)
        return;
    // FRecNo counts the rows fetched. After three rows, a false fetch sets FEof and RecNo stays 3.
    if (DoFetch()) {
        ++FRecNo;
        return;
    }
    FEof = true;
    ClearValues(); // the last row's views point into memory the provider may reuse
}

int64_t TUniDataSet::RecordCount() const {
    // The count is known only once every row has been read: 3 after reaching the end of three
    // rows, 0 for an empty result, -1 before Eof or when closed.
    return FActive && FEof ? FRecNo : -1;
}

TUniConnection& TUniDataSet::RequireConnection() const {
    if (!FConnection)
        throw EUniError("Connection is not defined");
    return *FConnection;
}

void TUniDataSet::ConnectionClosing() {
    Close();
    ReleaseStatements();
}

void TUniDataSet::ConnectionDestroyed() {
    FConnection = nullptr;
}

void TUniDataSet::ClearValues() {
    for (auto& field : FFields)
        field->LoadNull();
}

} // namespace zandolin
