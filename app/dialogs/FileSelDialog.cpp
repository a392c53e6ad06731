/*
 * Lists the game folder's files for a status and a mode, previews the selected one and keeps its
 * name for the caller. The buttons set m_new and m_mode; FillList derives the pattern from them,
 * rebuilds the list and ends in ShowPreview, which parses the file with ReadPreview and starts its
 * sound. m_soundId holds the one preview sound, and StopPreviewSound runs before another starts,
 * before a delete and when the dialog goes.
 */
#include "FileSelDialog.h"

#include "GameFiles.h"
#include "Logging.h"
#include "XCSoundDS.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kEncipheredHeader = "----- PEMX Header -----";

// One line of at most FileSelDialog::kMaxLine characters (a longer line is
// read in pieces), its line feed and a carriage return before it dropped;
// false at the end of the stream or when it fails.
bool ReadLine(std::istream& in, std::string& line)
{
    line.clear();
    // Tells an empty line from the end of the stream: a lone line feed returns true with an empty
    // line, while a stream already at its end returns false. A last line without a line feed still
    // counts.
    bool any = false;
    while (line.size() < FileSelDialog::kMaxLine)
    {
        const int c = in.get();
        if (c == std::char_traits<char>::eof())
            break;
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

// The leading decimal number of a line, or the fallback when it has none.
long LeadingNumber(const std::string& line, long fallback)
{
    const char* begin = line.c_str();
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    // strtol leaves end at the start when it finds no number, so "12 abc" gives 12 and "abc" gives
    // the fallback.
    return end == begin ? fallback : value;
}

std::string LastWord(const std::string& line)
{
    std::istringstream words(line);
    std::string word;
    std::string last;
    while (words >> word)
        last = word;
    return last;
}

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y)
                                        {
                                            // The casts are needed because tolower is undefined
                                            // for negative values, which a plain char above 127
                                            // may be.
                                            return std::tolower(static_cast<unsigned char>(x)) <
                                                   std::tolower(static_cast<unsigned char>(y));
                                        });
}
} // namespace

FileSelDialog::FileSelDialog(platform::Window* owner, XCSoundDS* player)
    : platform::Dialog(kTemplate, owner), m_player(player)
{
    m_status[0].attach(*this, kNew);
    m_status[1].attach(*this, kOldByName);
    m_status[2].attach(*this, kOldByDate);
    for (std::size_t i = 0; i < kModeButtons.size(); ++i)
        m_modeButtons[i].attach(*this, kModeButtons[i]);
    m_list.attach(*this, kList);
    m_title.attach(*this, kTitle);
    m_turns.attach(*this, kTurns);
    m_designer.attach(*this, kDesigner);
    m_description.attach(*this, kDescription);
    m_delete.attach(*this, kDelete);
}

// The player is not owned and must outlive the dialog, since a sound still noted in m_soundId is
// stopped through it here.
FileSelDialog::~FileSelDialog()
{
    StopPreviewSound();
}

std::string FileSelDialog::PatternFor(bool newFiles, int mode)
{
    // Tested before the status, so mode 2 lists nothing even for new files.
    if (mode == 2)
        return "";
    if (newFiles)
        return "*.scn";
    switch (mode)
    {
    case 0:
        return "*.btl";
    case 1:
        return "*.btx";
    case 3:
        return "*.bte";
    case 5:
        return "*.btt";
    default:
        return "";
    }
}

bool FileSelDialog::OnInitDialog()
{
    m_status[0].setCheck(1);
    m_modeButtons[0].setCheck(1);
    // FillList reads these fields and not the mode buttons, so they must agree with the buttons
    // checked above before it runs.
    m_new = true;
    m_mode = 0;
    FillList();
    centerOnOwner();
    LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, __LINE__, "FileSelDialog::OnInitDialog",
               "file selection lists %d files", m_list.getCount());
    return true;
}

void FileSelDialog::FillList()
{
    m_list.resetContent();
    // Delete comes back on just for old files with a pattern; scenarios cannot be deleted from
    // this dialog.
    m_delete.enable(false);
    const std::string pattern = PatternFor(m_new, m_mode);
    if (!pattern.empty())
    {
        if (!m_new)
            m_delete.enable(true);
        std::vector<std::string> names = GameFiles::Game().List(pattern);
        const bool byDate = !m_new && m_status[2].getCheck();
        const fs::path root = GameFiles::Game().Root();
        // The write time of each entry, kept beside the list in its order.
        std::vector<fs::file_time_type> times;
        for (const std::string& name : names)
        {
            // Only plain names of the folder itself are listed.
            if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
                continue;
            if (byDate)
            {
                std::error_code ec;
                // On failure this gives the smallest time there is instead of throwing, so a file
                // whose time cannot be read goes to the end of the list.
                const fs::file_time_type time = fs::last_write_time(root / name, ec);
                std::size_t at = 0;
                // Newest first: the loop passes entries that are as new or newer, so equal times
                // keep the order they came in. With times 9, 7, 5 a further 7 goes in at position
                // 2.
                while (at < times.size() && !(times[at] < time))
                    ++at;
                m_list.insertString(static_cast<int>(at), name);
                times.insert(times.begin() + static_cast<std::ptrdiff_t>(at), time);
            }
            else
            {
                int at = 0;
                // The name goes before the first entry greater than it: "beta" lands between
                // "Alpha" and "Gamma", and names equal but for case keep their order of arrival.
                while (at < m_list.getCount() && !LessIgnoringCase(name, m_list.getText(at)))
                    ++at;
                m_list.insertString(at, name);
            }
        }
    }
    if (m_list.getCount() > 0)
        m_list.setCurSel(0);
    // Called for an empty list too, since it clears the old preview and stops the old sound.
    ShowPreview();
}

std::vector<std::string> FileSelDialog::ListedNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_list.getCount(); ++i)
        names.push_back(m_list.getText(i));
    return names;
}

// The format is read strictly line by line, so each step depends on the ones before it having
// consumed the right number of lines. An early return hands back the fields filled so far.
FileSelDialog::Preview FileSelDialog::ReadPreview(std::istream& in, bool newFiles, int mode)
{
    Preview preview;
    std::string line;
    bool enciphered = false;
    // Old files of modes 3 and 5 begin with two extra lines. The first decides whether the file is
    // enciphered; the second is just read past.
    if (!newFiles && (mode == 3 || mode == 5))
    {
        if (!ReadLine(in, line))
            return preview;
        enciphered = line == kEncipheredHeader;
        if (!ReadLine(in, line))
            return preview;
    }
    if (!ReadLine(in, line))
        return preview;
    // A line without a number counts as version 1, which passes over the group block further down.
    const long version = LeadingNumber(line, 1);
    if (!ReadLine(in, line))
        return preview;
    // An old file of mode 1 gets no title, but its line is consumed all the same.
    if (!(mode == 1 && !newFiles))
        preview.title = enciphered ? "*** Encrypted ***" : line;
    if (!ReadLine(in, line))
        return preview;
    // "Turns 1 of 12" would give "12". Enciphered files leave the field empty.
    if (!enciphered)
        preview.turns = LastWord(line);
    if (!newFiles)
        return preview;
    for (int i = 0; i < 7; ++i)
        if (!ReadLine(in, line))
            return preview;
    // Skips up to and including the first line that begins with "0"; at least one line is read.
    do
    {
        if (!ReadLine(in, line))
            return preview;
    } while (line.empty() || line[0] != '0');
    // Versions above 12 have a block of groups here: a group count, then for each group a line
    // count and that many lines. Counts of 2 groups with 3 and 1 lines take up 1 + 4 + 2 = 7
    // lines. A count that is zero, negative or not a number skips its loop.
    if (version > 12)
    {
        if (!ReadLine(in, line))
            return preview;
        long groups = LeadingNumber(line, 0);
        for (; groups > 0; --groups)
        {
            if (!ReadLine(in, line))
                return preview;
            for (long lines = LeadingNumber(line, 0); lines > 0; --lines)
                if (!ReadLine(in, line))
                    return preview;
        }
    }
    if (!ReadLine(in, line))
        return preview;
    preview.designer = line;
    while (ReadLine(in, line))
    {
        // Lines are joined by a space unless a line break stands at the join, and each backslash
        // becomes a line break. "Dawn attack", "on the hill\" and "Hold it" give "Dawn attack on
        // the hill", a break, then "Hold it".
        if (!preview.description.empty() && line.compare(0, 1, "\\") != 0 && preview.description.back() != '\n')
            preview.description += ' ';
        for (char c : line)
            preview.description += c == '\\' ? '\n' : c;
    }
    return preview;
}

void FileSelDialog::ShowPreview()
{
    m_title.setText("");
    m_turns.setText("");
    m_designer.setText("");
    m_description.setText("");
    const int selected = m_list.getCurSel();
    const std::string name = selected >= 0 ? m_list.getText(selected) : std::string();
    StopPreviewSound();
    if (name.empty())
        return;
    const auto path = GameFiles::Game().Resolve(name);
    if (path)
    {
        std::ifstream in(*path, std::ios::binary);
        if (in)
        {
            const Preview preview = ReadPreview(in, m_new, m_mode);
            m_title.setText(preview.title);
            m_turns.setText(preview.turns);
            m_designer.setText(preview.designer);
            m_description.setText(preview.description);
        }
    }
    // The file's own sound: its name up to the first "." with ".wav".
    const std::string sound = name.substr(0, name.find('.')) + ".wav";
    // A name that begins with "." leaves just ".wav" and plays nothing. "attack.v2.btl" looks for
    // "attack.wav".
    if (m_player && sound != ".wav" && GameFiles::Game().Exists(sound))
        m_soundId = m_player->Play(sound.c_str(), nullptr, false);
}

void FileSelDialog::StopPreviewSound()
{
    if (m_soundId != 0 && m_player)
        m_player->Stop(m_soundId);
    // With the id cleared a second call does nothing, as when OnDestroy and then the destructor
    // both come here.
    m_soundId = 0;
}

bool FileSelDialog::OnCommand(int id)
{
    if (id == kNew || id == kOldByName || id == kOldByDate)
    {
        m_new = m_status[0].getCheck() != 0;
        // For old files ReadPreview returns before the designer and description, so these two
        // fields are enabled for new files alone.
        m_designer.enable(m_new);
        m_description.enable(m_new);
        FillList();
        return true;
    }
    for (std::size_t i = 0; i < kModeButtons.size(); ++i)
        if (id == kModeButtons[i])
        {
            const int previous = m_mode;
            // The button's position is not its mode: the fifth button, id 108, gives mode 5.
            m_mode = kModes[i];
            for (auto& status : m_status)
                status.enable(m_mode != 2);
            // New files have the same pattern in every mode but 2, so their list is rebuilt just
            // on entering or leaving mode 2. Old files have a pattern per mode and are always
            // listed again.
            if (!m_new || previous == 2 || m_mode == 2)
                FillList();
            return true;
        }
    if (id == kDelete)
    {
        OnDeletePressed();
        return true;
    }
    return platform::Dialog::OnCommand(id);
}

void FileSelDialog::OnControl(int id, platform::ControlEvent event)
{
    if (id != kList)
        return;
    if (event == platform::ControlEvent::SelectionChanged)
        ShowPreview();
    else if (event == platform::ControlEvent::DoubleClicked)
        OnOK();
}

void FileSelDialog::OnDeletePressed()
{
    const int selected = m_list.getCurSel();
    if (selected < 0)
        return;
    const std::string name = m_list.getText(selected);
    if (MessageBoxX("OK to delete selected file?", kCaption, MB_OKCANCEL) != IDOK)
        return;
    StopPreviewSound();
    // Exactly the listed file of the game folder, never a path elsewhere.
    if (!name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
        name != "." && name != "..")
    {
        std::error_code ec;
        fs::remove(GameFiles::Game().Root() / name, ec);
        // A file that is already gone is no error for remove; a real failure is logged instead of
        // thrown, and the list is rebuilt either way.
        if (ec)
            LogMessage(LOG_TO_ERROR, true, LOG_ERROR, ID_WRITE_ERROR, __FILE__, __LINE__, "FileSelDialog::OnDelete",
                       "%s cannot be deleted", name.c_str());
    }
    FillList();
}

void FileSelDialog::OnOK()
{
    const int selected = m_list.getCurSel();
    // The name is taken from the list before the base class handles OK; with nothing selected it
    // is empty.
    m_fileName = selected >= 0 ? m_list.getText(selected).c_str() : "";
    platform::Dialog::OnOK();
}

void FileSelDialog::OnDestroy()
{
    StopPreviewSound();
    platform::Dialog::OnDestroy();
}
