#pragma once

#include "Callback.h"

#include "controls/ListBox.h"
#include "window/Dialog.h"

#include <memory>
#include <string>
#include <vector>

// The base of the unit list dialogs: list box 101 filled afresh each time
// the dialog is shown, the line last selected, and the callback the owner
// gave for a selection change (or a double click, as the dialog decides).
class EntryListDialog : public platform::Dialog
{
public:
    static constexpr int kList = 101;

    // The callback may be null.
    EntryListDialog(const char* templateName, platform::Window* owner, std::unique_ptr<Callbackk> callback);
    ~EntryListDialog() override;

    // The lines as they stand in the list (empty while the dialog is not shown).
    std::vector<std::string> Lines() const;
    // The line selected last (-1 for none).
    int SelectedLine() const { return m_selected; }

    bool OnInitDialog() override;
    void OnControl(int id, platform::ControlEvent event) override;

protected:
    // Empties the list and adds the lines again.
    void Refill();
    virtual void Fill() = 0;
    // Where the dialog stands once filled: by default centred on its owner.
    virtual void Place();
    // A new selection; by default the callback runs.
    virtual void OnSelect(int line);
    // A double click on a line; by default nothing.
    virtual void OnDoubleClick(int line);
    void AddLine(const std::string& text) { m_list.addString(text); }
    void RunCallback();
    void SetSelectedLine(int line) { m_selected = line; }
    int CurrentLine() const { return m_list.getCurSel(); }

private:
    platform::ListBox m_list;
    std::unique_ptr<Callbackk> m_callback;
    int m_selected = -1;
};
