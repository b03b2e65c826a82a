#pragma once
// Small text helpers shared across the program. Texts are UTF-8; where a helper counts characters it
// counts code points, and a cut never splits a UTF-8 sequence.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TStringList;

// Characters (code points) of UTF-8 text, and byte offsets of character positions.
size_t Utf8Length(std::string_view text);
// Byte offset of the character at charIndex; text.size() when past the end.
size_t Utf8Offset(std::string_view text, size_t charIndex);
// The first / last count characters.
std::string_view Utf8Left(std::string_view text, size_t count);
std::string_view Utf8Right(std::string_view text, size_t count);

// Clears the list, trims the whole text, and adds each piece between separators (untrimmed) and
// finally the rest; an empty text yields one empty piece.
void SplitText(std::string_view text, char separator, TStringList& list);
std::vector<std::string> SplitText(std::string_view text, char separator);

// The text before / after the first occurrence of separator; empty when there is none.
std::string TextBefore(std::string_view text, std::string_view separator);
std::string TextAfter(std::string_view text, std::string_view separator);
std::string TextBetween(std::string_view text, std::string_view left, std::string_view right);

std::string PadLeft(std::string_view text, int width, char fill);
std::string LineBreaksToBlanks(std::string_view text);
std::string RightText(std::string_view text, int count);
std::string DropRight(std::string_view text, int count);
std::string DropTrailingChar(std::string_view text, char c);
// When the text is longer than limit: its first head characters + "   ......   " + its last tail.
std::string Abbreviate(std::string_view text, int limit, int head, int tail);
std::string BytesToHex(std::string_view bytes);
std::string BytesToHex(const void* data, size_t size);
// The value of a hex digit of either case, -1 for any other character.
int HexDigitValue(char c);
// The part between the first "(" and the next ")" (or the end) when the text has a "("; else the text.
std::string_view InsideBrackets(std::string_view text);
// Removes one level of quoting (a doubled mark inside stands for one), then a single unmatched
// leading or trailing mark; a result of exactly two marks becomes empty.
std::string Dequote(std::string_view text, char quote);

// Removes blanks and control characters (everything up to ' ') at the ends.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string_view TrimView(std::string_view text);

// ASCII case rules: non-ASCII characters compare and convert as they are.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool StartsText(std::string_view prefix, std::string_view text);
bool EndsText(std::string_view suffix, std::string_view text);
bool ContainsText(std::string_view text, std::string_view part);
// Position of part in text ignoring ASCII case, npos when absent.
size_t FindText(std::string_view text, std::string_view part, size_t from = 0);

// Every occurrence of from replaced by to (case-sensitive; an empty from changes nothing).
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// As ReplaceAll, ignoring ASCII case.
std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to);

// Integers as the classic conversions read them: optional sign, decimal digits or "$"/"0x" hex,
// leading blanks allowed; anything else (or out of range) is not a number.
std::optional<int32_t> TryStrToInt(std::string_view text);
std::optional<int64_t> TryStrToInt64(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t def);
int64_t StrToInt64Def(std::string_view text, int64_t def);

// "-1"/"0": the boolean texts inside name=value texts.
std::string BoolToStr(bool value);
// "1"/"0": the boolean texts that the option models write.
std::string BoolToIntStr(bool value);
// "0" is false, any other integer true; "true"/"false"/"yes"/"no" by name; else def.
bool StrToBoolDef(std::string_view text, bool def);

// text as one word for sh: in single quotes, each single quote written as '\''.
std::string ShellQuote(std::string_view text);

// The decimal separator of the user's regional settings (LC_NUMERIC of the environment), read
// without touching the process-wide locale, so number parsing elsewhere stays in the "C" locale.
std::string GetRegionalDecimalSeparator();

} // namespace zandolin
