#include "engine/USourcePrefetcher.h"

#include "base/UStrUtil.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "engine/URowFetcher.h"
#include "engine/UUniDBReader.h"
#include "platform/uni/UUniConnection.h"

#include <thread>
#include <utility>

namespace zandolin {

namespace {

// A table reader opened on another thread before its turn. It stays silent there (a failure is the
// turn's to report), and the run's Open and StartFetcher take over the result and the fetching
// worker instead of starting again.
class TReadAheadReader final : public TUniDBReader {
public:
    void OpenAhead() {
        Quiet = true;
        OpenResult();
        if (TRowFetcher::Enabled())
            TUniDBReader::StartFetcher();
        Quiet = false;
        OpenedAhead = FetchingAhead = true;
    }

    void Open() override {
        if (!std::exchange(OpenedAhead, false))
            TUniDBReader::Open();
    }

    void StartFetcher(std::function<void()> whileWaiting) override {
        if (std::exchange(FetchingAhead, false) && IsFetching())
            ServeWhileWaiting(std::move(whileWaiting));
        else
            TUniDBReader::StartFetcher(std::move(whileWaiting));
    }

protected:
    void OnScriptError(const Exception& error, const std::string& sql) override {
        if (!Quiet)
            TUniDBReader::OnScriptError(error, sql);
    }

private:
    bool Quiet = false;
    bool OpenedAhead = false;
    bool FetchingAhead = false;
};

} // namespace

struct TSourcePrefetcher::TSlot {
    int Index = 0;
    std::unique_ptr<TUniConnection> Connection;
    std::unique_ptr<TReadAheadReader> Reader = std::make_unique<TReadAheadReader>();
    std::thread Opener;
    bool Opened = false; // set by the opener

    ~TSlot() {
        if (Opener.joinable())
            Opener.join();
        Reader.reset(); // its worker ends before the connection goes
    }

    // The opener has finished; whether the reader's result is there.
    bool WaitOpened() {
        if (Opener.joinable())
            Opener.join();
        return Opened;
    }
};

TSourcePrefetcher::TSourcePrefetcher(const TUniConnection& source, std::vector<TSourceTable> tables,
                                     int readers)
    : Source(source), Tables(std::move(tables)), Readers(std::max(readers, 1)),
      Helper(TDBObjectFactory::CreateDBHelper(source.ProviderName())) {}

TSourcePrefetcher::~TSourcePrefetcher() {
    Stop();
}

void TSourcePrefetcher::Stop() {
    Slots.clear();
    Idle.clear();
    Next = static_cast<int>(Tables.size());
}

void TSourcePrefetcher::MoveTo(int index) {
    while (!Slots.empty() && Slots.front()->Index < index) {
        Release(std::move(Slots.front()));
        Slots.pop_front();
    }
    Next = std::max(Next, index);
    for (; Next < static_cast<int>(Tables.size()) && Next < index + Readers; ++Next)
        if (!Tables[Next].Name.empty())
            Start(Next);
}

// A connection whose table opened is kept for the next table; one that failed may be broken.
void TSourcePrefetcher::Release(std::unique_ptr<TSlot> slot) {
    const bool reusable = slot->WaitOpened();
    std::unique_ptr<TUniConnection> connection = std::move(slot->Connection);
    slot.reset();
    if (reusable)
        Idle.push_back(std::move(connection));
}

void TSourcePrefetcher::Start(int index) {
    auto slot = std::make_unique<TSlot>();
    slot->Index = index;
    if (!Idle.empty()) {
        slot->Connection = std::move(Idle.back());
        Idle.pop_back();
    } else {
        slot->Connection = NewConnection();
    }
    TReadAheadReader& reader = *slot->Reader;
    reader.SetConnection(slot->Connection.get());
    reader.SourceKind = "Table";
    reader.Schema = Tables[index].Schema;
    reader.TableName = Tables[index].Name;
    reader.Sql = "select * from " + Helper->QualifyName(Trim(reader.Schema), Trim(reader.TableName));
    // The opener alone touches the reader and its connection until it is joined.
    slot->Opener = std::thread([&reader, &opened = slot->Opened] {
        try {
            reader.OpenAhead();
            opened = true;
        } catch (const std::exception&) {
            // opened again at the table's turn, which reports the failure
        }
    });
    Slots.push_back(std::move(slot));
}

std::unique_ptr<TUniConnection> TSourcePrefetcher::NewConnection() const {
    auto connection = std::make_unique<TUniConnection>();
    connection->SetProviderName(Source.ProviderName());
    connection->SetServer(Source.Server());
    connection->SetPort(Source.Port());
    connection->SetDatabase(Source.Database());
    connection->SetUsername(Source.Username());
    connection->SetPassword(Source.Password());
    connection->SpecificOptions() = Source.SpecificOptions();
    return connection;
}

TDataReader* TSourcePrefetcher::ReaderFor(int index, TDataReader& configured) {
    TSlot* slot = nullptr;
    for (const auto& candidate : Slots)
        if (candidate->Index == index)
            slot = candidate.get();
    const auto* wanted = dynamic_cast<const TDBReader*>(&configured);
    if (!slot || !wanted || wanted->SourceKind != "Table" || !slot->WaitOpened())
        return &configured;
    TReadAheadReader& reader = *slot->Reader;
    const std::string sameSelect = "select " + Helper->QuoteList(reader.GetColumnNames()) + " from " +
                                   Helper->QualifyName(Trim(wanted->Schema), Trim(wanted->TableName));
    if (wanted->Sql != sameSelect || wanted->Schema != reader.Schema || wanted->TableName != reader.TableName)
        return &configured;
    reader.Sql = wanted->Sql; // as the run's log and messages name it
    return &reader;
}

} // namespace zandolin
