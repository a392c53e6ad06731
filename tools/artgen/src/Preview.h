// Review pictures: a small made-up map composed from the generated sheets the way the map view
// places them, to see at a glance whether tiles, roads, rivers and hexsides join.
#pragma once

#include <filesystem>

namespace artgen
{

// Reads the sheets back from the game folder and writes preview PNGs into `folder`.
void writePreviews(const std::filesystem::path& gameFolder, const std::filesystem::path& folder);

} // namespace artgen
