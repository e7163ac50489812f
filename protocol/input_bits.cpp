// Conversion between ControlInput and the input bits.
#include "protocol/input_bits.h"

// Turns a keypad direction and button flags into one 16-bit word and back. Encoding starts from
// zero and ORs in the buttons, so direction 9 with button 1 gives 0x8006; a direction of 5 or
// outside 1 to 9 sets no direction bit, and any nonzero button counts as pressed.
uint16_t EncodeInputBits(const ControlInput& input) {
    uint16_t bits = 0;
    switch (input.direction) {
    case 1:
        bits = kInputLeft | kInputDown;
        break;
    case 2:
        bits = kInputDown;
        break;
    case 3:
        bits = kInputRight | kInputDown;
        break;
    case 4:
        bits = kInputLeft;
        break;
    case 6:
        bits = kInputRight;
        break;
    case 7:
        bits = kInputLeft | kInputUp;
        break;
    case 8:
        bits = kInputUp;
        break;
    case 9:
        bits = kInputRight | kInputUp;
        break;
    default:
        break;
    }
    for (int b = 1; b <= kControlButtonCount; ++b) {
        if (input.buttons[b - 1])
            bits |= InputButtonBit(b);
    }
    return bits;
}

ControlInput DecodeInputBits(uint16_t bits) {
    ControlInput input;
    bool left = bits & kInputLeft, up = bits & kInputUp, right = bits & kInputRight, down = bits & kInputDown;
    // Opposite bits are settled by the order of the tests: up beats down and left beats right, so
    // left and right together decode to 4.
    if (up)
        input.direction = left ? 7 : right ? 9 : 8;
    else if (down)
        input.direction = left ? 1 : right ? 3 : 2;
    else
        input.direction = left ? 4 : right ? 6 : kDirectionNeutral;
    for (int b = 1; b <= kControlButtonCount; ++b)
        input.buttons[b - 1] = (bits & InputButtonBit(b)) ? 1 : 0;
    return input;
}
