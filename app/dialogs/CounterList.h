#pragma once

#include "IconList.h"

#include "Counter.h"
#include "List.h"

// An owner-drawn list of a group's counters, on its own copy of them: row n
// (from 0) is the group's counter n + 1.
class CounterList : public IconList
{
public:
    CounterList();
    ~CounterList() override;

    void SetCounters(const List<Counter>& counters) { m_counters = counters; }
    const List<Counter>& Counters() const { return m_counters; }

    const Counter* CounterAt(int row) const override;

private:
    List<Counter> m_counters;
};
