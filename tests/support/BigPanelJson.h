#pragma once

#include <string>

namespace velmora::test {

// A simulator panel file whose description needs several 160 packets: three pages of
// `itemsPerPage` items with long captions.
inline std::string BigPanelJson(int itemsPerPage) {
    std::string json = R"({"name": "Big", "pages": [)";
    for (int page = 0; page < 3; ++page) {
        json += std::string(page ? "," : "") + R"({"pageId": )" + std::to_string(page + 1) +
                R"(, "items": [)";
        for (int i = 0; i < itemsPerPage; ++i) {
            json += std::string(i ? "," : "") + R"({"name": "Item )" + std::to_string(page) + "-" +
                    std::to_string(i) + R"(", "itemKind": )" + std::to_string(i % 19) +
                    R"(, "caption": ")" + std::string(200, static_cast<char>('a' + i % 26)) +
                    R"(", "top": 0.1, "bottom": 0.2, "left": 0.3, "right": 0.4})";
        }
        json += "]}";
    }
    return json + "]}";
}

}  // namespace velmora::test
