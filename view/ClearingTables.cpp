/*
 * Parses line-based text into candidate rows and open-side masks per table, and answers lookups by
 * index. Builtin parses the embedded text once, on its first call, and hands out that same object
 * afterwards. Parse fills a fresh object and moves it over this one after the last check, so a
 * failed parse leaves the old tables whole. The lookups accept an index out of range and answer it
 * with 0, an empty name, an empty row or -1.
 */
#include "ClearingTables.h"

#include <charconv>
#include <sstream>

namespace
{

// The art generator's table file, compiled in at configure time.
const char kBuiltinText[] =
#include "Clearings3DText.inc"
    ;

// Indexed by Table, like the two arrays below, so all three must follow the order of that enum.
constexpr int kCellCounts[ClearingTables::TableCount] = {18, 12, 6};
// The village limit of 14 is above its 12 cells, so a row can name a cell more than once; Parse
// does not refuse repeats.
constexpr int kMaxCandidates[ClearingTables::TableCount] = {18, 14, 6};
constexpr const char* kNames[ClearingTables::TableCount] = {"Trees", "Village", "Orchard"};

// The match is exact and minds case: "Trees" gives 0, "trees" gives -1.
int TableByName(std::string_view name)
{
    for (int t = 0; t < ClearingTables::TableCount; ++t)
        if (name == kNames[t])
            return t;
    return -1;
}

bool ToInt(std::string_view word, int& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    // The whole word must be the number. from_chars stops at the first foreign character, so "12x"
    // leaves ptr short of end and is refused, as are an empty word and a number too large for an
    // int.
    return result.ec == std::errc() && result.ptr == end;
}

// The words are views into the line, not copies, so they last as long as the text behind them. A
// carriage return counts as a blank, which lets CR LF line ends through.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        // Trailing blanks leave start at the end of the line. Without this test they would add an
        // empty word, and Parse reads words[0][0] unchecked.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Candidates returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<int> kNone;

} // namespace

int ClearingTables::CellCount(int table) { return table >= 0 && table < TableCount ? kCellCounts[table] : 0; }

int ClearingTables::MaxCandidates(int table)
{
    return table >= 0 && table < TableCount ? kMaxCandidates[table] : 0;
}

const char* ClearingTables::TableName(int table) { return table >= 0 && table < TableCount ? kNames[table] : ""; }

const ClearingTables& ClearingTables::Builtin()
{
    static const ClearingTables tables = [] {
        ClearingTables t;
        // The text is checked by the tests; were it ever malformed, every
        // row stays empty and no clearing piece is drawn.
        t.Parse(kBuiltinText);
        return t;
    }();
    return tables;
}

bool ClearingTables::Parse(std::string_view text, std::string* error)
{
    ClearingTables fresh;
    std::array<std::array<bool, kRowCount>, TableCount> seen{};
    std::array<bool, TableCount> openSeen{};
    auto fail = [&](int lineNumber, const std::string& reason) {
        if (error)
        {
            std::ostringstream s;
            s << "clearing tables, line " << lineNumber << ": " << reason;
            *error = s.str();
        }
        return false;
    };

    int lineNumber = 0;
    std::size_t pos = 0;
    // The last line may lack a newline: find then gives npos, min turns that into the text size,
    // and pos goes one past it, which ends the loop.
    while (pos <= text.size())
    {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        const std::vector<std::string_view> words = Words(line);
        // A # opens a comment just at the head of a line; after data it is an extra word and the
        // line is refused.
        if (words.empty() || words[0][0] == '#')
            continue;
        if (words.size() < 2)
            return fail(lineNumber, "a line names no table");
        const int table = TableByName(words[1]);
        if (table < 0)
            return fail(lineNumber, "unknown table \"" + std::string(words[1]) + "\"");
        if (words[0] == "open")
        {
            if (openSeen[static_cast<std::size_t>(table)])
                return fail(lineNumber, "the open sides of " + std::string(kNames[table]) + " are given twice");
            // For Trees that is 20 words: "open", the name and 18 masks.
            if (static_cast<int>(words.size()) != 2 + kCellCounts[table])
                return fail(lineNumber, "the open sides need one mask per cell");
            std::vector<int>& open = fresh.m_open[static_cast<std::size_t>(table)];
            for (std::size_t i = 2; i < words.size(); ++i)
            {
                int mask = 0;
                if (!ToInt(words[i], mask) || mask < 0 || mask > 63)
                    return fail(lineNumber, "an open-sides mask is not 0..63");
                open.push_back(mask);
            }
            openSeen[static_cast<std::size_t>(table)] = true;
        }
        else if (words[0] == "row")
        {
            int row = -1;
            if (words.size() < 3 || !ToInt(words[2], row) || row < 0 || row >= kRowCount)
                return fail(lineNumber, "a row index is not 0..62");
            if (seen[static_cast<std::size_t>(table)][static_cast<std::size_t>(row)])
                return fail(lineNumber, "row " + std::to_string(row) + " is given twice");
            std::vector<int> cells;
            bool closed = false;
            for (std::size_t i = 3; i < words.size(); ++i)
            {
                int cell = 0;
                if (!ToInt(words[i], cell))
                    return fail(lineNumber, "a candidate is not a number");
                if (cell == -1)
                {
                    // The -1 must be the last word. In "row Orchard 4 0 2 -1" it is at i = 5 of 6
                    // words, so i + 1 equals the size.
                    closed = i + 1 == words.size();
                    if (!closed)
                        return fail(lineNumber, "a row goes on after its -1");
                    break;
                }
                if (cell < 0 || cell >= kCellCounts[table])
                    return fail(lineNumber, "cell " + std::to_string(cell) + " is not a cell of the table");
                cells.push_back(cell);
            }
            if (!closed)
                return fail(lineNumber, "a row does not end with -1");
            if (cells.empty())
                return fail(lineNumber, "a row holds no cell");
            if (static_cast<int>(cells.size()) > kMaxCandidates[table])
                return fail(lineNumber, "a row holds more cells than the table allows");
            fresh.m_rows[static_cast<std::size_t>(table)][static_cast<std::size_t>(row)] = std::move(cells);
            seen[static_cast<std::size_t>(table)][static_cast<std::size_t>(row)] = true;
        }
        else
            return fail(lineNumber, "unknown line \"" + std::string(words[0]) + "\"");
    }
    // Gaps show up after the last line, so the line number in these two messages is the end of the
    // text.
    for (int t = 0; t < TableCount; ++t)
    {
        if (!openSeen[static_cast<std::size_t>(t)])
            return fail(lineNumber, "the open sides of " + std::string(kNames[t]) + " are missing");
        for (int r = 0; r < kRowCount; ++r)
            if (!seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(r)])
                return fail(lineNumber, "row " + std::to_string(r) + " of " + kNames[t] + " is missing");
    }
    *this = std::move(fresh);
    return true;
}

const std::vector<int>& ClearingTables::Candidates(int table, int row) const
{
    if (table < 0 || table >= TableCount || row < 0 || row >= kRowCount)
        return kNone;
    return m_rows[static_cast<std::size_t>(table)][static_cast<std::size_t>(row)];
}

int ClearingTables::OpenSides(int table, int cell) const
{
    if (table < 0 || table >= TableCount)
        return -1;
    // The masks of an object that has parsed nothing are empty, so the cell is checked against the
    // real size and not against kCellCounts.
    const std::vector<int>& open = m_open[static_cast<std::size_t>(table)];
    if (cell < 0 || cell >= static_cast<int>(open.size()))
        return -1;
    return open[static_cast<std::size_t>(cell)];
}
