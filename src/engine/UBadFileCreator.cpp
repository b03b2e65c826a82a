/*
 * Writes a conversion's rejected rows to a CSV through a TTxtWriter set to UTF-8 with BOM and mode
 * 0600. SetReader fixes the file name, columns and header, and StartCreate clears HasRows.
 * WriteCurrentRow opens the file on the first row; Close and CloseFile finish the writer. Opened
 * and KeepsOpen together let several sources share one open file. SetSharedFile decides whether an
 * earlier source's file is closed and whether Close leaves it open for the next source.
 */
#include "engine/UBadFileCreator.h"

#include "base/UFileUtil.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "base/UTextFile.h"
#include "engine/UDataReader.h"
#include "engine/UTxtWriter.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <sys/stat.h>

namespace zandolin {

namespace fs = std::filesystem;

namespace {

// A stable short mark of a text (32-bit FNV-1a), so that each destination file has a folder of its own.
uint32_t Fnv1a(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

TBadFileCreator::TBadFileCreator() : Writer(std::make_unique<TTxtWriter>()) {
    Writer->Encoding = "UTF-8 + BOM";
    Writer->CreateMode = 0600;
}

TBadFileCreator::~TBadFileCreator() = default;

std::string TBadFileCreator::DatabaseFolderName(std::string_view destDatabase) {
    const fs::path database = fs::absolute(fs::path(destDatabase)).lexically_normal();
    // Example: "data/shop.sqlite" becomes an absolute, normalized path, giving "shop.sqlite-" plus
    // that path's hash as eight hex digits, so same-named files in different folders get different
    // folders.
    return database.filename().string() + fmt::format("-{:08x}", Fnv1a(database.string()));
}

std::string TBadFileCreator::FolderFor(std::string_view destDatabase) {
    // Without a database the file goes straight into the documents app folder.
    if (destDatabase.empty())
        return GetDocumentsAppFolder();
    return GetDocumentsAppFolder() + DatabaseFolderName(destDatabase) + "/";
}

std::string TBadFileCreator::FileNameFor(std::string_view destTable, std::string_view destDatabase) {
    // A "/" in a table name would point into another folder.
    std::string name = LowerCase(Trim(destTable));
    std::replace(name.begin(), name.end(), '/', '_');
    return FolderFor(destDatabase) + name + "_bad.csv";
}

void TBadFileCreator::SetReader(TDataReader* reader, std::string_view destTable,
                                std::string_view destDatabase) {
    Reader = reader;
    const std::string fileName = FileNameFor(destTable, destDatabase);
    // A different target closes the file held for the previous one, while the same name keeps a
    // shared file open.
    if (fileName != FileName)
        CloseFile();
    FileName = fileName;
    Writer->Delimiter = ",";
    Writer->Quote = "\"";
    // The header row follows the reader's choice and lists the reader's column names.
    Writer->WriteHeader = reader->GetHasHeader();
    ColumnCount = reader->GetColumnCount();
    Writer->FieldNames.Clear();
    for (int i = 0; i < ColumnCount; ++i)
        Writer->FieldNames.Add(reader->GetColumnName(i));
}

void TBadFileCreator::SetSharedFile(bool withEarlierSource, bool withLaterSource) {
    if (!withEarlierSource)
        CloseFile(); // one kept open for a later source that did not come (a stopped run)
    KeepsOpen = withLaterSource;
}

void TBadFileCreator::StartCreate() {
    HasRows = false;
}

void TBadFileCreator::WriteCurrentRow() {
    // The file opens only at the first rejected row, so a run without rejects creates nothing.
    if (!Opened)
        Open();
    try {
        Writer->BeginRecord();
        std::string_view value;
        for (int i = 0; i < ColumnCount; ++i) {
            // GetValueView returns false for a null, and the value is then passed with the null
            // flag.
            const bool isNull = !Reader->GetValueView(i, value);
            Writer->SetSourceValue(i, value, isNull);
        }
        Writer->Write();
        HasRows = true;
    } catch (const std::exception& e) {
        // A failing row is only logged; HasRows is set only after a full write.
        TLog::GetLogger().Debug("Write bad file error: {}", e.what());
    }
}

void TBadFileCreator::Open() {
    try {
        // The folder of a destination holds source rows: only its owner may enter it.
        ::mkdir(ExtractFilePath(FileName).c_str(), 0700);
        Writer->FileName = FileName;
        Writer->BeforeWork();
        Opened = true;
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("Create bad file error: {}", e.what());
    }
}

void TBadFileCreator::WriteText(std::string_view text) {
    // Goes through AppendTextLine on the file name rather than through Writer, and leaves Opened
    // unchanged.
    AppendTextLine(FileName, text);
    HasRows = true;
}

void TBadFileCreator::Close() {
    // A file kept for a later source stays open until SetSharedFile or SetReader closes it.
    if (!KeepsOpen)
        CloseFile();
}

void TBadFileCreator::CloseFile() {
    if (!Opened)
        return;
    // Opened is cleared before AfterWork, so a failing close is never repeated.
    Opened = false;
    try {
        Writer->AfterWork();
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("Close bad file error: {}", e.what());
    }
}

} // namespace zandolin
