#pragma once

#include "HexListDialog.h"

#include <string>

class Map;

// The place labels of the map that are shown in print (font size index
// above 0): "<label> (<column>, <row>)" ("LocationDialog").
class LocationDialog : public HexListDialog
{
public:
    static constexpr const char* kTemplate = "LocationDialog";

    // The map is not owned and must outlive the dialog.
    LocationDialog(platform::Window* owner, const Map& map, std::unique_ptr<Callbackk> onChoose);
    ~LocationDialog() override;

protected:
    void Fill() override;

private:
    const Map& m_map;
};
