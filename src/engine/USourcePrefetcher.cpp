#include "engine/USourcePrefetcher.h"

#include "base/ULog.h"
#include "base/URunLog.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "engine/URowFetcher.h"
#include "engine/USourceSample.h"
#include "engine/UUniDBReader.h"
#include "platform/uni/UUniConnection.h"
#include "schema/UTableInfo.h"

#include <atomic>
#include <chrono>
#include <future>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace zandolin {

namespace {

// A table reader opened on another thread before its turn (a failure there is the turn's to
// report); the run's Open and StartFetcher take over the result and the fetching worker instead of
// starting again.
class TReadAheadReader final : public TUniDBReader {
public:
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

private:
    bool OpenedAhead = false;
    bool FetchingAhead = false;
};

} // namespace

struct TSourcePrefetcher::TSlot {
    int Index = 0;
    TSourceTable Table;
    std::unique_ptr<TUniConnection> Connection;
    // Set by the opener before Prepared: what the table's turn reads before its rows.
    std::optional<TSourceSample> Sample;
    TDBDictionary::TTableAnswers Answers;
    std::unique_ptr<TReadAheadReader> Reader = std::make_unique<TReadAheadReader>();
    std::thread Opener;
    std::promise<void> Preparing;
    std::future<void> Prepared = Preparing.get_future();
    std::promise<void> Ending;
    std::future<void> Ended = Ending.get_future();
    bool Opened = false;                // set by the opener
    std::atomic<bool> Finished = false; // the opener has done all it does
    std::mutex CancelLock;
    TUniDriverConnection* Session = nullptr; // the opener's, once connected
    bool Cancelled = false;

    ~TSlot() {
        CancelIfOpening();
        if (Opener.joinable())
            Opener.join();
        Reader.reset(); // its worker ends before the connection goes
    }

    // On the run's thread: a read-ahead still under way gives up its statements, so dropping it
    // never waits for a stuck server (up to the query timeout); its connection is not used again.
    void CancelIfOpening() {
        if (Finished)
            return;
        std::lock_guard lock(CancelLock);
        Cancelled = true;
        if (Session)
            Session->CancelStatements();
    }

    // On the opener thread, which logs nothing (the run's thread writes the log, in its order). A
    // connection runs one statement at a time: the sample and the table's description first, then the
    // table's select, which stays open. What fails here is read again at the table's turn, which
    // reports the failure.
    void Open() {
        TLogger::SetThreadSilent(true);
        const bool connected = Connect();
        try {
            if (connected) {
                ReadSample();
                ReadDescription();
            }
        } catch (const std::exception&) {
        }
        Preparing.set_value();
        try {
            if (connected) {
                Reader->OpenAhead();
                Opened = true;
            }
        } catch (const std::exception&) {
        }
        Finished = true;
        Ending.set_value();
    }

    // False when the connection failed or the read-ahead was cancelled meanwhile.
    bool Connect() {
        try {
            Connection->Connect();
        } catch (const std::exception&) {
            return false;
        }
        std::lock_guard lock(CancelLock);
        Session = &Connection->Session();
        return !Cancelled;
    }

    void ReadSample() {
        TReadAheadReader sampler;
        sampler.SetConnection(Connection.get());
        sampler.SourceKind = "Table";
        sampler.Sql = Reader->Sql;
        sampler.OpenSampleAhead(SampleRowCount);
        if (sampler.GetColumnCount() > 0) // an unreadable table gives no sample, and the run says why
            Sample = ReadSourceSample(sampler, SampleRowCount);
        sampler.Close();
    }

    // As the run's dictionary reads it, with the run notes it makes kept for the turn.
    void ReadDescription() {
        const std::unique_ptr<TDBDictionary> dictionary =
            TDBObjectFactory::CreateDictionary(Connection.get());
        TRunInfoCapture notes;
        std::unique_ptr<TTableInfo> info = dictionary->GetTableInfo(Table.Schema, Table.Name);
        Answers.FieldTypes = dictionary->GetFieldTypes(Table.Schema, Table.Name);
        Answers.InfoNotes = std::move(notes.Notes);
        Answers.Info = std::move(info);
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
                                     int readers, std::function<void()> whileWaiting)
    : Source(source), Tables(std::move(tables)), Readers(std::max(readers, 1)),
      WhileWaiting(std::move(whileWaiting)), Helper(TDBObjectFactory::CreateDBHelper(source.ProviderName())) {
}

TSourcePrefetcher::~TSourcePrefetcher() {
    Stop();
}

void TSourcePrefetcher::Stop() {
    for (const auto& slot : Slots) // all at once, before each is waited for
        slot->CancelIfOpening();
    Slots.clear();
    Idle.clear();
    Next = static_cast<int>(Tables.size());
}

void TSourcePrefetcher::Cancel() {
    for (const auto& slot : Slots)
        slot->CancelIfOpening();
    Next = static_cast<int>(Tables.size());
}

void TSourcePrefetcher::MoveTo(int index) {
    bool released = false;
    while (!Slots.empty() && Slots.front()->Index < index) {
        Release(std::move(Slots.front()));
        Slots.pop_front();
        released = true;
    }
    // Each table's threads allocate in an arena of their own, which keeps what they freed: without
    // giving it back, a long batch would hold a few MB per arena instead of its tables' queues.
#ifdef __GLIBC__
    if (released)
        malloc_trim(0);
#endif
    Next = std::max(Next, index);
    for (; Next < static_cast<int>(Tables.size()) && Next < index + Readers; ++Next)
        if (!Tables[Next].Name.empty())
            Start(Next);
}

// A connection whose table opened is kept for the next table; one that failed may be broken, and
// one still opening when the run passed its table is given up.
void TSourcePrefetcher::Release(std::unique_ptr<TSlot> slot) {
    slot->CancelIfOpening();
    const bool reusable = slot->WaitOpened() && !slot->Cancelled;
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
        slot->Connection = Source.NewLike();
    }
    TReadAheadReader& reader = *slot->Reader;
    reader.SetConnection(slot->Connection.get());
    reader.SourceKind = "Table";
    reader.Schema = Tables[index].Schema;
    reader.TableName = Tables[index].Name;
    reader.Sql = SelectAll(Tables[index]);
    slot->Table = Tables[index];
    // The opener alone touches the slot's reader, sample, answers and connection until Prepared (the
    // sample and the answers) and until it is joined (the reader and the connection).
    slot->Opener = std::thread([&slot = *slot] { slot.Open(); });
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

// True once `ready`; false when the table's read-ahead was given up (Cancel), also while its turn
// waited: what a cancelled opener read may be cut short.
bool TSourcePrefetcher::Await(TSlot& slot, const std::future<void>& ready) const {
    constexpr std::chrono::milliseconds slice{20};
    if (!WhileWaiting)
        ready.wait();
    while (!slot.Cancelled && ready.wait_for(slice) != std::future_status::ready)
        WhileWaiting();
    return !slot.Cancelled;
}

TDataReader* TSourcePrefetcher::ReaderFor(int index, TDataReader& configured) {
    TSlot* slot = SlotOf(index);
    const auto* wanted = dynamic_cast<const TDBReader*>(&configured);
    if (!slot || !wanted || wanted->SourceKind != "Table" || !Await(*slot, slot->Ended) ||
        !slot->WaitOpened())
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
    if (!slot || !wanted || wanted->SourceKind != "Table" || wanted->Sql != SelectAll(Tables[index]) ||
        !Await(*slot, slot->Prepared))
        return nullptr;
    return slot->Sample ? &*slot->Sample : nullptr;
}

TDBDictionary::TTableAnswers* TSourcePrefetcher::AnswersFor(int index, std::string_view schema,
                                                            std::string_view table) {
    TSlot* slot = SlotOf(index);
    if (!slot || Trim(schema) != Trim(slot->Table.Schema) || Trim(table) != Trim(slot->Table.Name) ||
        !Await(*slot, slot->Prepared))
        return nullptr;
    return &slot->Answers;
}

} // namespace zandolin
