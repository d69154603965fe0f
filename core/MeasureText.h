// Measures written for people, the same wherever the window names them: the
// file list's look at a file and the Details of a join.
#pragma once

#include <cstdint>
#include <string>

namespace deckweld {

// A number with at most `decimals` places, trailing zeros dropped: 25.4, 19.05, 20.
std::string decimalText(double value, int decimals);

// A slide size in centimetres, with its aspect ratio when it is a common one:
// "25.4 x 19.05 cm (4:3)", "33.87 x 19.05 cm (16:9)", "20 x 30 cm".
std::string pageSizeText(std::int64_t widthEmu, std::int64_t heightEmu);

}  // namespace deckweld
