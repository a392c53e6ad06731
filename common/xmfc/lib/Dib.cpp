/*
 * Loads, creates and saves BMP pictures held as one packed block: a 40-byte header, the colour
 * table and then the pixel rows. Loading resolves the name, then Read checks the stream in stages
 * and hands the block to the object only after the last check; a refusal leaves its reason in
 * m_error. An empty block means no picture. Saving rebuilds the file header from the block's own
 * fields and goes through a temporary file, so those fields have to agree with the block's
 * contents.
 */
#include "Dib.h"

#include "gdi/DibConvert.h"

#include "GameFiles.h"
#include "Logging.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>
#include <system_error>

namespace
{
// Bytes are stored low first whatever the machine's own order, as BMP requires: 24 becomes 18 00
// in hexadecimal.
void put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get32(const std::uint8_t* p)
{
    // The casts come before the shifts because a byte of 128 or more shifted left by 24 would not
    // fit a signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Reads exactly n bytes, growing the buffer only as data arrives, so that a
// short file claiming a large picture never makes a large allocation.
bool readExactly(std::istream& in, std::vector<std::uint8_t>& into, std::size_t n)
{
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t done = 0;
    while (done < n)
    {
        // 2500000 bytes are read as 1048576, 1048576 and 402848.
        const std::size_t part = std::min(kChunk, n - done);
        const std::size_t at = into.size();
        // New bytes go behind what the buffer already holds, which lets Read build header, table
        // and pixels into one block with three calls.
        into.resize(at + part);
        in.read(reinterpret_cast<char*>(into.data() + at), static_cast<std::streamsize>(part));
        if (static_cast<std::size_t>(in.gcount()) != part)
            return false;
        done += part;
    }
    return true;
}

// The bytes left in a stream from its position, or -1 when it cannot tell.
std::int64_t bytesLeft(std::istream& in)
{
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1))
    {
        // A stream that cannot tell its position may still be readable, so failbit is taken off
        // and the other bits are kept.
        in.clear(in.rdstate() & ~std::ios::failbit);
        return -1;
    }
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    // The state is cleared before going back, because seekg does nothing on a stream marked as
    // failed.
    in.clear();
    in.seekg(here);
    if (end == std::istream::pos_type(-1) || !in)
    {
        in.clear();
        in.seekg(here);
        return -1;
    }
    return static_cast<std::int64_t>(end - here);
}

// The path a name stands for: a game-folder name through GameFiles, an
// absolute path as it is (a regular file when reading).
std::optional<std::filesystem::path> pathForRead(const char* name, std::string* error)
{
    if (!name || !*name)
    {
        *error = "no file name";
        return std::nullopt;
    }
    const std::filesystem::path p(name);
    if (p.is_absolute())
    {
        std::error_code ec;
        // The error_code form reports a missing or unreachable path as false instead of throwing.
        // Directories are refused here as well.
        if (!std::filesystem::is_regular_file(p, ec))
        {
            *error = std::string(name) + " is not a regular file";
            return std::nullopt;
        }
        return p;
    }
    return GameFiles::Game().Resolve(name, error);
}

std::optional<std::filesystem::path> pathForWrite(const char* name, std::string* error)
{
    if (!name || !*name)
    {
        *error = "no file name";
        return std::nullopt;
    }
    const std::filesystem::path p(name);
    // The target of a write need not exist yet, so there is no test for a regular file.
    if (p.is_absolute())
        return p;
    return GameFiles::Game().ResolveForWrite(name, error);
}
} // namespace

int DibColorCount(int bitsPerPixel) { return platform::dibDepthColorCount(bitsPerPixel); }

Dib::Dib() = default;
Dib::~Dib() = default;
Dib::Dib(const Dib& other) = default;
Dib& Dib::operator=(const Dib& other) = default;
Dib::Dib(Dib&& other) noexcept = default;
Dib& Dib::operator=(Dib&& other) noexcept = default;

Dib::Dib(const char* fileName)
{
    // Without a path the object stays empty with the reason in m_error, and the log line below is
    // not reached.
    const auto path = pathForRead(fileName, &m_error);
    if (!path)
        return;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        m_error = std::string(fileName) + " cannot be opened";
    else if (Read(in))
        return;
    // A picture that is there but cannot be read is drawn as a missing one;
    // the log says which file and why.
    LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "Dib::Dib",
               "picture %s is refused: %s", fileName, m_error.c_str());
}

Dib::Dib(int width, int height, int colorCount)
{
    // The depth is the smallest that holds the colours: 2 give 1 bit, 3 give 4 bits and 200 give
    // 8. A count of zero or less, or above 256, gives 24 bits.
    int bits = 24;
    if (colorCount <= 0)
        bits = 24;
    else if (colorCount <= 2)
        bits = 1;
    else if (colorCount <= 16)
        bits = 4;
    else if (colorCount <= 256)
        bits = 8;
    const int colors = std::max(colorCount, 0);
    if (width < 1 || width > platform::kDibMaxSide || height < 1 || height > platform::kDibMaxSide || colors > 65536)
    {
        m_error = "a blank picture needs a width and height of 1 to 32767";
        return;
    }
    // The product needs 64 bits: at the largest sides a 24-bit row has at least 98301 bytes, and
    // 32767 such rows exceed 3 billion bytes.
    const std::uint64_t imageSize = platform::dibRowSize(width, bits) * static_cast<std::uint64_t>(height);
    if (imageSize > platform::kDibMaxImageSize)
    {
        m_error = "a blank picture of more than 256 MiB";
        return;
    }
    // Header, a zero colour table and zero pixel rows: a blank picture that
    // is written before its rows are filled holds black, not stale memory.
    m_block.assign(static_cast<std::size_t>(kHeaderSize + 4 * colors) + static_cast<std::size_t>(imageSize), 0);
    std::uint8_t* h = m_block.data();
    put32(h, kHeaderSize);
    put32(h + 4, static_cast<std::uint32_t>(width));
    // A positive height means that the rows are stored from the bottom up.
    put32(h + 8, static_cast<std::uint32_t>(height));
    put16(h + 12, 1);
    put16(h + 14, static_cast<std::uint32_t>(bits));
    put32(h + 16, 0);
    put32(h + 20, static_cast<std::uint32_t>(imageSize));
    put32(h + 32, static_cast<std::uint32_t>(colors));
    // Each colour takes four bytes, so 16 colours put the pixels at 40 + 64 = 104.
    m_pixelOffset = static_cast<std::size_t>(kHeaderSize + 4 * colors);
    m_colorCount = colors;
    m_width = width;
    m_height = height;
}

void Dib::Clear()
{
    // All sizes go back to zero together with the block, so none describes a picture that is gone.
    // m_error is kept.
    m_block.clear();
    m_pixelOffset = 0;
    m_colorCount = 0;
    m_width = 0;
    m_height = 0;
}

int Dib::BitCount() const { return m_block.empty() ? 0 : get16(m_block.data() + 14); }

// The stream must stand at the start of the file header. Everything is gathered in a local block,
// so a refusal at any stage leaves the picture held before as it was and changes only m_error.
bool Dib::Read(std::istream& in)
{
    auto refuse = [this](const char* reason) {
        m_error = reason;
        return false;
    };
    std::uint8_t fileHeader[kFileHeaderSize];
    in.read(reinterpret_cast<char*>(fileHeader), kFileHeaderSize);
    if (in.gcount() != kFileHeaderSize)
        return refuse("the file is shorter than a BMP file header");
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return refuse("the file is not a BMP picture");
    const std::uint32_t pixelOffset = get32(fileHeader + 10);
    // The file counts the pixel offset from its own start, while gap counts from the picture
    // header: 1078 gives 1064, which is 40 + 256 * 4. Zero, or an offset below 14, leaves no
    // positive gap, and the pixels are then taken directly behind the table.
    const std::int64_t gap = pixelOffset == 0 ? 0 : static_cast<std::int64_t>(pixelOffset) - kFileHeaderSize;

    std::vector<std::uint8_t> block;
    if (!readExactly(in, block, kHeaderSize))
        return refuse("the picture's header is incomplete");
    // The header's own checks (size 40, planes, depth, compression, sides,
    // 256 MiB) and the colour count. Only the 40 header bytes are looked at
    // here, so the block is declared as long as it may become; the whole
    // block is checked again once it is read.
    std::string reason;
    platform::PackedDibLayout layout;
    if (!platform::inspectPackedDib(block.data(), std::numeric_limits<std::size_t>::max(), &layout, &reason))
        return refuse(reason.c_str());
    if (!platform::pictureWithinBounds(layout.width, layout.height, &reason))
        return refuse(reason.c_str());
    const std::size_t tableSize = 4 * static_cast<std::size_t>(layout.colorCount);
    // A file that holds less than its header promises is refused before
    // the colour table and the pixels are read (when the stream can tell
    // its length).
    const std::int64_t promised = std::max<std::int64_t>(gap, kHeaderSize + static_cast<std::int64_t>(tableSize)) -
                                  kHeaderSize + static_cast<std::int64_t>(layout.imageSize);
    // With gap 1064, 256 colours and 5000 bytes of pixels, promised is 1064 - 40 + 5000 = 6024.
    // When the length is unknown this check is passed over and the reads below find a short file.
    if (const std::int64_t left = bytesLeft(in); left >= 0 && left < promised)
    {
        const std::string text = "the file holds " + std::to_string(left) + " bytes after its header where its header promises " +
                                 std::to_string(promised) + " (" + std::to_string(layout.width) + " x " +
                                 std::to_string(layout.height) + " pixels)";
        return refuse(text.c_str());
    }
    if (!readExactly(in, block, tableSize))
        return refuse("the picture's colour table is cut short");
    const std::int64_t beforePixels = kHeaderSize + static_cast<std::int64_t>(tableSize);
    // Bytes between table and pixels are skipped and not stored, which keeps the block packed: a
    // gap of 1100 against 1064 drops 36 bytes.
    if (gap > beforePixels)
    {
        in.ignore(gap - beforePixels);
        // ignore does not set failbit at the end of the file, so the count is what shows a
        // shortfall.
        if (in.gcount() != gap - beforePixels)
            return refuse("the picture's pixels are missing");
    }
    if (!readExactly(in, block, layout.imageSize))
        return refuse("the picture's pixels are cut short");
    // Writing uses the header's fields: they now hold what was read.
    put32(block.data() + 20, static_cast<std::uint32_t>(layout.imageSize));
    put32(block.data() + 32, static_cast<std::uint32_t>(layout.colorCount));
    // The first inspection was given no real length. This one checks the finished block against
    // its true size and supplies the pixel offset within it.
    if (!platform::inspectPackedDib(block.data(), block.size(), &layout, &reason))
        return refuse(reason.c_str());
    // Nothing can be refused from here on, so the block and the fields that describe it change
    // together.
    m_block = std::move(block);
    m_pixelOffset = layout.pixelOffset;
    m_colorCount = layout.colorCount;
    m_width = layout.width;
    m_height = layout.height;
    m_paletteIndices = 0;
    m_error.clear();
    return true;
}

bool Dib::WriteBmp(std::ostream& out) const
{
    if (m_block.empty())
        return false;
    const std::uint32_t headerSize = get32(m_block.data());
    const std::uint32_t imageSize = get32(m_block.data() + 20);
    // For 256 colours this is 14 + 40 + 1024 = 1078, counted from the start of the file.
    const std::uint32_t offset = kFileHeaderSize + headerSize + 4 * static_cast<std::uint32_t>(m_colorCount);
    const std::size_t blockSize = static_cast<std::size_t>(headerSize) + 4 * static_cast<std::size_t>(m_colorCount) + imageSize;
    // This keeps the write from running past the block if the header's sizes and the block
    // disagree.
    if (blockSize > m_block.size())
        return false;
    // The bytes not named are zero, which also fills the two reserved fields.
    std::uint8_t fileHeader[kFileHeaderSize] = {'B', 'M'};
    put32(fileHeader + 2, offset + imageSize);
    put32(fileHeader + 10, offset);
    out.write(reinterpret_cast<const char*>(fileHeader), kFileHeaderSize);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(m_block.data()), static_cast<std::streamsize>(blockSize));
    return static_cast<bool>(out);
}

bool Dib::WriteFile(const char* fileName) const
{
    std::string error;
    const auto path = pathForWrite(fileName, &error);
    // An empty picture is turned away before a file is created.
    if (!path || m_block.empty())
        return false;
    // The temporary file lies beside the target, so the rename stays within one folder, and an
    // existing target is untouched until the new contents are complete.
    std::filesystem::path temp = *path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        if (!WriteBmp(out))
        {
            out.close();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
        // Closing flushes the last buffered bytes, so a full disk may show only now; the state is
        // therefore tested once more before the rename.
        out.close();
        if (!out)
        {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, *path, ec);
    if (ec)
    {
        // The old target remains in place, and only the temporary file is removed.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}
