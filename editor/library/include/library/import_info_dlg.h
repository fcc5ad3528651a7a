// CDlgImportInfo: the page "多周期指标" of the strategy information window:
// the indicators of other periods that the strategy in front imports, one
// row each under "名称", "周期", "引用名", "输入参数". UpdateImportInfo fills
// the list again from the imported-indicator registry's list of the active
// strategy (empty without one). Window thread.
#pragma once

#include <QWidget>

class CReGridCtrl;
class ImportIndicatorRegistry;

class CDlgImportInfo : public QWidget {
 public:
  // `imports` may be null (no registry: the list stays empty).
  explicit CDlgImportInfo(ImportIndicatorRegistry* imports, QWidget* parent = nullptr);

  void UpdateImportInfo();
  CReGridCtrl* Grid() const { return m_grid; }

 private:
  ImportIndicatorRegistry* m_imports;
  CReGridCtrl* m_grid = nullptr;
};
