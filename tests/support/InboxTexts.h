// The message texts of an SDS inbox file, one entry per item in use, read
// while nothing else has the file open.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sds/SdsStore.h"

inline std::multiset<std::string> InboxTexts(const std::string& file)
{
    CSdsInbox store(file);
    EXPECT_EQ(store.Open(), SdsStoreResult::Ok);
    std::multiset<std::string> texts;
    for (int n = 0; n < kSdsStoreRecords; ++n) {
        const SdsInboxRecord& record = store.Record(n);
        // The text follows the coding byte.
        if (record.inUse)
            texts.insert(reinterpret_cast<const char*>(record.item.userData + 1));
    }
    static_cast<void>(store.Close());
    return texts;
}
