/*
 * Binds handlers into a 128-slot table indexed by wire message type, from the subsystems' route
 * rows, and hands each dispatched frame's payload to its slot's handler with the bound object.
 */
#include "root/router/GatewayRouter.h"

CGatewayRouter::CGatewayRouter(std::initializer_list<std::span<const GatewayRoute>> contributions)
{
    for (const std::span<const GatewayRoute>& rows : contributions) {
        for (const GatewayRoute& row : rows) {
            const std::uint16_t type = ToWire(row.type);
            const GatewayMessageDescriptor* d = FindGatewayMessage(type);
            // The first row for a type keeps the slot; a later duplicate for that type is counted
            // like any other refused row.
            if (d == nullptr || d->direction != GatewayDirection::In || type >= kTypeBound
                || m_handlers[type].handler != nullptr || row.handler == nullptr) {
                ++m_refusedRows;
                continue;
            }
            m_handlers[type] = { row.handler, row.object };
        }
    }
}

bool CGatewayRouter::Routes(std::uint16_t type) const
{
    return type < kTypeBound && m_handlers[type].handler != nullptr;
}

void CGatewayRouter::Dispatch(std::uint16_t type, GatewayPayload payload) const
{
    // Routes() runs first, so the descriptor lookup below never yields null.
    if (!Routes(type))
        return;
    // Routed types are received types of the table (the constructor checks).
    if (payload.size() < FindGatewayMessage(type)->length)
        return;
    m_handlers[type].handler(m_handlers[type].object, payload);
}
