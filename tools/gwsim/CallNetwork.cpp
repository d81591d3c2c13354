/*
 * Plays the network side of call control for the gateway simulator. The constructor hooks a
 * handler to each call-related frame type; each handler counts its frame, checks the fields,
 * reports what is wrong through the simulator and, where behaviour allows, answers. The public
 * send methods build zero-filled little-endian payloads. They record what the network said in the
 * same per-call maps the handlers check against: live ids and their simplex flag, how each call
 * was offered, each call's voice reference, channel bindings and where the terminal holds the
 * transmission. A call must be set up by the library or offered by the network before the
 * library's messages about it pass, and Release ends it.
 */
#include "tools/gwsim/CallNetwork.h"

#include <string>

#include "tools/gwsim/Bytes.h"

namespace gwsim {

namespace {

// Eight bytes: MCC at at, MNC at at + 2, SSI at at + 4; GetTsi reads the same layout back in the
// struct's ssi, mnc, mcc order.
void PutTsi(std::vector<std::uint8_t>& p, std::size_t at, const Tsi& t)
{
    PutU16(p, at, t.mcc);
    PutU16(p, at + 2, t.mnc);
    PutU32(p, at + 4, t.ssi);
}

Tsi GetTsi(const std::vector<std::uint8_t>& p, std::size_t at)
{
    return Tsi { GetU32(p, at + 4), GetU16(p, at + 2), GetU16(p, at) };
}

// Ids from 1 to 16383; 0 and anything above count as no call before the map is consulted.
bool IsLive(std::uint16_t id)
{
    return id >= 1 && id <= 16383;
}

// The call messages a terminal sends about a call it knows; the gateway has
// checked their sizes before a handler sees them.
constexpr std::uint16_t kCallMessages[] = { 21, 22, 25, 31, 32, 89 };

} // namespace

// Each handler captures this, so the object has to stay at its address as long as the simulator
// can dispatch these frame types.
CCallNetwork::CCallNetwork(CGatewaySimulator& sim)
    : m_sim(sim)
{
    sim.OnFrame(23, [this](CGatewaySimulator&, const Frame& f) { OnSetup(f); });
    for (const std::uint16_t type : kCallMessages)
        sim.OnFrame(type, [this](CGatewaySimulator&, const Frame& f) { OnCallFrame(f); });
    sim.OnFrame(73, [this](CGatewaySimulator&, const Frame& f) { OnDgna(f); });
    sim.OnFrame(65, [this](CGatewaySimulator&, const Frame& f) { OnEnableDisable(f); });
    sim.OnFrame(63, [this](CGatewaySimulator&, const Frame& f) { OnChannel(f); });
}

void CCallNetwork::OnChannel(const Frame& f)
{
    ++m_counts[63];
    const auto& p = f.payload;
    // Channel in byte 0, call id at 2, voice reference at 4; a reference of 0 frees the channel,
    // any other binds it.
    const std::uint16_t id = GetU16(p, 2);
    const std::uint32_t ref = GetU32(p, 4);
    // m_voice is filled by Connect and the offers and is not erased in this file, so a released
    // call passes this lookup and is caught by Known below; a set-up the network never connected
    // stops here without touching the bindings.
    const auto v = m_voice.find(id);
    if (v == m_voice.end()) {
        m_sim.ReportViolation(
            "channel assignment for call " + std::to_string(id) + " the network never gave a voice reference");
        return;
    }
    // The reference must be the one given, for example 0x1064 for call 100 after Connect; 0 is
    // exempt since it only frees.
    if (ref != 0 && ref != v->second)
        m_sim.ReportViolation("channel assignment for call " + std::to_string(id) + " with voice reference "
            + std::to_string(ref) + ", given " + std::to_string(v->second));
    // The gateway switches a channel's speech to one call at a time: a channel
    // is freed before it is bound again, freed only for the call it carries,
    // and never bound to a call that has ended.
    const std::uint8_t channel = p[0];
    const auto bound = m_channels.find(channel);
    const std::string which = "channel " + std::to_string(channel);
    if (ref != 0) {
        if (!Known(id))
            m_sim.ReportViolation(which + " bound to released call " + std::to_string(id));
        // Rebinding a busy channel is reported but still performed, so later frees are checked
        // against the newer call.
        if (bound != m_channels.end() && bound->second != id)
            m_sim.ReportViolation(which + " bound to call " + std::to_string(id) + " while bound to call "
                + std::to_string(bound->second));
        m_channels[channel] = id;
    } else if (bound == m_channels.end() || bound->second != id) {
        // A free for an unbound channel, or one carrying another call, is reported and leaves the
        // binding as it is.
        m_sim.ReportViolation(which + " freed for call " + std::to_string(id) + ", bound to "
            + (bound == m_channels.end() ? std::string("no call") : "call " + std::to_string(bound->second)));
    } else {
        m_channels.erase(bound);
    }
}

std::size_t CCallNetwork::Count(std::uint16_t type) const
{
    const auto it = m_counts.find(type);
    // Types never seen give 0 without inserting an entry.
    return it == m_counts.end() ? 0 : it->second;
}

void CCallNetwork::OnSetup(const Frame& f)
{
    ++m_counts[23];
    const auto& p = f.payload;
    // Hook method at 4, duplex at 8, communication type at 20, priority at 32, called party at 40
    // with its digits at 48, mark at 84; 12, 16 and 28 must be zero and 36 must be 2.
    const std::uint32_t hook = GetU32(p, 4), duplex = GetU32(p, 8), comm = GetU32(p, 20);
    // Communication type 1 or 3 is allowed only for a simplex call with hook 0; a priority above
    // 16 is reported.
    if (hook > 1 || duplex > 1 || (comm != 0 && comm != 1 && comm != 3) || GetU32(p, 12) != 0 || GetU32(p, 16) != 0
        || GetU32(p, 28) != 0 || GetU32(p, 36) != 2 || GetU32(p, 32) > 16 || (comm != 0 && (duplex != 0 || hook != 0)))
        m_sim.ReportViolation("malformed outgoing set-up");
    const std::uint32_t mark = GetU32(p, 84);
    // The mark may be 1 only when communication type, duplex and hook are all 0.
    if (mark > 1 || (mark == 1 && (comm != 0 || duplex != 0 || hook != 0)))
        m_sim.ReportViolation("set-up type-4 mark " + std::to_string(mark));
    // Used ranges run 4..12, 20..24, 32..64 (priority through the digits) and 84..88, so a
    // non-zero byte at 12, 16 or 28 is reported here too.
    m_sim.ReportProblem("outgoing set-up", UnusedBytesProblem(p, { { 4, 12 }, { 20, 24 }, { 32, 64 }, { 84, 88 } }));
    m_sim.ReportProblem("set-up called party", AddressProblem(p, 40, 48));
    // Ids are handed out from 100 upward, one per set-up; LastCallId returns the latest.
    const std::uint16_t id = m_nextId++;
    m_live[id] = duplex == 0;
    // A test may have offered a call with this same id, so its hook and group offer state is
    // dropped.
    m_offeredHook.erase(id);
    m_offeredGroup.erase(id);
    m_setups.push_back({ id, hook, duplex != 0, comm, GetU32(p, 32), GetTsi(p, 40) });
    // With connectOutgoing false the call stays live but unanswered, for a test to send its own
    // proceeding, alerting or connect.
    if (!behaviour.connectOutgoing)
        return;
    // Proceeding goes out before connect; Connect also records the voice reference and whether the
    // terminal holds the transmission.
    Proceeding(id);
    Connect(id, behaviour.connectGrant, duplex != 0, behaviour.callTimeoutCode);
}

void CCallNetwork::OnCallFrame(const Frame& f)
{
    ++m_counts[f.type];
    const auto& p = f.payload;
    // Type 89 carries the call id at 164, the others at 0.
    const std::uint16_t id = f.type == 89 ? GetU16(p, 164) : GetU16(p, 0);
    // An id out of range or not live (never set up or offered, or already released) is reported,
    // and the frame gets no further check.
    if (!IsLive(id) || !Known(id)) {
        m_sim.ReportViolation("call message " + std::to_string(f.type) + " for unknown call " + std::to_string(id));
        return;
    }
    // True for simplex; for 21 and 22 the duplex byte must be 0 for simplex and 1 for duplex.
    const bool simplex = m_live[id];
    const bool incoming = m_incoming.count(id) != 0;
    switch (f.type) {
    case 21:
        if (!incoming)
            m_sim.ReportViolation("acknowledge 21 for an outgoing call");
        if (p[4] != (simplex ? 0 : 1))
            m_sim.ReportViolation("acknowledge 21 duplex byte " + std::to_string(p[4]));
        m_sim.ReportProblem("incoming call acknowledge", UnusedBytesProblem(p, { { 0, 2 }, { 4, 5 } }));
        // Only a call with hook signalling waits for the called user, so only
        // it is acknowledged, once; a direct call is through-connected at
        // once, and a group call is in progress when it is offered.
        if (m_offeredGroup.count(id) != 0) {
            m_sim.ReportViolation("acknowledge 21 for group call " + std::to_string(id));
        } else if (const auto o = m_offeredHook.find(id); o != m_offeredHook.end()) {
            if (!o->second)
                m_sim.ReportViolation(
                    "acknowledge 21 for call " + std::to_string(id) + " offered without hook signalling");
            else if (!m_acknowledged.insert(id).second)
                m_sim.ReportViolation("second acknowledge 21 for call " + std::to_string(id));
        }
        break;
    case 22:
        if (!incoming)
            m_sim.ReportViolation("connect 22 for an outgoing call");
        if (p[4] > 1 || p[8] != (simplex ? 0 : 1))
            m_sim.ReportViolation("connect 22 hook " + std::to_string(p[4]) + " duplex " + std::to_string(p[8]));
        m_sim.ReportProblem("incoming call connect", UnusedBytesProblem(p, { { 0, 2 }, { 4, 5 }, { 8, 9 } }));
        // The connect repeats the hook method of the offer; with hook
        // signalling it follows the acknowledge. A group call is not connected.
        if (m_offeredGroup.count(id) != 0) {
            m_sim.ReportViolation("connect 22 for group call " + std::to_string(id));
        } else if (const auto o = m_offeredHook.find(id); o != m_offeredHook.end()) {
            // A call offered with hook signalling must be connected with hook 1 and only after its
            // 21; one offered without it must carry hook 0.
            if (p[4] != (o->second ? 1 : 0))
                m_sim.ReportViolation("connect 22 hook " + std::to_string(p[4]) + " for call " + std::to_string(id)
                    + " offered with hook method " + (o->second ? "1" : "0"));
            else if (o->second && m_acknowledged.count(id) == 0)
                m_sim.ReportViolation("connect 22 before the acknowledge 21 of call " + std::to_string(id));
        }
        break;
    case 89:
        m_sim.ReportProblem("second-table refusal", UnusedBytesProblem(p, { { 164, 167 } }));
        // Only bits 0x78 may be set: 0x08 or 0x78 pass, 0x80 or 0x01 are reported.
        if ((p[166] & ~0x78) != 0)
            m_sim.ReportViolation("second-table refusal flags");
        break;
    case 25:
        if (p[4] > 31)
            m_sim.ReportViolation("disconnect cause " + std::to_string(p[4]));
        // Bit 0 of the word at 48 marks the extended form, which repeats the call id at 60 and
        // carries flags at 62 under the same 0x78 rule.
        if ((GetU32(p, 48) & 1) != 0) {
            if (GetU16(p, 60) != id || (p[62] & ~0x78) != 0)
                m_sim.ReportViolation("extended disconnect fields");
            m_sim.ReportProblem(
                "extended disconnect", UnusedBytesProblem(p, { { 0, 2 }, { 4, 5 }, { 48, 49 }, { 60, 63 } }));
        } else {
            m_sim.ReportProblem("disconnect", UnusedBytesProblem(p, { { 0, 2 }, { 4, 5 } }));
        }
        // The release echoes the disconnect's cause byte; afterwards the id is no longer live, so
        // any later message about it is reported as for an unknown call.
        if (behaviour.releaseOnDisconnect) {
            m_live.erase(id);
            Release(id, p[4]);
        }
        break;
    case 31:
        if (!simplex)
            m_sim.ReportViolation("transmission cease for a duplex call");
        // The terminal loses its hold whether or not the ceased answer is sent.
        m_terminalHolds.erase(id);
        m_sim.ReportProblem("transmission cease", UnusedBytesProblem(p, { { 0, 2 } }));
        if (behaviour.answerCeases)
            TransmissionCeased(id);
        break;
    case 32:
        // The priority is the word at 4 and may be 0 to 4.
        if (GetU32(p, 4) > 4)
            m_sim.ReportViolation("transmission demand priority " + std::to_string(GetU32(p, 4)));
        if (!simplex)
            m_sim.ReportViolation("transmission demand for a duplex call");
        // A terminal that holds the transmission has nothing to demand; it
        // ceases it first.
        if (m_terminalHolds.count(id) != 0)
            m_sim.ReportViolation(
                "transmission demand for call " + std::to_string(id) + " while the terminal holds the transmission");
        m_sim.ReportProblem("transmission demand", UnusedBytesProblem(p, { { 0, 2 }, { 4, 8 } }));
        // The grant names terminal as requester, so a demandGrant of 0 gives the terminal the
        // hold, and a further demand for this call is reported until a cease or another grant
        // clears it.
        if (behaviour.grantDemands)
            TransmissionGranted(id, behaviour.demandGrant, terminal);
        break;
    default:
        break;
    }
}

// A grant 0 to the own terminal gives it the transmission; any other grant
// takes it away.
void CCallNetwork::NoteGrant(std::uint16_t id, bool toTerminal)
{
    if (toTerminal)
        m_terminalHolds.insert(id);
    else
        m_terminalHolds.erase(id);
}

void CCallNetwork::OnDgna(const Frame& f)
{
    ++m_counts[73];
    const auto& p = f.payload;
    // Byte 24 must be 1, the command at 25 at most 4, the group count at 28 at most 40, and bytes
    // 992 and 993 zero; otherwise no answer is sent.
    if (p[24] != 1 || p[25] > 4 || GetU16(p, 28) > 40 || p[992] != 0 || p[993] != 0) {
        m_sim.ReportViolation("malformed DGNA request");
        return;
    }
    const std::uint8_t command = p[25], parameter = p[26];
    // With the maximum of 40 groups, the TSI table at 32 ends at 352 and the digit table from
    // there ends at 992, so the tables never overlap.
    const std::size_t groups = GetU16(p, 28);
    // For commands 0 and 1 byte 26 is not checked; from 2 on it must be 1 to 6.
    if (command >= 2 && (parameter == 0 || parameter > 6))
        m_sim.ReportViolation(
            "DGNA parameter " + std::to_string(parameter) + " for command " + std::to_string(command));
    m_sim.ReportProblem("DGNA request",
        UnusedBytesProblem(p, { { 0, 27 }, { 28, 30 }, { 32, 32 + 8 * groups }, { 352, 352 + 16 * groups } }));
    m_sim.ReportProblem("DGNA target", AddressProblem(p, 0, 8));
    for (std::size_t j = 0; j < groups; ++j)
        m_sim.ReportProblem("DGNA group", AddressProblem(p, 32 + 8 * j, 352 + 16 * j));
    if (!behaviour.answerCommands)
        return;
    // The answer echoes the 24 bytes of the target address and puts the result at 24; bytes 25 to
    // 27 stay zero.
    std::vector<std::uint8_t> answer(28);
    std::copy(p.begin(), p.begin() + 24, answer.begin());
    answer[24] = behaviour.dgnaResult;
    Send(74, answer);
}

void CCallNetwork::OnEnableDisable(const Frame& f)
{
    ++m_counts[65];
    const auto& p = f.payload;
    // Byte 24 must be 1 and byte 25 at most 2; the flags at 26 and 42 are each 0 or 1, with at
    // least one set.
    if (p[24] != 1 || p[25] > 2 || p[26] > 1 || p[42] > 1 || (p[26] == 0 && p[42] == 0)) {
        m_sim.ReportViolation("malformed enable/disable request");
        return;
    }
    m_sim.ReportProblem("enable/disable request", UnusedBytesProblem(p, { { 0, 27 }, { 42, 43 } }));
    m_sim.ReportProblem("enable/disable target", AddressProblem(p, 0, 8));
    if (!behaviour.answerCommands)
        return;
    // Same form as the DGNA answer, one byte shorter: the echoed target, the result at 24, and
    // zeros at 25 and 26.
    std::vector<std::uint8_t> answer(27);
    std::copy(p.begin(), p.begin() + 24, answer.begin());
    answer[24] = behaviour.enableDisableResult;
    Send(66, answer);
}

void CCallNetwork::Proceeding(std::uint16_t id, std::uint32_t setupTimeoutCode)
{
    std::vector<std::uint8_t> p(36);
    PutU16(p, 0, id);
    PutU32(p, 4, setupTimeoutCode);
    Send(16, p);
}

void CCallNetwork::Alerting(std::uint16_t id, std::optional<std::uint32_t> callStatus)
{
    std::vector<std::uint8_t> p(44);
    PutU16(p, 0, id);
    // The word at 8 is always 1; the status flag at 36 and the status at 40 stay zero when
    // callStatus is empty.
    PutU32(p, 8, 1);
    if (callStatus) {
        PutU32(p, 36, 1);
        PutU32(p, 40, *callStatus);
    }
    Send(17, p);
}

void CCallNetwork::Connect(std::uint16_t id, std::uint32_t grant, bool duplex, std::uint32_t callTimeoutCode)
{
    std::vector<std::uint8_t> p(76);
    PutU16(p, 0, id);
    PutU32(p, 4, callTimeoutCode);
    PutU32(p, 8, 1);
    PutU32(p, 12, duplex ? 1 : 0);
    PutU32(p, 16, grant);
    // Voice reference 0x1000 + id (4196 for call 100) is remembered for checking the library's
    // channel assignment; the offers use 0x2000 + id and 0x3000 + id.
    PutU32(p, 72, 0x1000u + id);
    m_voice[id] = 0x1000u + id;
    NoteGrant(id, grant == 0);
    Send(18, p);
}

void CCallNetwork::TransmissionState(std::uint16_t id, std::uint32_t grant, std::uint32_t callTimeoutCode)
{
    std::vector<std::uint8_t> p(16);
    PutU16(p, 0, id);
    PutU32(p, 4, callTimeoutCode);
    PutU32(p, 8, grant);
    NoteGrant(id, grant == 0);
    Send(19, p);
}

void CCallNetwork::OfferIndividualCall(std::uint16_t id, const Tsi& caller, bool hookSignalling, bool duplex)
{
    // An offer resets every record for the id, so a test may offer again with an id it used
    // before; m_live holds true for a simplex offer.
    m_live[id] = !duplex;
    m_incoming.insert(id);
    m_voice[id] = 0x2000u + id;
    m_offeredHook[id] = hookSignalling;
    m_offeredGroup.erase(id);
    m_acknowledged.erase(id);
    m_terminalHolds.erase(id);
    // Hook flag at 8, duplex at 12, byte 48 set, caller TSI at 52, voice reference at 156;
    // everything else is zero.
    std::vector<std::uint8_t> p(192);
    PutU16(p, 0, id);
    PutU32(p, 8, hookSignalling ? 1 : 0);
    PutU32(p, 12, duplex ? 1 : 0);
    p[48] = 1;
    PutTsi(p, 52, caller);
    PutU32(p, 156, 0x2000u + id);
    Send(20, p);
}

void CCallNetwork::OfferGroupCall(std::uint16_t id, const Tsi& caller, std::uint32_t groupSsi, std::uint32_t grant)
{
    // A group call is always simplex; an acknowledge 21 or connect 22 from the library for it is
    // reported.
    m_live[id] = true;
    m_incoming.insert(id);
    m_voice[id] = 0x3000u + id;
    m_offeredHook.erase(id);
    m_offeredGroup.insert(id);
    m_acknowledged.erase(id);
    m_terminalHolds.erase(id);
    std::vector<std::uint8_t> p(192);
    PutU16(p, 0, id);
    // Word 24 is 1, grant at 32, byte 43 set, group SSI at 44, then the same byte 48, caller and
    // voice reference positions as the individual offer.
    PutU32(p, 24, 1);
    PutU32(p, 32, grant);
    p[43] = 1;
    PutU32(p, 44, groupSsi);
    p[48] = 1;
    PutTsi(p, 52, caller);
    PutU32(p, 156, 0x3000u + id);
    Send(20, p);
}

void CCallNetwork::Release(std::uint16_t id, std::uint8_t cause)
{
    // Later messages and channel bindings for the id are reported; its voice reference and
    // incoming mark stay recorded.
    m_live.erase(id);
    m_terminalHolds.erase(id);
    std::vector<std::uint8_t> p(8);
    PutU16(p, 0, id);
    p[4] = cause;
    Send(24, p);
}

void CCallNetwork::Information(std::uint16_t id, std::uint32_t callStatus)
{
    std::vector<std::uint8_t> p(80);
    PutU16(p, 0, id);
    // Flag 1 at 64 marks the call status at 68 as present.
    PutU32(p, 64, 1);
    PutU32(p, 68, callStatus);
    Send(26, p);
}

void CCallNetwork::TransmissionCeased(std::uint16_t id)
{
    std::vector<std::uint8_t> p(8);
    PutU16(p, 0, id);
    // Clearing the hold lets the terminal demand the transmission again without a violation.
    m_terminalHolds.erase(id);
    Send(27, p);
}

void CCallNetwork::TransmissionGranted(
    std::uint16_t id, std::uint32_t grant, const Tsi& requester, std::optional<Tsi> transmitter)
{
    SendGrant(28, id, grant, requester, transmitter);
}

void CCallNetwork::TransmissionGrantedToAnother(
    std::uint16_t id, std::uint32_t grant, const Tsi& requester, std::optional<Tsi> transmitter)
{
    SendGrant(29, id, grant, requester, transmitter);
}

void CCallNetwork::SendGrant(
    std::uint16_t type, std::uint16_t id, std::uint32_t grant, const Tsi& requester, std::optional<Tsi> transmitter)
{
    std::vector<std::uint8_t> p(52);
    PutU16(p, 0, id);
    PutU32(p, 4, grant);
    if (transmitter) {
        PutU32(p, 16, 1);
        PutTsi(p, 20, *transmitter);
    }
    PutTsi(p, 44, requester);
    // The terminal holds only when the grant is 0 and the requester matches terminal in all three
    // fields; a grant of 0 to any other requester, or any other grant, takes the hold away.
    NoteGrant(id,
        grant == 0 && requester.ssi == terminal.ssi && requester.mnc == terminal.mnc && requester.mcc == terminal.mcc);
    Send(type, p);
}

void CCallNetwork::OtherCall(std::uint16_t id)
{
    std::vector<std::uint8_t> p(80);
    // Only the call id is set, at 2; no per-call record changes, so the id need not be known.
    PutU16(p, 2, id);
    Send(91, p);
}

void CCallNetwork::OtherCallReleased(std::uint16_t id)
{
    std::vector<std::uint8_t> p(80);
    // Here the id sits in the last two bytes of the 80.
    PutU16(p, 78, id);
    Send(92, p);
}

} // namespace gwsim
