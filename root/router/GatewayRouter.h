// The router above the subsystems: which handler each received gateway
// message type reaches. Each subsystem contributes its own rows; the link
// hands every complete frame to the router through its events, and the
// link's message table gives the least lengths.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "link/GatewayMessages.h"

class CGatewayRouter {
public:
    // A row for a type that is not received, or a second row for one type,
    // is refused and counted (the library's router refuses none).
    explicit CGatewayRouter(std::initializer_list<std::span<const GatewayRoute>> contributions);

    // A frame shorter than its type's row, of a type that is not received,
    // or of a type without a handler is dropped.
    void Dispatch(std::uint16_t type, GatewayPayload payload) const;
    bool Routes(std::uint16_t type) const;
    std::uint32_t RefusedRows() const { return m_refusedRows; }

private:
    static constexpr std::uint16_t kTypeBound = 128;
    struct BoundHandler {
        void (*handler)(void* object, GatewayPayload payload) = nullptr;
        void* object = nullptr;
    };
    std::array<BoundHandler, kTypeBound> m_handlers {};
    std::uint32_t m_refusedRows = 0;
};
