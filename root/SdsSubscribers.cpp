/*
 * Tells whether a TSI is an individual subscriber by looking its SSI up in the downloaded
 * register, for addresses in the own network only.
 */
#include "root/SdsSubscribers.h"

#include "core/ApiState.h"
#include "register/RegisterDownload.h"
#include "register/RegisterLookups.h"

bool CLibrarySdsSubscribers::IsIndividual(const TetraAddress& tsi)
{
    if (tsi.kind != TETRA_ADDRESS_TSI || !m_state.IsRegisterDownloaded())
        return false;
    // The register is the own network's: the same SSI elsewhere is another party.
    const TetraAddress own = m_state.GetOwnTsi();
    if (own.kind != TETRA_ADDRESS_TSI || tsi.u.tsi.mnc != own.u.tsi.mnc || tsi.u.tsi.mcc != own.u.tsi.mcc)
        return false;
    SsiRecord record {};
    // A failed lookup, like a group record, counts as not individual.
    return RegisterGetSsiRecord(m_register.Register(), tsi.u.tsi.ssi, &record) == RegisterLookupResult::Ok
        && record.kind != SSI_KIND_GROUP;
}
