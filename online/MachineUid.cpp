// The random machine identifier.
#include "online/MachineUid.h"

#include "online/Md5.h"

#include <string>

// Returns a kept identifier unchanged, or makes one from random bytes and stores it, so that later
// runs find the same text.
CString g_MachineUid;

CString MakeMachineUidFromSeed(const uint8_t* seed, size_t length) {
    std::string hex = Md5HexString(std::string(reinterpret_cast<const char*>(seed), length)).substr(0, 16);
    for (char& c : hex)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return CString::FromUtf8(hex);
}

bool ObtainMachineUid(IUidStore& store, RandomSource random, CString* uid) {
    CString stored;
    // An empty text or one of 261 characters counts as absent, and the new identifier is written
    // in its place.
    if (store.ReadUid(&stored) && !stored.IsEmpty() && stored.GetLength() <= 260) {
        *uid = stored;
        return true;
    }
    uint8_t seed[32];
    if (!random || !random(seed, sizeof(seed)))
        return false;
    *uid = MakeMachineUidFromSeed(seed, sizeof(seed));
    return store.WriteUid(*uid);
}
