// The keys the game can be played with, each under one name: the name the
// key script, the keys file and the help all use, its virtual-key code (the
// key's identity on every front-end) and the label printed on it.
#pragma once

struct key_name {
    const char* name;  // in key scripts and the keys file: "z", "comma", "f2", "esc", "pause"
    int vk;            // virtual-key code
    const char* label; // as the help and the controls show it: "Z", ",", "F2", "Esc"
};

extern const key_name key_names[];
extern const int key_name_count;

// The entry of virtual-key code vk, or null for a key without a name.
const key_name* key_by_vk(int vk);

// The entry named name (lower case, as the table has it), or null.
const key_name* key_by_name(const char* name);
