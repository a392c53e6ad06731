#pragma once

#include "String.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

// The text of an e-mail or hot-seat battle file: a header line, in an
// enciphered file the two side keys, the head (the replay flag and the side
// that plays next), the battle text, a middle line, the action log of the
// turn and a trailer line. Lines before the header are skipped (mail
// programs put their own lines there) and a CR before a line feed is
// dropped.
//
// An enciphered file runs every line between the markers through one cipher
// whose key position runs on from line to line in file order: both side
// keys, the head, every battle line and every log line. The markers stay
// plain. The file key is public and the side keys travel under it: a
// courtesy lock that keeps a player from opening the other side's file by
// mistake, not a protection.
class PbemFile
{
public:
    static constexpr const char* kHeader = "----- PEM Header -----";
    static constexpr const char* kEncipheredHeader = "----- PEMX Header -----";
    static constexpr const char* kMiddle = "----- PEM Middle -----";
    static constexpr const char* kTrailer = "----- PEM Trailer -----";
    // The file key both players' programs use unless the setting says
    // otherwise, and its form: 17 characters from 32 to 126.
    static constexpr const char* kDefaultFileKey = "Amber Coast Winds";
    static constexpr int kFileKeyLength = 17;
    // What the key dialog takes of a side key.
    static constexpr int kMaxSideKey = 29;

    static bool IsValidFileKey(const std::string& key);

    bool enciphered = false;
    std::array<String, 2> sideKeys;
    // 1: the file hands the turn over; 0: a save in the middle of a turn.
    int replayFlag = 0;
    // The side that plays next from this file.
    int side = 0;
    // The battle text and the action log, one line feed after each line.
    std::string battle;
    std::string log;
    // The bytes of the battle lines as they stand in the file, each taken as
    // a signed byte, summed with wrap-around: the same file always gives the
    // same seed.
    std::uint32_t seed = 0;

    // Reads a whole file. In an enciphered file the head is deciphered only
    // when decipherHead holds (the reader's mode enciphers e-mail files); the
    // other lines always are. False, with the reason in error, when a marker
    // is missing, the head is not "flag side" with both values 0 or 1, a
    // side key is longer than the key dialog takes, or the stream fails;
    // this object may then be half-read.
    bool Read(std::istream& in, const char* fileKey, bool decipherHead, std::string* error = nullptr);
    // Writes the file, enciphered with the file key when enciphered is set;
    // false when the stream fails.
    bool Write(std::ostream& out, const char* fileKey) const;
};
