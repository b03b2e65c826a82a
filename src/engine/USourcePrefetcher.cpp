#include "engine/USourcePrefetcher.h"

#include "base/UStrUtil.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "engine/URowFetcher.h"
#include "engine/USourceSample.h"
#include "engine/UUniDBReader.h"
#include "platform/uni/UUniConnection.h"

#include <future>
#include <optional>
#include <thread>
#include <utility>

namespace zandolin {

namespace {

// A table reader opened on another thread before its turn. It stays silent there (a failure is the
// turn's to report), and the run's Open and StartFetcher take over the result and the fetching
// worker instead of starting again.
class TReadAheadReader final : public TUniDBReader {
public:
    TReadAheadReader() { Quiet = true; }

    // Both on the opener thread.
    void OpenSampleAhead(int64_t rowCount) {
        Sql = GetDBHelper()->LimitRows(Sql, rowCount);
        OpenFirstResult();
    }
    void OpenAhead() {
        OpenResult();
        if (TRowFetcher::Enabled())
            TUniDBReader::StartFetcher();
        OpenedAhead = FetchingAhead = true;
    }

    // From here on the run's thread has the reader, and it logs as any other.
    void Open() override {
        Quiet = false;
        if (!std::exchange(OpenedAhead, false))
            TUniDBReader::Open();
    }

    void StartFetcher(std::function<void()> whileWaiting) override {
        if (std::exchange(FetchingAhead, false) && IsFetching())
            ServeWhileWaiting(std::move(whileWaiting));
        else
            TUniDBReader::StartFetcher(std::move(whileWaiting));
    }

private:
    bool OpenedAhead = false;
    bool FetchingAhead = false;
};

} // namespace

struct TSourcePrefetcher::TSlot {
    int Index = 0;
    std::unique_ptr<TUniConnection> Connection;
    std::optional<TSourceSample> Sample; // set by the opener before SampleRead
    std::unique_ptr<TReadAheadReader> Reader = std::make_unique<TReadAheadReader>();
    std::thread Opener;
    std::promise<void> SampleReading;
    std::future<void> SampleRead = SampleReading.get_future();
    bool Opened = false; // set by the opener

    ~TSlot() {
        if (Opener.joinable())
            Opener.join();
        Reader.reset(); // its worker ends before the connection goes
    }

    // On the opener thread: the sample first, since a connection runs one statement at a time, then
    // the table's select, which stays open.
    void Open(const std::string& selectAll) {
        try {
            ReadSample(selectAll);
        } catch (const std::exception&) {
            // read again at the table's turn
        }
        SampleReading.set_value();
        try {
            Reader->OpenAhead();
            Opened = true;
        } catch (const std::exception&) {
            // opened again at the table's turn, which reports the failure
        }
    }

    void ReadSample(const std::string& selectAll) {
        TReadAheadReader sampler;
        sampler.SetConnection(Connection.get());
        sampler.SourceKind = "Table";
        sampler.Sql = selectAll;
        sampler.OpenSampleAhead(SampleRowCount);
        if (sampler.GetColumnCount() > 0) // an unreadable table gives no sample, and the run says why
            Sample = ReadSourceSample(sampler, SampleRowCount);
        sampler.Close();
    }

    // The opener has finished; whether the reader's result is there.
    bool WaitOpened() {
        if (Opener.joinable())
            Opener.join();
        return Opened;
    }

    static constexpr int SampleRowCount = 10;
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
    reader.Sql = SelectAll(Tables[index]);
    // The opener alone touches the slot's reader, sample and connection until it is joined.
    slot->Opener = std::thread([&slot = *slot, sql = reader.Sql] { slot.Open(sql); });
    Slots.push_back(std::move(slot));
}

std::string TSourcePrefetcher::SelectAll(const TSourceTable& table) const {
    return "select * from " + Helper->QualifyName(Trim(table.Schema), Trim(table.Name));
}

TSourcePrefetcher::TSlot* TSourcePrefetcher::SlotOf(int index) const {
    for (const auto& slot : Slots)
        if (slot->Index == index)
            return slot.get();
    return nullptr;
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
    TSlot* slot = SlotOf(index);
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

const TSourceSample* TSourcePrefetcher::SampleFor(int index, const TDataReader& configured) {
    TSlot* slot = SlotOf(index);
    const auto* wanted = dynamic_cast<const TDBReader*>(&configured);
    if (!slot || !wanted || wanted->SourceKind != "Table" || wanted->Sql != SelectAll(Tables[index]))
        return nullptr;
    slot->SampleRead.wait();
    return slot->Sample ? &*slot->Sample : nullptr;
}

} // namespace zandolin
