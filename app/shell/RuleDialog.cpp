/*
 * Carries a mask of rule bits into a modal window of check boxes and back again. The constructor
 * keeps the mask, OnInitDialog sets the boxes from it, and OnDestroy rebuilds it from them as the
 * window goes. The caller's own mask changes in one place, ShowAndTake, after the window has ended
 * with IDOK.
 */
#include "RuleDialog.h"

#include "GameFiles.h"
#include "Logging.h"

namespace
{
// The check box states.
constexpr int kUnchecked = 0;
constexpr int kChecked = 1;
} // namespace

RuleDialog::RuleDialog(const char* templateName, platform::Window* parent, unsigned mask, bool readOnly)
    : platform::Dialog(templateName ? templateName : "", parent),
      m_template(templateName ? templateName : ""), m_mask(mask), m_readOnly(readOnly)
{
    // Box i stands for bit i and has the id 101 + i, so bit 2 is box 103.
    for (int i = 0; i < kBoxCount; ++i)
        m_boxes[static_cast<std::size_t>(i)].attach(*this, kFirstBox + i);
}

RuleDialog::~RuleDialog() = default;

bool RuleDialog::HasTemplate() const
{
    const std::string name = "resources/dialogs/" + m_template + ".ui";
    if (!m_template.empty() && GameFiles::Game().Resolve(name))
        return true;
    LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_NOT_FOUND, __FILE__, __LINE__, "RuleDialog::HasTemplate",
               "the dialog layout \"%s\" is missing (%s): the dialog cannot be shown", m_template.c_str(),
               name.c_str());
    return false;
}

int RuleDialog::Show()
{
    if (!HasTemplate())
        return -1;
    return doModal();
}

bool RuleDialog::ShowAndTake(unsigned& mask)
{
    if (Show() != IDOK)
        return false;
    // The caller's mask is written here alone. After a cancel m_mask may already hold the boxes'
    // last state, which Mask() then returns.
    mask = m_mask;
    return true;
}

bool RuleDialog::HasBox(int id) const
{
    // The range test must come first: id 108 would otherwise read index 7 of a seven-element
    // array.
    return id >= kFirstBox && id < kFirstBox + kBoxCount && m_boxes[static_cast<std::size_t>(id - kFirstBox)].exists();
}

bool RuleDialog::IsChecked(int id) const
{
    return HasBox(id) && m_boxes[static_cast<std::size_t>(id - kFirstBox)].getCheck() == kChecked;
}

bool RuleDialog::OnInitDialog()
{
    setText(kCaption);
    for (int i = 0; i < kBoxCount; ++i)
        m_boxes[static_cast<std::size_t>(i)].setCheck((m_mask & (1u << i)) != 0 ? kChecked
                                                                                 : kUnchecked);
    centerOnOwner();
    return true;
}

bool RuleDialog::OnCommand(int id)
{
    if (!HasBox(id))
        return platform::Dialog::OnCommand(id);
    if (m_readOnly)
    {
        // The box has toggled itself; it goes back to the mask's state.
        const unsigned bit = 1u << (id - kFirstBox);
        m_boxes[static_cast<std::size_t>(id - kFirstBox)].setCheck((m_mask & bit) != 0 ? kChecked
                                                                                        : kUnchecked);
        MessageBoxX(kRefusal, kRefusalCaption, MB_OK);
    }
    return true;
}

void RuleDialog::OnDestroy()
{
    // Starting from zero drops what no box stands for: a mask of 0x7F on a layout without box 103
    // comes back as 0x7B.
    unsigned mask = 0;
    for (int i = 0; i < kBoxCount; ++i)
        if (IsChecked(kFirstBox + i))
            mask |= 1u << i;
    m_mask = mask;
    platform::Dialog::OnDestroy();
}
