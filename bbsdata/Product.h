// The product's name and version, shown by the door and in the listing.
#pragma once

#include <string>

namespace Vantorix {

inline const std::string Version = "Vantorix v1.10";
// First line of every run, of the menu and of the product information.
inline const std::string Banner = Version + " - rate the files you download";

}  // namespace Vantorix
