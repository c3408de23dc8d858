// CRecoverVolumeCache: the volume a recoverer keeps open from one call to the next.
#pragma once

#include "engine/recovery/RecoverFile.h"
#include "engine/RecoverMode.h"

#include <memory>

/// Opening a volume reads and checks its boot sector (and for NTFS the MFT's own record), so a
/// recoverer keeps the last one and opens another only when a call names a different volume: a
/// lost partition by its drive and offset, any other by its drive letter.
template <class TVolume> class CRecoverVolumeCache {
public:
    /// The volume of the call, or null when the call names none. openLetter(letter) and
    /// openLost(drive, offset) make a volume as a std::unique_ptr to TVolume or to a class derived from it.
    template <class TOpenLetter, class TOpenLost>
    TVolume* Get(const tagScanVolume* volume, const tagLostPartitionVolume* lost, int mode, TOpenLetter openLetter,
                 TOpenLost openLost) {
        tagRecoverVolumeKey key;
        if (mode == kRecoverModeLostPartition) {
            if (!lost)
                return nullptr;
            key = {0, lost->m_Drive, lost->m_StartOffset};
        } else {
            key.m_Letter = RecoverDriveLetter(volume);
            if (key.m_Letter == 0)
                return nullptr;
        }
        if (m_Volume && m_Key == key)
            return m_Volume.get();
        m_Volume.reset();
        if (mode == kRecoverModeLostPartition)
            m_Volume = openLost(lost->m_Drive, lost->m_StartOffset);
        else
            m_Volume = openLetter(key.m_Letter);
        m_Key = key;
        return m_Volume.get();
    }

private:
    std::unique_ptr<TVolume> m_Volume;
    tagRecoverVolumeKey m_Key;
};
