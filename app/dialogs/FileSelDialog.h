#pragma once

#include "String.h"

#include "controls/Button.h"
#include "controls/Edit.h"
#include "controls/ListBox.h"
#include "controls/RadioButton.h"
#include "window/Dialog.h"

#include <array>
#include <istream>
#include <string>
#include <vector>

class XCSoundDS;

// The file selection: a new scenario or an old battle, and the play mode to
// start it in. The list shows the game folder's files of the kind the status
// and mode ask for ("*.scn" for new files; old ones by mode: "*.btl",
// "*.btx", "*.bte", "*.btt"; nothing for a caller, whom the host sends the
// battle), by name or newest first. The selected file is previewed: its
// title, turns, designer and description, and the sound of the same name
// (up to its first ".", with ".wav") is played; "Delete" removes the listed
// file after asking.
class FileSelDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "FileSelDialog";
    static constexpr const char* kCaption = "File Selection Dialog";
    static constexpr int kNew = 101;
    static constexpr int kOldByName = 102;
    static constexpr int kOldByDate = 103;
    // Normal, Direct-Play Host, Direct-Play Caller, Play-By-E-Mail, Two-Player Hot-Seat.
    static constexpr std::array<int, 5> kModeButtons{104, 105, 106, 107, 108};
    static constexpr std::array<int, 5> kModes{0, 1, 2, 3, 5};
    static constexpr int kList = 109;
    static constexpr int kTitle = 110;
    static constexpr int kTurns = 1027;
    static constexpr int kDesigner = 111;
    static constexpr int kDescription = 112;
    static constexpr int kDelete = 1026;
    // The longest line the preview reads; a longer one is read in pieces.
    static constexpr std::size_t kMaxLine = 10240;

    FileSelDialog(platform::Window* owner, XCSoundDS* player);
    ~FileSelDialog() override;

    // After OK: new files (scenarios) or old ones (battles), the mode and
    // the file chosen (empty when the list had none).
    bool IsNew() const { return m_new; }
    int Mode() const { return m_mode; }
    const String& FileName() const { return m_fileName; }

    // The pattern of the files listed for the status and mode; empty for
    // none (a caller's).
    static std::string PatternFor(bool newFiles, int mode);

    // What the preview shows of a file.
    struct Preview
    {
        std::string title;
        std::string turns;
        std::string designer;
        std::string description;
    };
    // Reads the preview of a file in the status and mode. It stops at the
    // end of the file or at the first line that cannot be read, whatever the
    // counts in the file say.
    static Preview ReadPreview(std::istream& in, bool newFiles, int mode);

    // The listed names, in list order.
    std::vector<std::string> ListedNames() const;
    // The id of the sound being previewed (0 for none).
    int PreviewSoundId() const { return m_soundId; }

    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnControl(int id, platform::ControlEvent event) override;
    void OnOK() override;
    void OnDestroy() override;

private:
    void FillList();
    void ShowPreview();
    void StopPreviewSound();
    void OnDeletePressed();

    XCSoundDS* m_player = nullptr;
    bool m_new = true;
    int m_mode = 0;
    String m_fileName;
    int m_soundId = 0;
    std::array<platform::RadioButton, 3> m_status;
    std::array<platform::RadioButton, 5> m_modeButtons;
    platform::ListBox m_list;
    platform::Edit m_title;
    platform::Edit m_turns;
    platform::Edit m_designer;
    platform::Edit m_description;
    platform::Button m_delete;
};
