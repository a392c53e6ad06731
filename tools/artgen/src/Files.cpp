/*
 * Puts generated data on disk and turns each failure into an OutputError naming the path. Text
 * goes through the byte writer, which fills a ".part" file and then renames it over the target.
 * Pictures are instead packed into a Dib in memory, palette first and then pixel rows, and the Dib
 * writes itself to the final path.
 */
#include "Files.h"

#include "Dib.h"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace artgen
{

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // The error_code overloads keep filesystem exceptions from escaping, so callers only need to
    // handle OutputError here.
    std::error_code ec;
    if (path.has_parent_path())
    {
        fs::create_directories(path.parent_path(), ec);
        if (ec)
            throw OutputError("cannot create the folder " + path.parent_path().string() + ": " + ec.message());
    }
    // The temporary file sits beside the target, so the rename stays within one folder.
    const fs::path temp = path.string() + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        throw OutputError("cannot write " + temp.string() + ": " + std::strerror(errno));
    // An empty vector may have a null data pointer, so fwrite is skipped and an empty file
    // results.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const int writeErrno = errno;
    // Buffered bytes may reach the disk only at fclose, so its result counts as much as that of
    // fwrite.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
    {
        fs::remove(temp, ec);
        throw OutputError("cannot write " + path.string() + ": " + std::strerror(written ? errno : writeErrno));
    }
    fs::rename(temp, path, ec);
    if (ec)
    {
        fs::remove(temp, ec);
        throw OutputError("cannot write " + path.string() + ": " + ec.message());
    }
}

void writeText(const fs::path& path, const std::string& text)
{
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void writeBmp(const fs::path& path, const StoredImage& image)
{
    // 8-bit pictures always get the full 256-entry table, so that the game's reader sees 8 bits
    // even for a sheet of few colours.
    const bool indexed = image.bitsPerPixel == 8;
    Dib dib(image.width, image.height, indexed ? 256 : 0);
    if (dib.IsEmpty())
        throw OutputError("cannot make a " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                          " picture for " + path.string() + ": " + dib.Error());
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes.
    const size_t rowSize = ((size_t(image.width) * size_t(indexed ? 8 : 24) + 31) / 32) * 4;
    if (indexed)
    {
        // The colour table follows the header, 4 bytes an entry in the order blue, green, red,
        // zero.
        uint8_t* table = dib.PackedDib() + Dib::kHeaderSize;
        for (size_t i = 0; i < image.palette.size() && i < 256; ++i)
        {
            table[4 * i] = uint8_t(qBlue(image.palette[i]));
            table[4 * i + 1] = uint8_t(qGreen(image.palette[i]));
            table[4 * i + 2] = uint8_t(qRed(image.palette[i]));
            table[4 * i + 3] = 0;
        }
    }
    uint8_t* pixels = dib.Pixels();
    for (int y = 0; y < image.height; ++y)
    {
        // Rows are stored bottom-up.
        uint8_t* row = pixels + size_t(image.height - 1 - y) * rowSize;
        const size_t first = size_t(y) * size_t(image.width);
        if (indexed)
        {
            std::copy(image.pixels.begin() + long(first), image.pixels.begin() + long(first + size_t(image.width)), row);
        }
        else
        {
            for (int x = 0; x < image.width; ++x)
            {
                const size_t i = 3 * (first + size_t(x));
                // The source holds red, green, blue; a BMP stores blue first, so the outer two
                // swap.
                row[3 * x] = image.pixels[i + 2];
                row[3 * x + 1] = image.pixels[i + 1];
                row[3 * x + 2] = image.pixels[i];
            }
        }
    }
    std::error_code ec;
    if (path.has_parent_path())
    {
        fs::create_directories(path.parent_path(), ec);
        if (ec)
            throw OutputError("cannot create the folder " + path.parent_path().string() + ": " + ec.message());
    }
    // Cleared so that an error left by an earlier call is not reported as the reason.
    errno = 0;
    if (!dib.WriteFile(fs::absolute(path).c_str()))
        throw OutputError("cannot write " + path.string() + (errno ? std::string(": ") + std::strerror(errno) : std::string()));
}

} // namespace artgen
