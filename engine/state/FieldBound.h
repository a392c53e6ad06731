#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The range a number read from a file must lie in: a reader refuses a value
// outside it, so that the rules, which add and multiply these values in int,
// never meet one they cannot compute with. Each reader keeps its bounds in
// one table of these.
struct FieldBound
{
    const char* field;
    int low;
    int high;

    constexpr bool Holds(int value) const { return value >= low && value <= high; }
};

// "<field> <value> is not <low> to <high>".
std::string OutOfBoundText(const std::string& field, int value, int low, int high);

// True when the bound holds the value; otherwise false, with the text above
// (the field's name after the prefix, when one is given) put in error when
// error is given and still empty.
bool CheckFieldBound(const FieldBound& bound, int value, std::string* error, const char* prefix = nullptr);

// The bound of one number of a data record, by the number's place in the
// record (from 0).
struct NumberBound
{
    int position;
    FieldBound bound;
};

// One int member of a data record with the bound of its number.
template <class Record>
struct RecordNumber
{
    NumberBound bound;
    int Record::*field;
};

// The bounds of a record's table, in its order.
template <class Record, std::size_t N>
std::vector<NumberBound> BoundsOf(const RecordNumber<Record> (&numbers)[N])
{
    std::vector<NumberBound> all;
    for (const RecordNumber<Record>& n : numbers)
        all.push_back(n.bound);
    return all;
}

// True when every number of the table lies in its bound; otherwise false
// with the first one outside in error (see CheckFieldBound).
template <class Record, std::size_t N>
bool CheckRecordNumbers(const Record& record, const RecordNumber<Record> (&numbers)[N], std::string* error)
{
    for (const RecordNumber<Record>& n : numbers)
        if (!CheckFieldBound(n.bound.bound, record.*n.field, error))
            return false;
    return true;
}
