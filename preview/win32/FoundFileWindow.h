// CFoundFileWindow: what the preview window and the media player share: the found file they show.
#pragma once

#include "app/win32/WindowImplBaseShw.h"
#include "preview/PreviewDataSource.h"

/// The base of the windows that show one found file or deep-scan hit: it keeps what the opener hands
/// over, points a data source at it, writes the title, and is a skinned dialog of the layout it is
/// made with, which closes by destroying itself.
class CFoundFileWindow : public WindowImplBaseShw {
public:
    /// layout: the skin's layout name; titleLabel: the label that shows the file's name and size.
    CFoundFileWindow(const char16_t* layout, const char16_t* titleLabel);
    ~CFoundFileWindow() override;

    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

protected:
    const char16_t* GetWindowClassName() const override;
    UINT GetClassStyle() const override;
    CString GetSkinFolder() override;
    CString GetSkinFile() override;

    /// Keeps a found file of modes 1 to 5 (partition: the lost partition of mode 5, or null); false,
    /// keeping nothing, when item is null.
    bool KeepFile(const CFileItem* item, const tagScanVolume* volume, int mode,
                  const tagPreviewPartition* partition);
    /// Keeps a deep-scan hit on the source the deep scan read; false, keeping nothing, when hit is null.
    bool KeepHit(const CRawFile* source, const tagDeepScanHit* hit, int mode, bool isDisk);
    /// Points the source at the kept file or hit; withExtension as CPreviewDataSource::SetHit.
    void SetUpSource(CPreviewDataSource* source, bool withExtension) const;
    /// Shows the kept file's name and size in the title label.
    void SetTitle();
    /// The kept file's or hit's size, as the title shows it.
    uint64_t KeptSize() const;

private:
    const char16_t* m_Layout;
    const char16_t* m_TitleLabel;
    int m_Mode = 0;
    const CFileItem* m_Item = nullptr;
    tagScanVolume m_Volume;
    bool m_HasVolume = false;
    tagPreviewPartition m_Partition;
    bool m_HasPartition = false;
    tagPreviewHit m_Hit;
    bool m_HasHit = false;
};
