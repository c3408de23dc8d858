// CAdvSettingDlg: the modal dialog that edits the advanced settings of the next deep scan.
#pragma once

#include "ui/win32/SkinDialog.h"
#include "engine/deepscan/AdvScanSettings.h"

#include <cstdint>

/// Laid out by "dlg_adv_setting.xml". Edits the main window's record in place: one byte range
/// (checked against the source size), the cluster size and the size filter. "btnOk" stores,
/// "btnScan" stores and asks for the scan at once (IsScanNow), "btnClose" turns the record off.
/// Every refused input is an information box over the dialog, which stays open.
class CAdvSettingDlg : public CSkinDialog<> {
public:
    CAdvSettingDlg(uint64_t sourceSize, tagAdvScanSettings* settings);
    ~CAdvSettingDlg() override;

    /// Whether "btnScan" closed the dialog: the deep scan starts with the record then.
    bool IsScanNow() const { return m_ScanNow; }

    void Notify(DuiLib::tagNotifyUI& msg) override;

protected:
    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    void Fill();
    void OnClick(DuiLib::tagNotifyUI& msg);
    void AddRange();
    void OnRangeRowClick(DuiLib::tagNotifyUI& msg);
    void AddRangeRow(const CString& start, const CString& size);
    void CloseBy(int button);
    void ShowCheck(int check);

    uint64_t m_SourceSize;
    tagAdvScanSettings* m_Settings;
    bool m_ScanNow = false;
    bool m_Closing = false;
};
