#pragma once

#include <string_view>

// One row of the Material icon codepoint table (generated at configure time, sorted by name), with
// whether each shipped font draws the glyph.
struct MaterialIconEntry {
    std::string_view name;
    char16_t codepoint;
    bool inRegular;
    bool inOutlined;
};
