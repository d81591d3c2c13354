// One command line being run, and what its command group works on: the
// line, the reply it builds, the slot it came from (its cursors), the
// library's objects and the terminal's clients. The dispatcher makes one for
// each line and hands it to the function its table names for the line's
// group; Config.txt lines get one of slot 5.
#pragma once

#include <cstdint>

#include "om/OmContext.h"
#include "om/OmTerminal.h"

class COmSession {
public:
    COmSession(const OmContext& context, COmTcpServer& server, std::uint32_t slot, OmSlot& slotRecord, OmLine& line,
        OmReply& reply)
        : m_context(context)
        , m_server(server)
        , m_slot(slot)
        , m_slotRecord(slotRecord)
        , m_line(line)
        , m_reply(reply)
    {
    }

    const OmLine& CommandLine() const { return m_line; }
    OmReply& Reply() { return m_reply; }
    const OmReply& Reply() const { return m_reply; }
    // The slot of the line: 0 to 4 a client, 5 Config.txt.
    std::uint32_t SlotNumber() const { return m_slot; }
    bool FromClient() const { return m_slot < kOmClientCount; }
    // The slot's cursors of the register views.
    OmSlot& Slot() { return m_slotRecord; }
    const OmContext& Context() const { return m_context; }
    // The register the pages show, built at its first use.
    CSubscriberRegister& Register() const;
    const COmTcpServer& Server() const { return m_server; }
    // Zeroes every byte of the command line and of the slot's line buffer,
    // for a line that carries a PIN or key material.
    void ForgetCommandLine();

    // The generic replies; each replaces the whole reply.
    void ReplyInvalidCommand() { m_reply = "Invalid command"; }
    void ReplyUnimplementedCommand() { m_reply = "Unimplemented command"; }
    void ReplyInvalidParameter() { m_reply = "Invalid parameter"; }
    void ReplyQueued(bool queued) { m_reply = queued ? "Command sent to Gateway" : "Error: Output Queue full!"; }

private:
    const OmContext& m_context;
    COmTcpServer& m_server;
    std::uint32_t m_slot;
    OmSlot& m_slotRecord;
    OmLine& m_line;
    OmReply& m_reply;
};

// A command group: it reads the session's line and builds its reply.
using OmGroupFunction = void (*)(COmSession& session);

// The function of a two-digit command group; OmReplyUnimplemented for a
// group that has none.
OmGroupFunction OmFindGroupHandler(std::uint32_t group);
void OmReplyUnimplemented(COmSession& session);
