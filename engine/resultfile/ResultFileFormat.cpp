// The device paths and the source measure of scan-result files.
#include "engine/resultfile/ResultFileFormat.h"

#include "engine/RecoverMode.h"
#include "platform/Format.h"
#include "platform/RawFile.h"

bool IsDriveLetter(char16_t ch) {
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

CString MakeVolumeDevicePath(char16_t letter) {
    return CString(u"\\\\.\\") + letter + u":";
}

CString MakeDriveDevicePath(int number) {
    return FormatText(u"%s%d", kDrivePathPrefix, number);
}

CString GetResultSourcePath(const tagResultSource& source) {
    const bool volume = (source.m_Mode >= kRecoverModeDeleted && source.m_Mode <= kRecoverModeRecycleBin) ||
                        (source.m_Mode == kRecoverModeDeepScan && source.m_SourceKind == kResultSourceVolume);
    return volume ? MakeVolumeDevicePath(source.m_DriveLetter) : MakeDriveDevicePath(source.m_DiskNumber);
}

uint32_t MeasureSourceSize(const CString& devicePath, uint64_t* size) {
    CRawFile source;
    if (const uint32_t error = source.Open(devicePath))
        return error;
    return source.GetSize(size);
}

int LoadedRecoverMode(int fileMode) {
    return fileMode == kRecoverModeRemovable ? kRecoverModeDeleted : fileMode;
}
