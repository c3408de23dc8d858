// CFoundFileWindow: the kept file or hit, its data source and title, the dialog's class and close.
#include "preview/win32/FoundFileWindow.h"

#include "app/FileNames.h"
#include "app/LangFile.h"
#include "app/win32/DialogConventions.h"
#include "engine/RecoverMode.h"
#include "preview/PreviewLoader.h"

// Holds one found item for a window and turns it into a data source and a title. KeepFile or
// KeepHit stores the item together with its mode, and SetUpSource and SetTitle later read that
// state, so one of the two must have succeeded first. The mode decides which half of the state the
// source gets: the hit in deep-scan mode, otherwise the file with its volume and partition.
CFoundFileWindow::CFoundFileWindow(const char16_t* layout, const char16_t* titleLabel)
    : m_Layout(layout), m_TitleLabel(titleLabel) {}

CFoundFileWindow::~CFoundFileWindow() = default;

const char16_t* CFoundFileWindow::GetWindowClassName() const {
    return kDialogClassName;
}

UINT CFoundFileWindow::GetClassStyle() const {
    return kDialogClassStyle;
}

CString CFoundFileWindow::GetSkinFolder() {
    return GetSkinFolderPath();
}

CString CFoundFileWindow::GetSkinFile() {
    return MakeSkinFileName(m_Layout);
}

LRESULT CFoundFileWindow::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
    ::DestroyWindow(m_hWnd);
    handled = TRUE;
    return 0;
}

bool CFoundFileWindow::KeepFile(const CFileItem* item, const tagScanVolume* volume, int mode,
                                const tagPreviewPartition* partition) {
    if (!item)
        return false;
    // Only the pointer is kept, so the item must outlive this window's use of it; the volume and
    // the partition are copied.
    m_Item = item;
    m_HasVolume = volume != nullptr;
    if (volume)
        m_Volume = *volume;
    m_HasPartition = partition != nullptr;
    if (partition)
        m_Partition = *partition;
    m_Mode = mode;
    return true;
}

bool CFoundFileWindow::KeepHit(const CRawFile* source, const tagDeepScanHit* hit, int mode, bool isDisk) {
    if (!hit)
        return false;
    m_Hit.m_Hit = *hit;
    // The hit is copied above, but the source is borrowed and must stay open while the window
    // reads from it.
    m_Hit.m_Source = source;
    m_Hit.m_IsDisk = isDisk;
    m_HasHit = true;
    m_Mode = mode;
    return true;
}

void CFoundFileWindow::SetUpSource(CPreviewDataSource* source, bool withExtension) const {
    if (m_Mode == kRecoverModeDeepScan)
        source->SetHit(m_HasHit ? &m_Hit : nullptr, m_Mode, withExtension);
    else
        source->SetSource(m_HasVolume ? &m_Volume : nullptr, m_HasPartition ? &m_Partition : nullptr, m_Item,
                          m_Mode);
}

void CFoundFileWindow::SetTitle() {
    if (DuiLib::CControlUI* label = FindControl(m_TitleLabel))
        label->SetText(PreviewTitleOfItem(GetLangText(u"PreviewTitle"), m_Mode,
                                          m_HasHit ? &m_Hit.m_Hit : nullptr, m_Item));
}

uint64_t CFoundFileWindow::KeptSize() const {
    return PreviewSizeOfItem(m_Mode, m_HasHit ? &m_Hit.m_Hit : nullptr, m_Item);
}
