/*
 * Reads and writes battle files made of marker lines with text between them. Read walks the lines
 * in file order, from the header through the optional side keys, the head and the battle to the
 * log, and stops at the first thing that does not fit. Write puts out the same parts in the same
 * order. One cipher object serves a whole pass, so both methods must run the same lines through it
 * in the same order.
 */
#include "PbemFile.h"

#include "PbemCipher.h"

#include <istream>
#include <ostream>
#include <sstream>

namespace
{
// One line without its line feed and without one CR before it; false at the
// end of the stream with nothing read.
bool NextLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool Fail(std::string* error, const char* reason)
{
    if (error)
        *error = reason;
    return false;
}

// Deciphers the line in place (nothing without a key).
void Decipher(PbemCipher& cipher, std::string& line)
{
    if (!line.empty())
        cipher.Decode(line.data());
}

// Writes each line of the text through the cipher, a line feed after each.
void WriteLines(std::ostream& out, PbemCipher& cipher, const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        // A last line without a line feed still counts and gets one when written. Text that ends
        // in a line feed adds no empty line, because start has then reached the size.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        out << cipher.Encode(line.c_str()) << '\n';
        start = end + 1;
    }
}
} // namespace

bool PbemFile::IsValidFileKey(const std::string& key)
{
    if (key.size() != static_cast<std::size_t>(kFileKeyLength))
        return false;
    for (const char c : key)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            return false;
    return true;
}

bool PbemFile::Read(std::istream& in, const char* fileKey, bool decipherHead, std::string* error)
{
    PbemCipher cipher;
    // The object can be used again: the fields filled by appending, and the keys of an earlier
    // enciphered file, are emptied first. replayFlag and side keep their old values until a good
    // head line is read.
    enciphered = false;
    sideKeys = {};
    battle.clear();
    log.clear();
    seed = 0;

    std::string line;
    for (;;)
    {
        if (!NextLine(in, line))
            return Fail(error, "no header line");
        if (line == kHeader)
            break;
        if (line == kEncipheredHeader)
        {
            enciphered = true;
            break;
        }
    }
    if (enciphered)
    {
        if (!cipher.SetKey(fileKey))
            return Fail(error, "the e-mail file key is not printable");
        for (String& key : sideKeys)
        {
            if (!NextLine(in, line))
                return Fail(error, "the side keys are missing");
            Decipher(cipher, line);
            if (line.size() > static_cast<std::size_t>(kMaxSideKey))
                return Fail(error, "a side key is too long");
            key = line.c_str();
        }
    }

    if (!NextLine(in, line))
        return Fail(error, "no head line");
    if (enciphered && decipherHead)
        Decipher(cipher, line);
    {
        std::istringstream head(line);
        int flag = -1;
        int next = -1;
        std::string rest;
        // Reading a third word must fail, so "1 0" passes and "1 0 5" does not. The values go into
        // locals first, which keeps a bad head from changing the fields.
        if (!(head >> flag >> next) || (head >> rest) || (flag != 0 && flag != 1) || (next != 0 && next != 1))
            return Fail(error, "the head line is not a replay flag and a side");
        replayFlag = flag;
        side = next;
    }

    std::uint32_t sum = 0;
    for (;;)
    {
        if (!NextLine(in, line))
            return Fail(error, "no middle line");
        if (line == kMiddle)
            break;
        // The sum is taken before Decipher changes the line, so that it depends on the bytes in
        // the file and not on the key. A byte of 0xE9 counts as -23. Line ends are not counted, as
        // NextLine has removed them.
        for (const char c : line)
            sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
        Decipher(cipher, line);
        battle += line;
        battle += '\n';
    }
    seed = sum;

    for (;;)
    {
        if (!NextLine(in, line))
            return Fail(error, "no trailer line");
        if (line == kTrailer)
            break;
        Decipher(cipher, line);
        log += line;
        log += '\n';
    }
    return true;
}

bool PbemFile::Write(std::ostream& out, const char* fileKey) const
{
    PbemCipher cipher;
    if (enciphered)
    {
        if (!cipher.SetKey(fileKey))
            return false;
        out << kEncipheredHeader << '\n';
        for (const String& key : sideKeys)
            out << cipher.Encode(key.c_str()) << '\n';
    }
    else
        out << kHeader << '\n';
    const std::string head = std::to_string(replayFlag) + " " + std::to_string(side);
    // The head follows the side keys through the cipher here, as it does in Read; moving a call to
    // Encode would shift the key position for every later line.
    out << cipher.Encode(head.c_str()) << '\n';
    WriteLines(out, cipher, battle);
    out << kMiddle << '\n';
    WriteLines(out, cipher, log);
    out << kTrailer << '\n';
    return out.good();
}
