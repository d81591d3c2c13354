// A sink that records every line offered to it and refuses the lines a test
// chooses, as the command queue would (its negative code).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui/logic/CommandBuilders.h"

namespace guitest {

class CRecordingSink {
public:
    // Lines containing one of these texts are refused with -3.
    std::vector<std::string> refuse;
    bool refuseAll = false;
    std::vector<std::string> offered;
    std::vector<std::string> queued;

    CommandSink Sink()
    {
        return [this](std::string_view line) {
            offered.emplace_back(line);
            if (refuseAll || line.size() < 2)
                return -3;
            for (const std::string& text : refuse) {
                if (line.find(text) != std::string_view::npos)
                    return -3;
            }
            queued.emplace_back(line);
            return 0;
        };
    }
    void Clear()
    {
        offered.clear();
        queued.clear();
    }
};

} // namespace guitest
