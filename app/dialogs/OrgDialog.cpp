/*
 * Shows the formations of both sides in one tree and keeps the selected item. Each showing forgets
 * the earlier item, sets which sides are hidden by the fog and only then builds the tree.
 */
#include "OrgDialog.h"

#include "Units.h"

#include "gdi/Types.h"

OrgDialog::OrgDialog(platform::Window* owner, const Units& engine, std::unique_ptr<Callbackk> onSelect)
    : platform::Dialog(kTemplate, owner), m_engine(engine),
      m_tree("Organizations", &engine.Order().Formations()), m_onSelect(std::move(onSelect))
{
    m_tree.attach(*this, kTree);
}

OrgDialog::~OrgDialog() = default;

bool OrgDialog::OnInitDialog()
{
    m_current = nullptr;
    m_tree.CreateImageList(18, 12, "Star", "Orgs", platform::RGB(255, 255, 255));
    for (int side = 0; side < 2; ++side)
        m_tree.SetSideHidden(side, m_engine.IsAIFog(side));
    m_tree.Build();
    Place();
    return true;
}

void OrgDialog::Place()
{
    const platform::Window* main = owner();
    if (!main || !main->isCreated())
    {
        centerOnOwner();
        return;
    }
    const platform::Rect frame = main->windowRect();
    const platform::Rect own = windowRect();
    // An owner at left 0 and 900 wide with a dialog 300 wide gives x = 600 - 150 = 450, which
    // centres the dialog on the point 600.
    const int x = frame.left + frame.width() * 2 / 3 - own.width() / 2;
    const int y = frame.top + frame.height() * 3 / 4 - own.height() / 2;
    moveWindow(platform::Rect{x, y, x + own.width(), y + own.height()});
}

void OrgDialog::OnControl(int id, platform::ControlEvent event)
{
    if (id != kTree || event != platform::ControlEvent::SelectionChanged)
        return;
    // Stored before the callback runs, so that the callback finds the new item.
    m_current = m_tree.GetSelectedItem();
    if (m_onSelect)
        m_onSelect->Invoke();
}

void OrgDialog::OnDestroy()
{
    // Read before the base class handles the destruction, while the tree can still be asked.
    m_current = m_tree.GetSelectedItem();
    platform::Dialog::OnDestroy();
}
