#include "Application.h"

#include "GameNames.h"

#include <istream>
#include <sstream>
#include <string>

namespace
{
bool IsBlank(int c)
{
    return c == ' ' || c == '\t';
}

void SkipBlanks(std::istream& in)
{
    while (IsBlank(in.peek()))
        in.get();
}

// Takes the rest of an option word, up to a blank or the end, and gives the
// word (its first "-" already taken) as the log shows it: at most 40
// characters, anything unprintable as "?".
std::string TakeOptionWord(std::istream& in)
{
    constexpr std::size_t Shown = 40;
    std::string word = "-";
    bool cut = false;
    for (int c = in.peek(); c != std::char_traits<char>::eof() && !IsBlank(c); c = in.peek())
    {
        in.get();
        if (word.size() < Shown)
            word += c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?';
        else
            cut = true;
    }
    if (cut)
        word += "...";
    return word;
}
} // namespace

void Application::ParseCommandLine(const char* text)
{
    m_problems.clear();
    if (!text || !*text)
        return;
    std::istringstream in(text);

    // Leading option words: "-" and letters up to a blank, each acting at
    // once. A number an option needs that is missing ends the reading.
    SkipBlanks(in);
    while (in.peek() == '-')
    {
        in.get();
        // A word beginning with "--" is a long option, which this program
        // has none of: the whole word is ignored, not read as letters.
        if (in.peek() == '-')
        {
            const std::string word = TakeOptionWord(in);
            Problem("the option \"%s\" is unknown and ignored", word.c_str());
            SkipBlanks(in);
            continue;
        }
        for (int c = in.peek(); c != std::char_traits<char>::eof() && !IsBlank(c); c = in.peek())
        {
            in.get();
            switch (c)
            {
            case 'h':
                m_start.startMode = StartHost;
                break;
            case 'c':
                m_start.startMode = StartCaller;
                break;
            case 'e':
                m_start.startMode = StartPbem;
                break;
            case 't':
                m_start.startMode = StartHotSeat;
                break;
            case 'l':
                m_start.startMode = StartIdle;
                break;
            case 'o':
                m_start.openAsBattle = true;
                break;
            case 's':
                m_gettingStarted = true;
                break;
            case 'k':
            {
                int side = 0, character = 0;
                if (!(in >> side >> character))
                {
                    Problem("-k needs two numbers, the campaign side and the character id; the rest of the "
                            "command line is ignored");
                    return;
                }
                if (!IsSide(side))
                {
                    Problem("-k %d %d: %d is not a side (0 or 1); the campaign option is ignored", side,
                            character, side);
                    break;
                }
                m_start.campaign = true;
                m_start.campaignSide = side;
                m_start.campaignCharacter = character;
                break;
            }
            case 'x':
            {
                int side = 0;
                if (!(in >> side))
                {
                    Problem("-x needs a number, the side played without asking; the rest of the command line "
                            "is ignored");
                    return;
                }
                if (!IsSide(side) && side != -1)
                {
                    Problem("-x %d: %d is not a side (0, 1 or -1); the option is ignored", side, side);
                    break;
                }
                m_start.preset = true;
                m_start.presetSide = side;
                break;
            }
            default:
                if (c >= 0x21 && c <= 0x7E)
                    Problem("the option letter \"%c\" is unknown and ignored", static_cast<char>(c));
                else
                    Problem("the option character %d is unknown and ignored", c);
                break;
            }
        }
        SkipBlanks(in);
    }

    // The rest of the line is the file name, blanks and all.
    String name;
    name.ReadLine(in);
    if (in.fail() && !in.eof())
    {
        Problem("the file name is longer than %d characters and is ignored", 10239);
        return;
    }
    if (!in.eof() && in.peek() != std::char_traits<char>::eof())
    {
        // A line break would make the name stand for another file than the
        // one given.
        Problem("the file name holds a line break and is ignored");
        return;
    }
    // A name the player gave: the window opens it as given, wherever it is,
    // and says so when it cannot.
    m_start.scenarioName = name;
}
