// torvale_artgen: draws every art sheet, picture list, small bitmap and sound file the game reads
// into a game folder.
#include "Files.h"
#include "Generator.h"
#include "Preview.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>

using namespace artgen;
namespace fs = std::filesystem;

namespace
{

// Printed to standard output by --help and to standard error after a usage error. The options are
// matched by hand in parse, so a new one has to be added in both places.
constexpr const char* kUsage =
    "usage: torvale_artgen --out FOLDER [options]\n"
    "  --out FOLDER           the game folder to write into\n"
    "  --contact-sheet FILE   also write a PNG showing every sheet\n"
    "  --data FOLDER          our data files (Loads.dat, Weapons.dat, Vehicles.dat, *.oob)\n"
    "  --nations LIST         nationalities by number or word, comma separated; \"demo\" (40, 41,\n"
    "                         the default) or \"all\"\n"
    "  --sheets LIST          only these catalogue entries, comma separated (see --list)\n"
    "  --charge-word WORD     the edition's charge word, used for the charge sounds (Berserk)\n"
    "  --preview FOLDER       also write review pictures of a small map built from the sheets\n"
    "  --list                 print the catalogue names and stop\n"
    "  --quiet                print only errors and the summary\n";

// Separates a wrong command line from a failed run: main answers this type with the usage text and
// exit status 2, while exceptions during drawing give only their message and status 1.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Empty items are dropped, so "a,,b," gives a and b, and an empty text gives an empty list that
// callers must check for. Spaces are kept: "40, 41" yields " 41", which parseNations refuses.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream s(text);
    std::string part;
    while (std::getline(s, part, ','))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// Collects into sets, so the result is in ascending order without duplicates: "demo,40" still
// gives 40 and 41. "all" and "demo" may be mixed with single items.
std::vector<int> parseNations(const std::string& text)
{
    std::set<int> chosen;
    const auto& words = nationalityWords();
    for (const std::string& item : split(text))
    {
        if (item == "all")
        {
            for (int i = 0; i < int(words.size()); ++i)
                chosen.insert(i);
            continue;
        }
        if (item == "demo")
        {
            chosen.insert(40);
            chosen.insert(41);
            continue;
        }
        int found = -1;
        // Only one or two digits count as a number. A longer one such as "007", or one past the
        // end of the word list, leaves found at -1, goes through the word search and ends in the
        // error below.
        if (item.find_first_not_of("0123456789") == std::string::npos && item.size() <= 2)
        {
            found = std::atoi(item.c_str());
            if (found >= int(words.size()))
                found = -1;
        }
        for (int i = 0; i < int(words.size()) && found < 0; ++i)
            if (words[size_t(i)] == item)
                found = i;
        if (found < 0)
            throw UsageError("unknown nationality \"" + item +
                             "\" (give a number 0-50, a nationality word such as Republican, \"demo\" or \"all\")");
        chosen.insert(found);
    }
    if (chosen.empty())
        throw UsageError("--nations needs at least one nationality");
    // A nationality whose infantry art belongs to another needs that one's folder too.
    std::set<int> withOwners = chosen;
    // Follows one step only: the nationality that artNationality names is added, but its own owner
    // is not looked up. The additions also count in the summary's number of nationalities.
    for (int n : chosen)
        withOwners.insert(artNationality(n));
    return std::vector<int>(withOwners.begin(), withOwners.end());
}

// Reads the arguments from left to right, so a repeated option replaces its earlier value. Checks
// that depend on the final values wait until the loop is done.
Options parse(int argc, char** argv, bool& listOnly)
{
    Options o;
    o.nations = parseNations("demo");
    listOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Advances the loop's own index through the reference capture, so the loop does not see
        // the value again as an option. The next argument is taken whatever it looks like: "--out
        // --quiet" names a folder "--quiet".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw UsageError(a + " needs a value");
            return argv[++i];
        };
        if (a == "--out")
            o.out = value();
        else if (a == "--contact-sheet")
            o.contactSheet = value();
        else if (a == "--data")
            o.data = value();
        else if (a == "--nations")
            o.nations = parseNations(value());
        else if (a == "--sheets")
        {
            o.only = split(value());
            if (o.only.empty())
                throw UsageError("--sheets needs at least one catalogue entry (torvale_artgen --list names them all)");
        }
        else if (a == "--charge-word")
            o.chargeWord = value();
        else if (a == "--preview")
            o.preview = value();
        else if (a == "--list")
            listOnly = true;
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--help" || a == "-h")
        {
            std::cout << kUsage;
            std::exit(0);
        }
        else
            throw UsageError("unknown option \"" + a + "\"");
    }
    // main merely skips entries that are not in this list, so without this check a misspelt name
    // would draw nothing and report no error.
    for (const std::string& name : o.only)
    {
        bool known = false;
        for (const Entry& e : catalogue())
            known = known || e.name == name;
        if (!known)
            throw UsageError("unknown sheet \"" + name + "\" (torvale_artgen --list names them all)");
    }
    if (o.chargeWord.empty() || o.chargeWord.find_first_of("/\\.") != std::string::npos)
        throw UsageError("the charge word must be a plain word");
    // Listing writes no files, so it is the one mode that works without a folder.
    if (!listOnly && o.out.empty())
        throw UsageError("--out is required");
    return o;
}

// Fails early, naming the folder, when the game folder cannot be written.
void checkWritable(const fs::path& folder)
{
    // The error_code form does not throw on a file system error, which lets the message name the
    // folder. A folder that already exists is no error.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw OutputError("cannot write into the output folder " + folder.string() + ": " + ec.message());
    // An existing folder passes the step above even when it is read-only, so only opening a real
    // file in it shows that writing works.
    const fs::path probe = folder / ".artgen-probe";
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f)
        throw OutputError("cannot write into the output folder " + folder.string() + ": " + std::strerror(errno));
    std::fclose(f);
    fs::remove(probe, ec);
}

// Tries each file in each known folder and then asks for the family, so it does not matter which
// folder supplied it. Needs the QGuiApplication to exist already.
void loadFonts()
{
    const char* dirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/",
                          "/usr/share/fonts/dejavu/"};
    const char* files[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono-Bold.ttf",
                           "DejaVuSerif-Bold.ttf"};
    for (const char* d : dirs)
        for (const char* f : files)
            if (fs::exists(fs::path(d) / f))
                QFontDatabase::addApplicationFont(QString::fromStdString((fs::path(d) / f).string()));
    if (!QFontDatabase::families().contains("DejaVu Sans"))
        throw std::runtime_error("the DejaVu fonts are missing (Debian package fonts-dejavu-core)");
}

// User plus system time of the whole process so far, including Qt's start.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    bool listOnly = false;
    Options options;
    try
    {
        options = parse(argc, argv, listOnly);
    }
    catch (const UsageError& e)
    {
        std::cerr << "torvale_artgen: " << e.what() << "\n" << kUsage;
        return 2;
    }
    if (listOnly)
    {
        for (const Entry& e : catalogue())
            std::cout << e.name << "\n";
        return 0;
    }

    // A build tool: never a window, always the same font rendering.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The platform is chosen while this object is built, so the environment variable has to be set
    // before it.
    QGuiApplication app(argc, argv);
    try
    {
        loadFonts();
        // Comes before any drawing, so an unwritable folder is reported at once and not after the
        // work is done.
        checkWritable(options.out);
        const GameData data = GameData::read(options.data);
        Sink sink(options);
        Context context{options, data, sink};
        for (const Entry& e : catalogue())
        {
            if (!options.only.empty() &&
                std::find(options.only.begin(), options.only.end(), e.name) == options.only.end())
                continue;
            if (!options.quiet)
                std::cout << "torvale_artgen: " << e.name << "\n";
            e.make(context);
        }
        // Has to follow the loop, since the contact sheet shows the sheets drawn there.
        sink.writeContactSheet();
        if (!options.preview.empty())
            writePreviews(options.out, options.preview);
        // Printed even with --quiet, which silences only the line for each entry.
        std::printf("torvale_artgen: %d files, %.1f MB of pixels and samples, %zu nationalities, CPU time %.2f s\n",
                    sink.fileCount(), double(sink.byteCount()) / 1e6, options.nations.size(), cpuSeconds());
    }
    catch (const std::exception& e)
    {
        std::cerr << "torvale_artgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
