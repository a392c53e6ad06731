// The generator's run: options, the sink that writes every file, and the catalogue of what it makes.
#pragma once

#include "Art.h"
#include "GameData.h"
#include "Nationalities.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace artgen
{

struct Options
{
    std::filesystem::path out;          // the game folder
    std::filesystem::path contactSheet; // empty: none
    std::filesystem::path preview;      // empty: no review pictures
    std::filesystem::path data;         // folder with our data files (empty: built-in defaults)
    std::vector<int> nations;           // nationalities whose folders are generated
    std::vector<std::string> only;      // catalogue names to generate (empty: all)
    std::string chargeWord = "Berserk";
    bool quiet = false;
};

// Receives every generated file, writes it and keeps a small picture of it for the contact sheet.
class Sink
{
public:
    explicit Sink(const Options& options) : m_options(options) {}

    // Finishes the picture (transparency, 50 % copy, palette) and writes it.
    void add(const Artwork& art);
    void addText(const std::string& name, const std::string& text);
    void addBytes(const std::string& name, const std::vector<uint8_t>& bytes);

    // Writes the contact sheet when one was asked for.
    void writeContactSheet() const;

    int fileCount() const { return m_files; }
    uint64_t byteCount() const { return m_bytes; }

private:
    struct Thumb
    {
        std::string label;
        QImage image;
    };
    const Options& m_options;
    std::vector<Thumb> m_thumbs;
    int m_files = 0;
    uint64_t m_bytes = 0;
};

struct Context
{
    const Options& options;
    const GameData& data;
    Sink& sink;
};

// One named entry of the catalogue: a sheet, a group of small files, or the sounds.
struct Entry
{
    std::string name;
    std::function<void(Context&)> make;
};

const std::vector<Entry>& catalogue();

} // namespace artgen
