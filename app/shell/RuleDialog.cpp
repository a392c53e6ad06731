#include "RuleDialog.h"

#include "GameFiles.h"
#include "Logging.h"

RuleDialog::RuleDialog(const char* templateName, platform::Window* parent, unsigned mask, bool readOnly)
    : platform::Dialog(templateName ? templateName : "", parent),
      m_template(templateName ? templateName : ""), m_mask(mask), m_readOnly(readOnly)
{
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

bool RuleDialog::HasBox(int id)
{
    return id >= kFirstBox && id < kFirstBox + kBoxCount && id != 103;
}

bool RuleDialog::IsChecked(int id) const
{
    return HasBox(id) && m_checked[static_cast<std::size_t>(id - kFirstBox)];
}

bool RuleDialog::OnInitDialog()
{
    setText(kCaption);
    for (int i = 0; i < kBoxCount; ++i)
        m_checked[static_cast<std::size_t>(i)] = HasBox(kFirstBox + i) && (m_mask & (1u << i)) != 0;
    return true;
}

void RuleDialog::OnBoxClicked(int id)
{
    if (!HasBox(id))
        return;
    if (m_readOnly)
    {
        MessageBoxX(kRefusal, kRefusalCaption, MB_OK);
        return;
    }
    m_checked[static_cast<std::size_t>(id - kFirstBox)] =
        !m_checked[static_cast<std::size_t>(id - kFirstBox)];
}

void RuleDialog::OnDestroy()
{
    m_mask = 0;
    for (int i = 0; i < kBoxCount; ++i)
        if (IsChecked(kFirstBox + i))
            m_mask |= 1u << i;
    platform::Dialog::OnDestroy();
}
