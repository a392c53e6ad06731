#pragma once

#include "CounterList.h"

#include "window/Dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class XCBitmap;

// The counters of one reinforcement group ("COUNTERLISTDIALOG"), a row each
// with its icon and its name.
class CounterListDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "COUNTERLISTDIALOG";
    static constexpr int kList = 101;

    explicit CounterListDialog(platform::Window* owner);
    ~CounterListDialog() override;

    // The counters the dialog shows (copied).
    void SetCounters(const List<Counter>& counters) { m_list.SetCounters(counters); }
    void SetSymbolSheetSource(std::function<std::shared_ptr<XCBitmap>()> source);
    const CounterList& Icons() const { return m_list; }
    std::vector<std::string> Lines() const;

    bool OnInitDialog() override;

private:
    CounterList m_list;
};
