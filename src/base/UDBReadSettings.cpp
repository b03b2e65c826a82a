#include "base/UDBReadSettings.h"

#include "base/UFolders.h"
#include "base/UMyIniFile.h"

namespace zandolin {

namespace {

int32_t& ReadBufferValue() {
    static int32_t value = TDBReadSettings::DefaultReadBuffer;
    return value;
}

} // namespace

void TDBReadSettings::Load() {
    LoadFromFile(GetConfigFolderPath() + "config.ini");
}

void TDBReadSettings::LoadFromFile(const std::string& fileName) {
    const TMyIniFile config(fileName);
    int32_t value = config.ReadInteger("DBRead", "ReadBuffer", DefaultReadBuffer);
    if (value == DefaultReadBuffer)
        value = config.ReadInteger("Unload", "ReadBuffer", DefaultReadBuffer);
    // A fetch needs at least one row; zero or a negative count would stop every read.
    ReadBufferValue() = value > 0 ? value : DefaultReadBuffer;
}

int32_t TDBReadSettings::ReadBuffer() {
    return ReadBufferValue();
}

} // namespace zandolin
