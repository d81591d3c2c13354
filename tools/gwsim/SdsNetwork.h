// SDS as the network side plays it: status, SDS and SDS-TL messages to the
// terminal, and checks of the fields of what the terminal sends (the gateway
// has checked the sizes), with acknowledgements of its SDS-TL messages as a
// network gives them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gwsim/CallNetwork.h"
#include "tools/gwsim/GatewaySimulator.h"

namespace gwsim {

class CSdsNetwork {
public:
    struct Behaviour {
        // Acknowledgement type sent for each SDS-TL of the terminal (0 to 3),
        // or none when negative.
        int acknowledgeSdsTl = 2;
    };

    explicit CSdsNetwork(CGatewaySimulator& sim);

    Behaviour behaviour;
    Tsi terminal;

    void Status(const Tsi& from, std::uint16_t value);
    void Sds(const Tsi& from, std::uint8_t protocol, const std::vector<std::uint8_t>& data);
    // reportRequest: 1 delivery, 2 consumed, 3 both.
    void SdsTl(const Tsi& from, std::uint8_t protocol, std::uint8_t reference, std::uint32_t reportRequest,
        const std::vector<std::uint8_t>& data);

    // Frames of the terminal's SDS messages, as received.
    std::size_t Count(std::uint16_t type) const;

private:
    void Check(const Frame& f);

    CGatewaySimulator& m_sim;
    std::vector<std::uint16_t> m_seen;
};

} // namespace gwsim
