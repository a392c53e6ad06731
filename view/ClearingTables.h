#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Which clearing cell a wood, village or orchard hex may show in the 3D
// modes when roads, rail, streams or gullies cross it: per terrain, one row
// of candidate cells for each 3D connection index (0-62), every candidate
// leaving room for each side of that index's mask, and the open sides of
// every cell. The program carries the art generator's table file, so that
// the view and the art agree on every cell.
class ClearingTables
{
public:
    enum Table
    {
        Trees,   // Trees and Swamp: cells 0-17 of the 3D trees sheet, from row 2
        Village, // cells 0-11 of the 3D terrain sheet, from row 5
        Orchard, // cells 0-5 of the 3D trees sheet, row 5
        TableCount
    };
    static constexpr int kRowCount = 63;

    // The cells of a table and the most candidates one row may hold.
    static int CellCount(int table);
    static int MaxCandidates(int table);
    static const char* TableName(int table);

    // The tables built into the program.
    static const ClearingTables& Builtin();

    ClearingTables() = default;

    // Reads the text form: "#" comments and blank lines; "open <table> s0 s1
    // ..." with the open sides of every cell; "row <table> <index> c1 c2 ...
    // -1" with the candidates of one row. Every row of every table must be
    // given once and hold at least one cell of its table. On malformed text
    // the tables are left as they were and the reason is put in error.
    bool Parse(std::string_view text, std::string* error = nullptr);

    // The candidates of a row; empty for a table or row out of range.
    const std::vector<int>& Candidates(int table, int row) const;
    // The open sides of a cell (a direction mask); -1 out of range.
    int OpenSides(int table, int cell) const;

private:
    std::array<std::array<std::vector<int>, kRowCount>, TableCount> m_rows{};
    std::array<std::vector<int>, TableCount> m_open{};
};
