#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

// Splits an action log (a recording or the previous turn of an e-mail or
// hot-seat battle) into its records: each message is followed by "|" and a
// line feed, and a message may span lines. A "|" that is not followed by a
// line feed ends its record all the same, and what follows it up to the next
// line feed is skipped.
class ReplayRecordReader
{
public:
    // The longest record taken; a longer one is unreadable.
    static constexpr std::size_t kMaxRecord = std::size_t{1} << 20;

    enum Result
    {
        // A record was read (it may be empty: an empty record ends a replay).
        Good,
        // The end of the log: the stream ran out before the record's "|" or
        // before the line feed after it.
        End,
        // The record is too long or holds a NUL byte.
        Unreadable,
    };

    static Result Next(std::istream& in, std::string& record);

    // Whether the stream, from its position, begins as a recording does: a
    // full-state record, "s", a blank, the side (0 or 1) and a line end,
    // followed by a battle's version line (1 to 16). Only the first line or
    // two are read (at most kMaxHead characters), so that a large file that
    // is no recording costs nothing; false with the reason in words.
    static constexpr std::size_t kMaxHead = 64;
    static bool BeginsAsRecording(std::istream& in, std::string* why);
};
