#pragma once
// The views of a schema that a batch copied, created in the SQLite destination after its tables:
// each view whose definition translates and that reads only tables the batch copied (or views made
// before it) becomes a SQLite view; every other view is named in the run log with the reason.

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TDBDictionary;
class TUniConnection;

struct TCopiedTable {
    std::string SourceName;
    std::string DestName;
};

class TDestViewCreator {
public:
    // The source's dictionary reads the views; the destination connection (SQLite) gets them.
    TDestViewCreator(TDBDictionary& source, TUniConnection& dest) : Source(source), Dest(dest) {}

    // Returns the number of views created.
    int Create(std::string_view schema, const std::vector<TCopiedTable>& tables);

private:
    struct TPendingView;

    std::vector<TPendingView> Translate(std::string_view schema, const std::vector<std::string>& views,
                                        const std::vector<TCopiedTable>& tables);
    // Creates the views in an order where each follows the views it reads.
    int CreateInOrder(std::string_view schema, std::vector<TPendingView>& views);
    // The view replaces a view of its name; the destination's engine must accept it (and read it) or
    // nothing of it stays.
    void CreateOne(const TPendingView& view);
    std::string DestObjectType(const std::string& name);

    TDBDictionary& Source;
    TUniConnection& Dest;
};

} // namespace zandolin
