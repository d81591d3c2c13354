// The gateway's side of a few terminal change lines (message 80): it keeps
// the records of the download it sent, applies the line to them and sends
// the register update (message 78, kind 3) back, as a gateway does once it
// has run the command. Lines: 22/ssssssss/DESCR/text, 22/ssssssss/BLOCK/c,
// 22/ssssssss/DEL, 21/pppp/ADD/description and 21/pppp/DEL; every other
// line is only kept in Received().
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/gwsim/RegisterScript.h"

namespace gwsim {

class CGatewaySimulator;

class CRegisterAnswer {
public:
    // The download payloads (message 78) whose records the gateway holds.
    explicit CRegisterAnswer(const std::vector<Bytes>& download);

    void Attach(CGatewaySimulator& sim);
    // The update payload for one command line, or none for a line it does
    // not apply.
    std::vector<Bytes> Apply(const std::string& line);
    std::size_t Applied() const { return m_applied; }

private:
    std::map<std::pair<std::uint8_t, std::uint32_t>, Bytes> m_records;
    std::size_t m_applied = 0;
};

} // namespace gwsim
