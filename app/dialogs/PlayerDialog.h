#pragma once

#include "controls/CheckBox.h"
#include "controls/Edit.h"
#include "window/Dialog.h"

#include <string>

// Asks for the name under which the local player joins a network game, and
// whether it plays on the host's side. The host's own dialog shows the box
// checked and disabled: the host always plays its own side.
class PlayerDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "PlayerDialog";
    static constexpr int kNameId = 101;
    static constexpr int kSameSideId = 102;
    static constexpr int kMaxName = 79;

    PlayerDialog(platform::Window* owner, const std::string& name, bool sameSide, bool sameSideEnabled);
    ~PlayerDialog() override;

    // The name and the box as the player left them at OK (the values given
    // until then).
    const std::string& Name() const { return m_name; }
    bool SameSide() const { return m_sameSide; }

    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_name;
    bool m_sameSide;
    bool m_sameSideEnabled;
    platform::Edit m_nameEdit;
    platform::CheckBox m_sameSideBox;
};
