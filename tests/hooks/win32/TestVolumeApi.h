// The test build's volume calls: the system's, with a fixture disk image standing for drive 0.
#pragma once

#include "platform/VolumeApi.h"

/// The system's calls, except that, when the environment names one, a disk image stands for
/// "\\.\PhysicalDrive0" (DRAVOLIN_TEST_DISK0, its Windows path) and a drive letter lies on it
/// (DRAVOLIN_TEST_DISK0_VOLUME, "M"): Wine answers neither the device-number nor the length request
/// of a mapped image, so these two are answered here.
IVolumeApi& GetTestVolumeApi();
