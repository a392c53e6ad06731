/*
 * Records a sequence of user actions and replays it on a live dialog. Each builder call appends
 * one step and returns the script itself, so calls chain. play() walks the steps in order, looks
 * up the control by id, checks its Qt type and drives it through the platform's control wrappers.
 * The first step that cannot be done ends the replay with a text that names the reason; the script
 * itself is not changed by playing.
 */
#include "prompt/DialogScript.h"

#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/ControlQt.h"
#include "controls/Edit.h"
#include "controls/ListBox.h"
#include "controls/TreeCtrl.h"
#include "window/Dialog.h"

#include "Logging.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace platform
{

DialogScript& DialogScript::select(int id, int line)
{
    m_steps.push_back({Step::Select, id, line, {}, {}});
    return *this;
}
DialogScript& DialogScript::doubleClick(int id, int line)
{
    m_steps.push_back({Step::DoubleClick, id, line, {}, {}});
    return *this;
}
DialogScript& DialogScript::check(int id, bool checked)
{
    m_steps.push_back({Step::Check, id, checked ? 1 : 0, {}, {}});
    return *this;
}
DialogScript& DialogScript::type(int id, std::string text)
{
    m_steps.push_back({Step::Type, id, 0, std::move(text), {}});
    return *this;
}
DialogScript& DialogScript::click(int id)
{
    m_steps.push_back({Step::Click, id, 0, {}, {}});
    return *this;
}
DialogScript& DialogScript::run(std::function<void(Dialog&)> step)
{
    m_steps.push_back({Step::Run, 0, 0, {}, std::move(step)});
    return *this;
}
DialogScript& DialogScript::ok()
{
    // The button's id is stored with the step, so play() looks it up like any other control and
    // falls back to the dialog's handler when it finds none.
    m_steps.push_back({Step::Ok, IDOK, 0, {}, {}});
    return *this;
}
DialogScript& DialogScript::cancel()
{
    m_steps.push_back({Step::Cancel, IDCANCEL, 0, {}, {}});
    return *this;
}

namespace
{
// The tree's line n, counted depth-first from the top line.
TreeItem treeLine(const TreeCtrl& tree, int n)
{
    // The counter is shared by every level of the recursion, which makes the count depth-first.
    // With top lines A and C and B under A, A is 0, B is 1 and C is 2.
    int i = 0;
    std::function<TreeItem(TreeItem)> walk = [&](TreeItem item) -> TreeItem
    {
        for (; item; item = tree.getNextSiblingItem(item))
        {
            if (i++ == n)
                return item;
            if (TreeItem found = walk(tree.getChildItem(item)))
                return found;
        }
        return {};
    };
    // A negative n would match no line and walk the whole tree for nothing.
    return n < 0 ? TreeItem{} : walk(tree.getRootItem());
}

std::string name(const char* what, int id)
{
    return std::string(what) + " " + std::to_string(id);
}
} // namespace

std::optional<std::string> DialogScript::play(Dialog& dialog) const
{
    for (const Step& step : m_steps)
    {
        // Checked before every step, because any earlier step may have closed the dialog. It is
        // not checked after the last one, so a script may end with the step that closes it.
        if (!dialog.isCreated() || dialog.hasEnded())
            return "the dialog ended before its script did";
        QWidget* widget = dialogControl(dialog, step.id);
        // A Run step carries id 0 and needs no control; Ok and Cancel can do without their button.
        if (!widget && step.kind != Step::Run && step.kind != Step::Ok && step.kind != Step::Cancel)
            return "no control " + std::to_string(step.id);
        switch (step.kind)
        {
        case Step::Select:
        case Step::DoubleClick:
        {
            bool done = false;
            // A double click on a combo box matches no branch here and is reported as not a list.
            if (qobject_cast<QListWidget*>(widget))
            {
                ListBox list(dialog, step.id);
                done = step.kind == Step::Select ? list.choose(step.value) : list.doubleClick(step.value);
            }
            else if (qobject_cast<QComboBox*>(widget) && step.kind == Step::Select)
                done = ComboBox(dialog, step.id).choose(step.value);
            else if (qobject_cast<QTreeWidget*>(widget))
            {
                TreeCtrl tree(dialog, step.id);
                const TreeItem item = treeLine(tree, step.value);
                // A line out of range gives an empty item, which leaves done false and so ends in
                // the "no line" text below.
                done = item && tree.selectItem(item);
                if (done && step.kind == Step::DoubleClick)
                    dialog.notify(step.id, ControlEvent::DoubleClicked);
            }
            else
                return name("not a list:", step.id);
            if (!done)
                return "no line " + std::to_string(step.value) + " in " + name("list", step.id);
            break;
        }
        case Step::Check:
        {
            // Check boxes and radio buttons share this base class; an ordinary push button has it
            // too, so isCheckable() is what turns that away.
            auto* button = qobject_cast<QAbstractButton*>(widget);
            if (!button || !button->isCheckable())
                return name("not a check box or radio button:", step.id);
            Button b(dialog, step.id);
            // A check box already in the wanted state is left alone, since a click would toggle
            // it. A radio button is clicked only for a value of 1.
            if (qobject_cast<QCheckBox*>(widget))
            {
                if (CheckBox(dialog, step.id).getCheck() != step.value && !b.click())
                    return name("cannot click", step.id);
            }
            else if (step.value && !b.click())
                return name("cannot click", step.id);
            break;
        }
        case Step::Type:
            if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QPlainTextEdit*>(widget))
                return name("not an edit field:", step.id);
            if (!Edit(dialog, step.id).type(step.text))
                return name("cannot type into", step.id);
            break;
        case Step::Click:
            if (!Button(dialog, step.id).click())
                return name("cannot click", step.id);
            break;
        case Step::Run:
            step.function(dialog);
            break;
        case Step::Ok:
        case Step::Cancel:
            // When the button exists it is clicked, so a refused click fails the step; the
            // handlers are called directly only without one.
            if (widget)
            {
                if (!Button(dialog, step.id).click())
                    return name("cannot click", step.id);
            }
            else if (step.kind == Step::Ok)
                dialog.OnOK();
            else
                dialog.OnCancel();
            break;
        }
    }
    return std::nullopt;
}

} // namespace platform
