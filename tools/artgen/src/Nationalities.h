// The nationality words 0-50 (the names of the nationality folders) and whose infantry art each uses.
#pragma once

#include <string>
#include <vector>

namespace artgen
{

const std::vector<std::string>& nationalityWords();
int artNationality(int nation);

} // namespace artgen
