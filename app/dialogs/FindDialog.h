#pragma once

#include "controls/Edit.h"
#include "controls/ListBox.h"
#include "window/Dialog.h"

#include <string>
#include <vector>

class Item;
class Units;

// The search of the order of battle by name ("FindDialog"): Search (1203)
// lists the name of every item whose name contains the search text (edit
// 1202), in the order of battle's order, selects the first line and copies
// it into the search text; choosing a line copies it into the search text,
// and a double click on it ends the dialog as OK.
//
// When the window goes the result item is settled: the item of the selected
// line when the search text is still that line's name (so that the second of
// two items of the same name can be chosen), else the first item whose name
// contains the search text (none for an empty text or no match).
class FindDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "FindDialog";
    static constexpr int kResults = 1201;
    static constexpr int kSearchText = 1202;
    static constexpr int kSearch = 1203;
    static constexpr int kMaxText = 79;

    // The engine is not owned and must outlive the dialog.
    FindDialog(platform::Window* owner, const Units& engine);
    ~FindDialog() override;

    // The item found (null for none).
    Item* Result() const { return m_result; }
    // The result lines as they stand (empty while the dialog is not shown).
    std::vector<std::string> Lines() const;

    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnControl(int id, platform::ControlEvent event) override;
    void OnDestroy() override;

private:
    void Search();
    std::string SearchText() const;
    // The first item whose name contains the text; null for an empty text.
    Item* FirstMatch(const std::string& text) const;

    const Units& m_engine;
    platform::ListBox m_results;
    platform::Edit m_text;
    // The item of each result line, in line order.
    std::vector<Item*> m_items;
    Item* m_result = nullptr;
};
