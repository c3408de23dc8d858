// The machine identifier "hd" of the statistics pings: random once, then kept by the user's registry.
#pragma once

#include "platform/String.h"

#include <cstddef>
#include <cstdint>

/// The identifier of this run; filled once at start-up, only read afterwards.
extern CString g_MachineUid;

/// Where the identifier is kept ("Software\Dravolin" "uid" of the current user on Windows).
class IUidStore {
public:
    virtual ~IUidStore() = default;
    virtual bool ReadUid(CString* uid) = 0;
    virtual bool WriteUid(const CString& uid) = 0;
};

/// Fills buffer with bytes of the system's random source; false when it has none.
using RandomSource = bool (*)(uint8_t* buffer, size_t length);

/// 16 upper-case hexadecimal digits: the first half of the MD5 of the seed.
CString MakeMachineUidFromSeed(const uint8_t* seed, size_t length);

/// The stored identifier when there is one (1 to 260 characters, used as it is); otherwise a new
/// one made from 32 random bytes and stored. It says nothing about the machine's hardware. False
/// when no identifier could be had or the new one could not be stored (it is used for this run).
bool ObtainMachineUid(IUidStore& store, RandomSource random, CString* uid);

/// Fills g_MachineUid from the system's store and random source (online/win32, online/posix).
bool GetMachineUid();
