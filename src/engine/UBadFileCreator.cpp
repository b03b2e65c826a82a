#include "engine/UBadFileCreator.h"

#include "app/UFileUtil.h"
#include "app/ULog.h"
#include "engine/UDataReader.h"
#include "engine/UTxtWriter.h"
#include "platform/UFolders.h"
#include "platform/UTextFile.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zandolin {

namespace {

// Whether a file can be created under the name, leaving an existing file of that name as it is.
bool CanCreateFile(const std::string& fileName) {
    std::string folder = ExtractFilePath(fileName);
    if (folder.empty())
        folder = ".";
    // The old file is renamed to its ".bak" copy, which needs the folder writable as well.
    if (FileExists(fileName))
        return ::access(fileName.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
    ForceFolders(folder);
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(fileName.c_str());
    return true;
}

} // namespace

TBadFileCreator::TBadFileCreator() : Writer(std::make_unique<TTxtWriter>()) {
    Writer->Encoding = "UTF-8 + BOM";
}

TBadFileCreator::~TBadFileCreator() = default;

void TBadFileCreator::SetReader(TDataReader* reader) {
    Reader = reader;
    FileName = reader->GetBadFileName();
    Writer->Delimiter = ",";
    Writer->Quote = "\"";
    Writer->WriteHeader = reader->GetHasHeader();
    ColumnCount = reader->GetColumnCount();
    Writer->FieldNames.Clear();
    for (int i = 0; i < ColumnCount; ++i)
        Writer->FieldNames.Add(reader->GetColumnName(i));
}

void TBadFileCreator::StartCreate() {
    HasRows = false;
}

void TBadFileCreator::WriteCurrentRow() {
    if (!Opened)
        Open();
    try {
        Writer->BeginRecord();
        std::string_view value;
        for (int i = 0; i < ColumnCount; ++i) {
            const bool isNull = !Reader->GetValueView(i, value);
            Writer->SetSourceValue(i, value, isNull);
        }
        Writer->Write();
        HasRows = true;
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("Write bad file error: {}", e.what());
    }
}

void TBadFileCreator::Open() {
    HasRows = false;
    try {
        FileName = WritableFileName();
        Writer->FileName = FileName;
        Writer->BeforeWork();
        Opened = true;
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("Create bad file error: {}", e.what());
    }
}

std::string TBadFileCreator::WritableFileName() const {
    if (CanCreateFile(FileName))
        return FileName;
    return GetDocumentsAppFolder() + ExtractFileName(FileName);
}

void TBadFileCreator::WriteText(std::string_view text) {
    AppendTextLine(FileName, text);
    HasRows = true;
}

void TBadFileCreator::Close() {
    if (Opened) {
        try {
            Writer->AfterWork();
        } catch (const std::exception& e) {
            TLog::GetLogger().Debug("Close bad file error: {}", e.what());
        }
        Opened = false;
    }
    if (!HasRows && !FileName.empty())
        std::remove(FileName.c_str());
}

} // namespace zandolin
