#pragma once
// A driver statement that can move on through the result sets of a batch of statements.

namespace zandolin {

class TUniResultSets {
public:
    virtual ~TUniResultSets() = default;
    // Moves on to the next result set, past the rest of this one and the row counts between them;
    // false when the batch has no more. Then DescribeResult describes it.
    virtual bool NextResultSet() = 0;
};

} // namespace zandolin
