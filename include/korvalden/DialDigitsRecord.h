/*
 * PackedDialDigits, the packed form of dialled digits: a plain C record, so
 * that the text library and the library's C interface share one definition.
 */
#ifndef KORVALDEN_DIAL_DIGITS_RECORD_H
#define KORVALDEN_DIAL_DIGITS_RECORD_H

#include <stdint.h>

#pragma pack(push, 1)

/* Up to 30 four-bit digits, high nibble first: 0-9, 10 '*', 11 '#', 12 '+',
 * 13 'D', 14 'E', 15 'F'. */
typedef struct PackedDialDigits {
    uint8_t count;
    uint8_t digits[15];
} PackedDialDigits;

#pragma pack(pop)

#endif
