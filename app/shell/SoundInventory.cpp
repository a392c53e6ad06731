/*
 * Counts how many numbered sound files exist for each kind of game sound, then answers
 * range-checked queries from those stored counts. The constructor does all the disk work: it lists
 * a folder into a set of lower-cased names, then probes that set with names from the static
 * builders until one is missing. Combat sounds, background sounds and each nationality's rally
 * sounds come from separate listings. The continuous flags are the exception, being read from the
 * text of "sounds.dat". After construction the queries only index the filled arrays and touch no
 * files.
 */
#include "SoundInventory.h"

#include "GameFiles.h"
#include "GameNames.h"
#include "String.h"

#include <fstream>
#include <functional>
#include <set>

namespace
{

// Folds only the ASCII letters A to Z, whatever the locale; every other byte, accented letters
// included, must match exactly.
char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = Fold(c);
    return out;
}

// The regular files of one folder, listed once, looked up with the game
// folder's case rule. A missing folder holds nothing.
class FolderListing
{
public:
    FolderListing(const GameFiles& files, const std::string& folder)
    {
        // With an empty folder the pattern is plain "*", without a leading slash.
        const std::string pattern = SoundInventory::PathOf(folder, "*");
        for (const std::string& name : files.List(pattern))
            m_names.insert(Folded(name));
    }

    // The query is folded just as the stored names were, so "RALLY0.WAV" finds "Rally0.wav".
    bool Has(const std::string& name) const { return m_names.count(Folded(name)) != 0; }

private:
    std::set<std::string> m_names;
};

// The rally sound's name inside its nationality's folder.
std::string RallyName(int n)
{
    return "Rally" + std::to_string(n) + ".wav";
}

// The first n for which no file exists.
int CountVariants(const std::function<bool(int)>& exists)
{
    // With files 0, 1 and 3 present the result is 2: the gap at 2 ends the count and file 3 is
    // never reached. Without file 0 the result is 0.
    int n = 0;
    while (exists(n))
        ++n;
    return n;
}

} // namespace

SoundInventory::SoundInventory(const GameFiles& files, const std::string& soundsFolder,
                               const std::string& backgroundFolder, const std::string& chargeWord)
    : m_soundsFolder(soundsFolder), m_backgroundFolder(backgroundFolder), m_chargeWord(chargeWord)
{
    const FolderListing sounds(files, soundsFolder);
    auto inSounds = [&sounds](const std::string& name) { return sounds.Has(name); };

    // Either file keeps a variant number alive. With "7Weapon0.wav" and "7Explosion1.wav" alone,
    // class 7 counts 2, so a number below the count promises at least one of the two files, not
    // both.
    for (int c = 0; c < WeaponClassCount; ++c)
        m_weapon[static_cast<std::size_t>(c)] = CountVariants(
            [&](int n) { return inSounds(WeaponFile(c, n)) || inSounds(ExplosionFile(c, n)); });
    for (int m = 0; m < MovementClassCount; ++m)
        m_movement[static_cast<std::size_t>(m)] = CountVariants([&](int n) { return inSounds(MovementFile(m, n)); });
    m_impact = CountVariants([&](int n) { return inSounds(ImpactFile(n)); });
    m_assault = CountVariants([&](int n) { return inSounds(AssaultFile(n)); });
    m_mine = CountVariants([&](int n) { return inSounds(MineFile(n)); });
    m_incoming = CountVariants([&](int n) { return inSounds(IncomingFile(n)); });
    // An empty word would make the probe look for bare names such as "0.wav"; skipping it leaves
    // the count at 0.
    if (!chargeWord.empty())
        m_charge = CountVariants([&](int n) { return inSounds(ChargeFile(chargeWord, n)); });

    const FolderListing background(files, backgroundFolder);
    m_background = CountVariants([&](int n) { return background.Has(BackgroundFile(n)); });
    for (int k = 0; k < BackgroundSetCount; ++k)
        m_sets[static_cast<std::size_t>(k)] = CountVariants([&](int n) { return background.Has(SetFile(k, n)); });

    // "sounds.dat": line k beginning with "+" makes set k continuous.
    if (const auto path = files.Resolve("sounds.dat"))
    {
        std::ifstream in(*path, std::ios::binary);
        // The line limit must not exceed BackgroundSetCount, since k indexes m_continuous
        // directly; both are 20.
        for (int k = 0; k < ContinuousFlagLines && in; ++k)
        {
            String line;
            line.ReadLine(in);
            // Sets whose line could not be read keep their initial false.
            if (in.fail())
                break;
            // The length test guards against empty lines, and the plus sign counts only as the
            // very first character.
            m_continuous[static_cast<std::size_t>(k)] = line.Length() > 0 && line.c_str()[0] == '+';
        }
    }

    for (int nation = 0; nation < RallyNationCount; ++nation)
    {
        const std::string folder = PathOf(soundsFolder, NationalityNameOrX(nation).c_str());
        const FolderListing rally(files, folder);
        m_rally[static_cast<std::size_t>(nation)] =
            CountVariants([&](int n) { return rally.Has(RallyName(n)); });
    }
}

int SoundInventory::WeaponCount(int weaponClass) const
{
    // The check must precede the cast, which would turn a negative class into a huge index.
    if (weaponClass < 0 || weaponClass >= WeaponClassCount)
        return 0;
    return m_weapon[static_cast<std::size_t>(weaponClass)];
}

int SoundInventory::MovementCount(int movementClass) const
{
    if (movementClass < 0 || movementClass >= MovementClassCount)
        return 0;
    return m_movement[static_cast<std::size_t>(movementClass)];
}

int SoundInventory::SetCount(int set) const
{
    // Unlike the other queries, an invalid set such as -1 yields the general background count, not
    // 0.
    if (set < 0 || set >= BackgroundSetCount)
        return m_background;
    return m_sets[static_cast<std::size_t>(set)];
}

bool SoundInventory::IsContinuous(int set) const
{
    if (set < 0 || set >= BackgroundSetCount)
        return false;
    return m_continuous[static_cast<std::size_t>(set)];
}

int SoundInventory::RallyCount(int nationality) const
{
    if (nationality < 0 || nationality >= RallyNationCount)
        return 0;
    return m_rally[static_cast<std::size_t>(nationality)];
}

std::string SoundInventory::PathOf(const std::string& folder, const std::string& name)
{
    // Joining an empty folder would give "/name", a path from the root.
    if (folder.empty())
        return name;
    return folder + "/" + name;
}

std::string SoundInventory::WeaponFile(int weaponClass, int n)
{
    return std::to_string(weaponClass) + "Weapon" + std::to_string(n) + ".wav";
}

std::string SoundInventory::ExplosionFile(int weaponClass, int n)
{
    return std::to_string(weaponClass) + "Explosion" + std::to_string(n) + ".wav";
}

std::string SoundInventory::MovementFile(int movementClass, int n)
{
    return std::to_string(movementClass) + "Movement" + std::to_string(n) + ".wav";
}

std::string SoundInventory::AssaultFile(int n)
{
    return "Assault" + std::to_string(n) + ".wav";
}

std::string SoundInventory::MineFile(int n)
{
    return "Mine" + std::to_string(n) + ".wav";
}

std::string SoundInventory::ImpactFile(int n)
{
    return "Impact" + std::to_string(n) + ".wav";
}

std::string SoundInventory::IncomingFile(int n)
{
    return "Incoming" + std::to_string(n) + ".wav";
}

std::string SoundInventory::ChargeFile(const std::string& word, int n)
{
    return word + std::to_string(n) + ".wav";
}

std::string SoundInventory::BackgroundFile(int n)
{
    return "Background" + std::to_string(n) + ".wav";
}

std::string SoundInventory::SetFile(int set, int n)
{
    return std::to_string(set) + "Background" + std::to_string(n) + ".wav";
}

std::string SoundInventory::RallyFile(int nationality, int n)
{
    // The result is relative to the sounds folder and matches the folder and name the constructor
    // probes.
    return PathOf(NationalityNameOrX(nationality).c_str(), RallyName(n));
}
