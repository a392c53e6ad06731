#pragma once

#include "Callback.h"
#include "HexPos.h"

#include "controls/ListBox.h"
#include "window/Dialog.h"

#include <memory>
#include <string>
#include <vector>

// A list of lines that each name a hex (list box 101), rebuilt every time
// the dialog is shown. Choosing a line keeps its hex as the chosen column and
// row and runs the callback (the owner jumps the map there) while the dialog
// stays open; a double click ends the dialog as OK. The chosen hex stays
// from one showing to the next.
class HexListDialog : public platform::Dialog
{
public:
    static constexpr int kList = 101;

    // The callback may be null.
    HexListDialog(const char* templateName, platform::Window* owner, std::unique_ptr<Callbackk> onChoose);
    ~HexListDialog() override;

    int ChosenColumn() const { return m_column; }
    int ChosenRow() const { return m_row; }
    // The hex of every line, in line order.
    const std::vector<HexPos>& Positions() const { return m_positions; }
    // The lines as they stand in the list (empty while the dialog is not shown).
    std::vector<std::string> Lines() const;

    bool OnInitDialog() override;
    void OnControl(int id, platform::ControlEvent event) override;

protected:
    // Adds the lines, each with AddLine.
    virtual void Fill() = 0;
    void AddLine(const std::string& text, int column, int row);

private:
    platform::ListBox m_list;
    std::vector<HexPos> m_positions;
    int m_column = -1;
    int m_row = -1;
    std::unique_ptr<Callbackk> m_onChoose;
};
