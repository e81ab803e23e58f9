// The one table of key names: letters, digits, the punctuation of a US
// keyboard, the function keys and the keys around them.
#include "common/key_names.h"

#include <cstring>

// Ties each key's script name, virtual-key code and printed label together in one row, and finds a
// row from either its code or its name by walking the table from the top. Both lookups return a
// pointer into this constant array, so the caller neither frees nor copies it, and null when no
// row matches. Letters and digits use their own character as the code. Codes and names must stay
// unique, because the first match wins and a second row would be out of reach.
const key_name key_names[] = {
    {"a", 'A', "A"}, {"b", 'B', "B"}, {"c", 'C', "C"}, {"d", 'D', "D"}, {"e", 'E', "E"}, {"f", 'F', "F"},
    {"g", 'G', "G"}, {"h", 'H', "H"}, {"i", 'I', "I"}, {"j", 'J', "J"}, {"k", 'K', "K"}, {"l", 'L', "L"},
    {"m", 'M', "M"}, {"n", 'N', "N"}, {"o", 'O', "O"}, {"p", 'P', "P"}, {"q", 'Q', "Q"}, {"r", 'R', "R"},
    {"s", 'S', "S"}, {"t", 'T', "T"}, {"u", 'U', "U"}, {"v", 'V', "V"}, {"w", 'W', "W"}, {"x", 'X', "X"},
    {"y", 'Y', "Y"}, {"z", 'Z', "Z"},
    {"0", '0', "0"}, {"1", '1', "1"}, {"2", '2', "2"}, {"3", '3', "3"}, {"4", '4', "4"},
    {"5", '5', "5"}, {"6", '6', "6"}, {"7", '7', "7"}, {"8", '8', "8"}, {"9", '9', "9"},
    {"comma", 0xBC, ","}, {"period", 0xBE, "."}, {"minus", 0xBD, "-"}, {"equals", 0xBB, "="},
    {"semicolon", 0xBA, ";"}, {"slash", 0xBF, "/"}, {"grave", 0xC0, "`"}, {"leftbracket", 0xDB, "["},
    {"backslash", 0xDC, "\\"}, {"rightbracket", 0xDD, "]"}, {"quote", 0xDE, "'"},
    {"space", 0x20, "Space"}, {"enter", 0x0D, "Enter"}, {"tab", 0x09, "Tab"}, {"backspace", 0x08, "Backspace"},
    {"esc", 0x1B, "Esc"}, {"pause", 0x13, "Pause"},
    {"left", 0x25, "Left"}, {"up", 0x26, "Up"}, {"right", 0x27, "Right"}, {"down", 0x28, "Down"},
    {"insert", 0x2D, "Insert"}, {"delete", 0x2E, "Delete"}, {"home", 0x24, "Home"}, {"end", 0x23, "End"},
    {"pageup", 0x21, "PageUp"}, {"pagedown", 0x22, "PageDown"},
    {"lshift", 0xA0, "LShift"}, {"rshift", 0xA1, "RShift"}, {"lctrl", 0xA2, "LCtrl"}, {"rctrl", 0xA3, "RCtrl"},
    {"lalt", 0xA4, "LAlt"}, {"ralt", 0xA5, "RAlt"},
    {"f1", 0x70, "F1"}, {"f2", 0x71, "F2"}, {"f3", 0x72, "F3"}, {"f4", 0x73, "F4"}, {"f5", 0x74, "F5"},
    {"f6", 0x75, "F6"}, {"f7", 0x76, "F7"}, {"f8", 0x77, "F8"}, {"f9", 0x78, "F9"}, {"f10", 0x79, "F10"},
    {"f12", 0x7B, "F12"},
};
// Taken from the array itself, so a new row needs no edit here. It has to be worked out in this
// file, since the header declares the array without its length.
const int key_name_count = static_cast<int>(sizeof key_names / sizeof key_names[0]);

const key_name* key_by_vk(int vk)
{
    for (const key_name& k : key_names)
        if (k.vk == vk)
            return &k;
    return nullptr;
}

// The match is exact and case-sensitive: "f2" gives the row with 0x71, "F2" gives null. name must
// not be null, as strcmp reads it.
const key_name* key_by_name(const char* name)
{
    for (const key_name& k : key_names)
        if (std::strcmp(k.name, name) == 0)
            return &k;
    return nullptr;
}
