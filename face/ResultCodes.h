// The C face's numbers for a module's typed results. Each export keeps a
// small table of its own beside it, so one result may give different numbers
// in different exports, as the interface has always had it.
#pragma once

#include <cstddef>
#include <cstdint>

template <class Result> struct ResultCode {
    Result result;
    std::int32_t code;
};

// The code of result in table. A table lists the results its export can
// meet and ends with its failure: a result it does not name gives the last
// row's code.
template <class Result, std::size_t N>
constexpr std::int32_t CodeOf(const ResultCode<Result> (&table)[N], Result result)
{
    for (const ResultCode<Result>& row : table)
        if (row.result == result)
            return row.code;
    return table[N - 1].code;
}
