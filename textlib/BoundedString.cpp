#include "textlib/BoundedString.h"

// The capacities in use are instantiated once here.
template class CBoundedString<16>;
template class CBoundedString<24>;
template class CBoundedString<32>;
template class CBoundedString<64>;
template class CBoundedString<128>;
template class CBoundedString<380>;
template class CBoundedString<512>;
template class CBoundedString<1024>;
template class CBoundedString<4096>;
