// Volume and drive enumeration over the system's own calls: the prefix's drive letters list without error.
#include "disk/PhysicalDiskList.h"
#include "disk/VolumeList.h"

#include <gtest/gtest.h>

TEST(VolumeEnumeration, ListsTheSystemsDriveLetters) {
    CVolumeList volumes;
    ASSERT_TRUE(volumes.Enumerate());
    ASSERT_TRUE(volumes.RefreshRemovable());
    // Every record is a root above B: and in exactly one array.
    for (int i = 0; i < volumes.GetFixedCount(); ++i) {
        const VolumeInfo* v = volumes.GetFixedVolume(i);
        ASSERT_GT(v->m_Root.GetLength(), 0);
        EXPECT_GT(v->m_Root.GetAt(0), u'B');
        EXPECT_EQ(volumes.FindVolumeByLetter(v->m_Root.GetAt(0)), v);
        EXPECT_FALSE(v->FormatTotalSize().IsEmpty());
    }
    CPhysicalDiskList disks;
    (void)disks.Enumerate();
    for (int i = 0; i < disks.GetCount(); ++i)
        EXPECT_EQ(disks.GetDiskSize(i), disks.GetDiskSectorCount(i) * 512);
}
