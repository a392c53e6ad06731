#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// The colour-table size of a bit depth: 2, 16 or 256 for 1, 4 or 8 bits, 0
// for 24 bits, -1 for any other depth.
int DibColorCount(int bitsPerPixel);

// A device-independent bitmap held as one packed block (info header, colour
// table, pixel rows bottom-up, as in the file), read from and written to BMP
// files. A file that is missing or refused leaves the Dib empty, and what is
// built from an empty Dib draws nothing.
//
// Read accepts the 40-byte header only, 1, 4, 8 or 24 bits, uncompressed,
// one plane, width and height 1 to 32767 (bottom-up), at most 256 MiB of
// pixels, and refuses a file cut short anywhere.
class Dib
{
public:
    Dib();
    // Reads the file (a game-folder name, or an absolute path).
    explicit Dib(const char* fileName);
    // A blank picture: 24 bits for no colours, else 1, 4 or 8 bits for up to
    // 2, 16 or 256 colours (24 beyond); colour table and pixels all zero.
    Dib(int width, int height, int colorCount);
    ~Dib();
    Dib(const Dib& other);
    Dib& operator=(const Dib& other);
    Dib(Dib&& other) noexcept;
    Dib& operator=(Dib&& other) noexcept;

    // Reads a BMP file from the stream; on failure nothing changes and the
    // reason is kept.
    bool Read(std::istream& in);
    // Writes the file header and the packed block; false as soon as the
    // stream fails (and for an empty Dib).
    bool WriteBmp(std::ostream& out) const;
    // Writes the file through a temporary file beside it, so that a failed
    // write leaves an existing file whole.
    bool WriteFile(const char* fileName) const;

    bool IsEmpty() const { return m_block.empty(); }
    const std::uint8_t* PackedDib() const { return m_block.empty() ? nullptr : m_block.data(); }
    std::uint8_t* PackedDib() { return m_block.empty() ? nullptr : m_block.data(); }
    std::size_t PackedSize() const { return m_block.size(); }
    std::uint8_t* Pixels() { return m_block.empty() ? nullptr : m_block.data() + m_pixelOffset; }
    const std::uint8_t* Pixels() const { return m_block.empty() ? nullptr : m_block.data() + m_pixelOffset; }
    const std::uint8_t* ColorTable() const { return m_block.empty() ? nullptr : m_block.data() + kHeaderSize; }
    int ColorCount() const { return m_colorCount; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitCount() const;
    std::size_t ImageSize() const { return m_block.empty() ? 0 : m_block.size() - m_pixelOffset; }
    // 0: the colour table holds colours (the only case here); 1: palette indices.
    int ColorUsage() const { return m_paletteIndices; }
    // Why the last read failed.
    const std::string& Error() const { return m_error; }

    static constexpr int kHeaderSize = 40;
    static constexpr int kFileHeaderSize = 14;

private:
    void Clear();

    std::vector<std::uint8_t> m_block;
    std::size_t m_pixelOffset = 0;
    int m_colorCount = 0;
    int m_width = 0;
    int m_height = 0;
    int m_paletteIndices = 0;
    std::string m_error;
};
