#pragma once

#include "Callback.h"
#include "OrgTree.h"

#include "window/Dialog.h"

#include <memory>

class Item;
class Units;

// The order of battle as a tree of formations under the root line
// "Organizations" ("OrgDialog", tree 101). The formations of a side the
// computer plays under fog of war are left out. Each change of the tree's
// selection makes the selected item the current item and runs the callback
// (the owner highlights it) while the dialog stays open; when the window
// goes, the tree's selection is the current item.
class OrgDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "OrgDialog";
    static constexpr int kTree = 101;

    // The engine is not owned and must outlive the dialog; the callback may
    // be null.
    OrgDialog(platform::Window* owner, const Units& engine, std::unique_ptr<Callbackk> onSelect);
    ~OrgDialog() override;

    // The formation chosen last (null for none or the root line).
    Item* CurrentItem() const { return m_current; }
    OrgTree& Tree() { return m_tree; }

    bool OnInitDialog() override;
    void OnControl(int id, platform::ControlEvent event) override;
    void OnDestroy() override;

private:
    // The dialog's centre at two thirds of the owner's width and three
    // quarters of its height.
    void Place();

    const Units& m_engine;
    OrgTree m_tree;
    Item* m_current = nullptr;
    std::unique_ptr<Callbackk> m_onSelect;
};
