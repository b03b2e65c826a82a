#pragma once
// Substitution variables of a SQL text: lines "DEFINE name=value ..." define values, "&&name"
// refers to one, and a remaining "&name" or "&&name" is a macro whose value the user is asked for.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TDefinedValuesParser {
public:
    // Asks the user for a macro's value; empty when the user cancels.
    using TValuePrompt = std::function<std::string(const std::string& name)>;

    TDefinedValuesParser();
    ~TDefinedValuesParser();

    const std::string& Text() const { return FText; }
    void SetText(std::string_view text) { FText = text; }
    const std::map<std::string, std::string>& Values() const { return FValues; }

    // Rebuilds the defined values from the DEFINE lines and takes those lines out of the text.
    void ParseDefines();
    // Puts each defined value in place of its "&&name"; undefined references stay as they are.
    void ReplaceReferences();
    // The names of the macros left in the text (outside quotes and comments), each once, in order.
    std::vector<std::string> Macros() const;
    // Puts the value in place of every "&name" and "&&name" of the macro.
    void SetMacro(const std::string& name, const std::string& value);
    // The prompt's answer for the name (empty without a prompt).
    std::string AskValue(const std::string& name) const;

    TValuePrompt Prompt;

private:
    std::string FText;
    std::map<std::string, std::string> FValues;
};

// The blank-separated tokens of a definition; double-quoted parts may hold blanks, their quotes go.
std::vector<std::string> SplitDefinitionTokens(std::string_view text);

} // namespace zandolin
