#include "Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace artgen
{

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    if (path.has_parent_path())
    {
        fs::create_directories(path.parent_path(), ec);
        if (ec)
            throw OutputError("cannot create the folder " + path.parent_path().string() + ": " + ec.message());
    }
    const fs::path temp = path.string() + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        throw OutputError("cannot write " + temp.string() + ": " + std::strerror(errno));
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const int writeErrno = errno;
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

namespace
{

void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

} // namespace

void writeBmp(const fs::path& path, const StoredImage& image)
{
    const uint32_t bpp = uint32_t(image.bitsPerPixel);
    const uint32_t colours = bpp == 8 ? uint32_t(image.palette.size()) : 0;
    const uint32_t rowSize = ((uint32_t(image.width) * bpp + 31) / 32) * 4;
    const uint32_t imageSize = rowSize * uint32_t(image.height);
    const uint32_t offset = 14 + 40 + 4 * colours;

    std::vector<uint8_t> b;
    b.reserve(offset + imageSize);
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + imageSize);
    put16(b, 0);
    put16(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, uint32_t(image.width));
    put32(b, uint32_t(image.height));
    put16(b, 1);
    put16(b, bpp);
    put32(b, 0);
    put32(b, imageSize);
    put32(b, 0);
    put32(b, 0);
    put32(b, colours);
    put32(b, 0);
    for (uint32_t i = 0; i < colours; ++i)
    {
        const QRgb c = image.palette[i];
        b.push_back(uint8_t(qBlue(c)));
        b.push_back(uint8_t(qGreen(c)));
        b.push_back(uint8_t(qRed(c)));
        b.push_back(0);
    }
    for (int y = image.height - 1; y >= 0; --y)
    {
        const size_t start = b.size();
        const size_t row = size_t(y) * size_t(image.width);
        if (bpp == 8)
        {
            b.insert(b.end(), image.pixels.begin() + long(row), image.pixels.begin() + long(row + image.width));
        }
        else
        {
            for (int x = 0; x < image.width; ++x)
            {
                const size_t i = 3 * (row + size_t(x));
                b.push_back(image.pixels[i + 2]);
                b.push_back(image.pixels[i + 1]);
                b.push_back(image.pixels[i]);
            }
        }
        b.resize(start + rowSize, 0);
    }
    writeFile(path, b);
}

} // namespace artgen
