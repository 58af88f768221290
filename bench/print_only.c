/* Baseline for measurements: a C program that only prints the same 62
 * lines as cpcache, with one write of a constant string. */
#include <stdio.h>

/* Two lines for misses, then two for each of 30 codepoints, make the 62. The first pair shows the
   bytes CE BA, their count 2 and the codepoint: 0x0E * 64 + 0x3A = 954. The space after each
   escape also ends it, since a hex escape takes in every hex digit that follows. */
static const char trace[] =
    "no element\nnot present\n"
    "\xce\xba (2) -> 954\ngot 954\n"
    "\xe1\xbd\xb9 (3) -> 8057\ngot 8057\n"
    "\xcf\x83 (2) -> 963\ngot 963\n"
    "\xce\xbc (2) -> 956\ngot 956\n"
    "\xce\xb5 (2) -> 949\ngot 949\n"
    "  (1) -> 32\ngot 32\n"
    "c (1) -> 99\ngot 99\n"
    "i (1) -> 105\ngot 105\n"
    "a (1) -> 97\ngot 97\n"
    "o (1) -> 111\ngot 111\n"
    "  (1) -> 32\ngot 32\n"
    "m (1) -> 109\ngot 109\n"
    "a (1) -> 97\ngot 97\n"
    "m (1) -> 109\ngot 109\n"
    "m (1) -> 109\ngot 109\n"
    "a (1) -> 97\ngot 97\n"
    "  (1) -> 32\ngot 32\n"
    "@ (1) -> 64\ngot 64\n"
    "\xc3\xa0 (2) -> 224\ngot 224\n"
    "` (1) -> 96\ngot 96\n"
    "` (1) -> 96\ngot 96\n"
    "\xc2\xb2 (2) -> 178\ngot 178\n"
    "` (1) -> 96\ngot 96\n"
    "\xc2\xb2 (2) -> 178\ngot 178\n"
    "a (1) -> 97\ngot 97\n"
    "a (1) -> 97\ngot 97\n"
    "s (1) -> 115\ngot 115\n"
    "\xc2\xb3 (2) -> 179\ngot 179\n"
    "\xc2\xb3 (2) -> 179\ngot 179\n"
    "\xc2\xb2 (2) -> 178\ngot 178\n";

int main(void) {
    /* The text ends in its own newline; puts would add another. */
    fputs(trace, stdout);
    return 0;
}
