// The sysop's page of a BBS's menus as one self-contained HTML file.
#pragma once

#include <string>
#include <string_view>

#include "codec/fixed_names.h"
#include "viewer/menu_page.h"

namespace pw {

// The whole page: HTML with its style inside, no script, nothing fetched. Text from
// the BBS's files is code page 437, written as UTF-8 with HTML's special characters
// escaped.
std::string renderMenuPage(const MenuPage& page);

}  // namespace pw
