// The BMP reader on arbitrary bytes: no read beyond a buffer, a failed read
// leaves the picture empty, an accepted picture converts to a bitmap of its
// size, and writing it gives a file that reads back to the same bytes.
#include "Dib.h"

#include "gdi/DibConvert.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Dib dib;
    if (!dib.Read(in))
    {
        if (!dib.IsEmpty() || dib.Error().empty())
            std::abort();
        return 0;
    }
    // An accepted picture is within the game's bound and was all there.
    if (!platform::pictureWithinBounds(dib.Width(), dib.Height(), nullptr) || dib.PackedSize() > size)
        std::abort();
    const platform::Bitmap picture = platform::bitmapFromDib(dib.PackedDib(), dib.PackedSize());
    if (picture.isNull() || picture.width() != dib.Width() || picture.height() != dib.Height())
        std::abort();
    // Touch every pixel of the conversion.
    std::uint32_t sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            sum += picture.pixel(x, y);
    (void)sum;

    std::ostringstream out;
    if (!dib.WriteBmp(out))
        std::abort();
    std::istringstream again(out.str());
    Dib back;
    if (!back.Read(again))
        std::abort();
    std::ostringstream out2;
    if (!back.WriteBmp(out2) || out2.str() != out.str())
        std::abort();
    return 0;
}
