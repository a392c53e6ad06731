// Writing generated files into the game folder.
#pragma once

#include "Picture.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace artgen
{

// A file that could not be written; the message names the path.
class OutputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes the bytes to a temporary file beside the target and renames it into place, creating
// the folders on the way.
void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void writeText(const std::filesystem::path& path, const std::string& text);

// A BMP file written by the game's own DIB writer: 8 bits with a 256-entry palette, or 24 bits.
void writeBmp(const std::filesystem::path& path, const StoredImage& image);

} // namespace artgen
