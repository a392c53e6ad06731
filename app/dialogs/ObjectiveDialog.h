#pragma once

#include "HexListDialog.h"

#include <string>

struct Objective;
class Units;

// The objectives of the map as far as the fog of war shows them, column by
// column: "<owner>\t(<column>, <row>) \tvalue = <points>" ("ObjectiveDialog").
class ObjectiveDialog : public HexListDialog
{
public:
    static constexpr const char* kTemplate = "ObjectiveDialog";

    // The engine is not owned and must outlive the dialog.
    ObjectiveDialog(platform::Window* owner, const Units& engine, std::unique_ptr<Callbackk> onChoose);
    ~ObjectiveDialog() override;

    // One line: the owner's name, a tab (two for a name of fewer than nine
    // characters), the hex in fields of four and the points in a field of
    // three.
    static std::string FormatLine(const char* ownerName, int column, int row, int points);

protected:
    void Fill() override;

private:
    const Units& m_engine;
};
