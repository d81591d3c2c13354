// A host table over records a test holds: the register's records and
// counts, a download pass, a scripted cursor of updates with the results
// that end each tick, the user information, and the command lines and
// reload requests the window hands back. One fake is current at a time (the
// table is plain C functions without a context).
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gui/host/GuiHostApi.h"

namespace guitest {

class CFakeGuiHost;

// One entry of the update cursor or of a download pass. Defaulted, it is a put of type 0 with key
// 0.
struct FakeUpdate {
    std::uint32_t type = 0;
    std::uint32_t action = SUBSCRIBER_ACTION_PUT;
    std::uint32_t key = 0;
    // The change of the register that the update announces, made as the
    // cursor hands the update out; none when the test made it already.
    std::function<void(CFakeGuiHost&)> apply;
};

// Every function in the table reaches its instance through Current(), so constructing a fake makes
// it the one the table serves. A second live fake takes the table over from the first.
class CFakeGuiHost {
public:
    CFakeGuiHost()
    {
        Current() = this;
        // The table is value-initialised first, so every entry not assigned below stays empty. The
        // lambdas capture nothing, which lets them convert to plain function pointers.
        m_table = GuiHostApi {};
        m_table.version = KORVALDEN_GUI_HOST_API_VERSION;
        m_table.size = sizeof(GuiHostApi);
        m_table.LogLine = [](const char*) {};
        // Reload requests are kept in call order, one byte per request, for the test to inspect.
        m_table.RequestRegisterReload = [](std::uint8_t value) { Current()->reloads.push_back(value); };
        // Both send entries go through Command, so lines from either path land in commands and
        // both return commandResult.
        m_table.SendCommand = [](const char* text) { return Current()->Command(text); };
        m_table.SendCommandText = [](const char* text) { return Current()->Command(text); };
        m_table.InitDownload = [] { return Current()->InitDownload(); };
        m_table.GetNextDownload
            = [](std::uint32_t* type, std::uint32_t* key) { return Current()->NextDownload(type, key); };
        m_table.GetUpdate = [](std::uint32_t* type, std::uint32_t* action, std::uint32_t* key) {
            return Current()->NextUpdate(type, action, key);
        };
        m_table.GetHomeProfileCount
            = [](std::uint32_t organization) { return Current()->CountProfiles(organization, false); };
        m_table.GetAssociatedProfileCount
            = [](std::uint32_t organization) { return Current()->CountProfiles(organization, true); };
        // Counts SSIs whose profile field equals the asked profile, and returns 0 when none does.
        m_table.GetProfileSsiCount = [](std::uint32_t profile) {
            std::int32_t n = 0;
            for (const auto& [ssi, record] : Current()->ssis)
                n += record.profile == profile ? 1 : 0;
            return n;
        };
        // Returns -1 until a test has set user, for example through SetOwnSsi; after that it
        // copies the stored record out.
        m_table.GetUserInformation = [](KorvaldenApiUserInformation* record) {
            if (!Current()->user)
                return -1;
            *record = *Current()->user;
            return 0;
        };
        // Returns 0 and leaves the record untouched.
        m_table.GetConnectionStatus = [](KorvaldenApiConnectionRecord*) { return 0; };
        // Record reads share Read, so every record type is refused with -2 before downloaded is
        // set and with -4 for a key that isn't in its map.
        m_table.GetOrganizationRecord = [](std::uint32_t number, OrganizationRecord* record) {
            return Current()->Read(Current()->organizations, number, record);
        };
        m_table.GetProfileRecord = [](std::uint32_t number, ProfileRecord* record) {
            return Current()->Read(Current()->profiles, number, record);
        };
        m_table.GetSsiRecord
            = [](std::uint32_t ssi, SsiRecord* record) { return Current()->Read(Current()->ssis, ssi, record); };
        m_table.GetRegistrationRecord = [](std::uint32_t ssi, RegistrationRecord* record) {
            return Current()->Read(Current()->registrations, ssi, record);
        };
    }
    // Clears the pointer only while this fake is still current, so destroying an older fake after
    // a newer one leaves the newer one served.
    ~CFakeGuiHost()
    {
        if (Current() == this)
            Current() = nullptr;
    }
    CFakeGuiHost(const CFakeGuiHost&) = delete;
    CFakeGuiHost& operator=(const CFakeGuiHost&) = delete;

    const GuiHostApi& Table() const { return m_table; }

    // ---- The register ----
    std::map<std::uint32_t, OrganizationRecord> organizations;
    std::map<std::uint32_t, ProfileRecord> profiles;
    std::map<std::uint32_t, SsiRecord> ssis;
    std::map<std::uint32_t, RegistrationRecord> registrations;
    // Gates Read, InitDownload and NextDownload with -2, and decides whether an exhausted update
    // cursor answers -3 or -2.
    bool downloaded = false;

    // Fixes capacity at 24 and clips the length. A 30-character text keeps its first 24
    // characters; bytes past the length are whatever the record already held, which the Add
    // helpers zero.
    static void SetText(RegisterText24& field, const std::string& text)
    {
        field.capacity = 24;
        field.length = static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 24));
        std::memcpy(field.text, text.data(), field.length);
    }
    // Replaces any earlier organization with the same number. The returned reference points into
    // the std::map, so a test can set further fields and they reach the register.
    OrganizationRecord& AddOrganization(std::uint16_t number, const std::string& description)
    {
        OrganizationRecord r {};
        r.inUse = 1;
        r.number = number;
        SetText(r.description, description);
        return organizations[number] = r;
    }
    // Same pattern as AddOrganization; the home organization is what GetHomeProfileCount counts
    // by.
    ProfileRecord& AddProfile(std::uint16_t number, std::uint16_t home, const std::string& description)
    {
        ProfileRecord r {};
        r.inUse = 1;
        r.number = number;
        r.homeOrganization = home;
        SetText(r.description, description);
        return profiles[number] = r;
    }
    // The profile given here is what GetProfileSsiCount matches on.
    SsiRecord& AddSsi(std::uint32_t ssi, std::uint8_t kind, std::uint16_t profile, const std::string& description)
    {
        SsiRecord r {};
        r.inUse = 1;
        r.kind = kind;
        r.ssi = ssi;
        r.profile = profile;
        SetText(r.description, description);
        return ssis[ssi] = r;
    }

    // The download pass: every record in the order organizations, profiles,
    // SSIs (the register's own order), unless a test gives its own.
    std::optional<std::vector<FakeUpdate>> downloadOrder;

    // ---- The update cursor ----
    // Each tick reads updates until the queue is empty, then gets the front
    // of endResults (or -3 when there is none).
    std::deque<FakeUpdate> updates;
    // Once updates is empty, each call takes one result from the front. A test can therefore
    // script several ticks, for example {-3, -2} ends the first tick with -3 and the second with
    // -2.
    std::deque<std::int32_t> endResults;
    // Queues a put without an apply step, so the test must already have changed the register
    // itself.
    void Put(std::uint32_t type, std::uint32_t key) { updates.push_back({ type, SUBSCRIBER_ACTION_PUT, key, {} }); }
    void Delete(std::uint32_t type, std::uint32_t key)
    {
        updates.push_back({ type, SUBSCRIBER_ACTION_DELETE, key, {} });
    }

    // ---- What the window hands back ----
    std::optional<KorvaldenApiUserInformation> user;
    std::vector<std::string> commands;
    std::int32_t commandResult = 0;
    std::vector<std::uint8_t> reloads;
    // Counts every InitDownload call, including those refused because downloaded is false.
    int initDownloads = 0;

    // Replaces any earlier user with a record whose fields are all zero except ownSsi.
    void SetOwnSsi(std::uint32_t ssi)
    {
        KorvaldenApiUserInformation u {};
        u.ownSsi = ssi;
        user = u;
    }

private:
    // A function-local static shared by all instances; it is the only link between the table's
    // plain functions and a fake.
    static CFakeGuiHost*& Current()
    {
        static CFakeGuiHost* current = nullptr;
        return current;
    }

    template <typename Record>
    std::int32_t Read(const std::map<std::uint32_t, Record>& table, std::uint32_t key, Record* record) const
    {
        if (!downloaded)
            return -2;
        const auto found = table.find(key);
        if (found == table.end())
            return -4;
        *record = found->second;
        return 0;
    }

    std::int32_t Command(const char* text)
    {
        commands.emplace_back(text);
        return commandResult;
    }

    // Each call throws away what was left of the previous pass. With downloadOrder set, the test's
    // entries are copied as given. Otherwise the maps' ascending key order is used inside each
    // type: organizations {3, 1}, profile {5} and SSI {1001} give org 1, org 3, profile 5, SSI
    // 1001.
    std::int32_t InitDownload()
    {
        ++initDownloads;
        if (!downloaded)
            return -2;
        m_pass.clear();
        if (downloadOrder) {
            m_pass.assign(downloadOrder->begin(), downloadOrder->end());
            return 0;
        }
        for (const auto& [number, record] : organizations)
            m_pass.push_back({ SUBSCRIBER_RECORD_ORGANIZATION, SUBSCRIBER_ACTION_PUT, number, {} });
        for (const auto& [number, record] : profiles)
            m_pass.push_back({ SUBSCRIBER_RECORD_PROFILE, SUBSCRIBER_ACTION_PUT, number, {} });
        for (const auto& [ssi, record] : ssis)
            m_pass.push_back({ SUBSCRIBER_RECORD_SSI, SUBSCRIBER_ACTION_PUT, ssi, {} });
        return 0;
    }

    // Hands out only type and key, so a download entry's action and apply step are never used.
    // After the last entry every call returns -3 until InitDownload rebuilds the pass.
    std::int32_t NextDownload(std::uint32_t* type, std::uint32_t* key)
    {
        if (!downloaded)
            return -2;
        if (m_pass.empty())
            return -3;
        *type = m_pass.front().type;
        *key = m_pass.front().key;
        m_pass.pop_front();
        return 0;
    }

    // The apply step runs before the outputs are filled, so by the time the caller reads the
    // announced record the register already shows the change.
    std::int32_t NextUpdate(std::uint32_t* type, std::uint32_t* action, std::uint32_t* key)
    {
        if (!updates.empty()) {
            const FakeUpdate update = updates.front();
            updates.pop_front();
            if (update.apply)
                update.apply(*this);
            *type = update.type;
            *action = update.action;
            *key = update.key;
            return 0;
        }
        if (endResults.empty())
            return downloaded ? -3 : -2;
        const std::int32_t result = endResults.front();
        endResults.pop_front();
        return result;
    }

    // Home counting compares homeOrganization. Associated counting adds one per matching slot, so
    // a profile listing the organization twice counts twice. Zero slots are skipped, which makes
    // organization 0 always count 0 in that mode.
    std::int32_t CountProfiles(std::uint32_t organization, bool associated) const
    {
        std::int32_t n = 0;
        for (const auto& [number, record] : profiles) {
            if (!associated)
                n += record.homeOrganization == organization ? 1 : 0;
            else
                for (std::uint16_t a : record.associatedOrganizations)
                    n += a == organization && a != 0 ? 1 : 0;
        }
        return n;
    }

    GuiHostApi m_table {};
    // The current download pass, filled by InitDownload and drained from the front by
    // NextDownload.
    std::deque<FakeUpdate> m_pass;
};

} // namespace guitest
