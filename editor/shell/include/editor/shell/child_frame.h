// CChildFrame: the tab of one strategy in the main frame's document area (a
// QMdiSubWindow of a tabbed QMdiArea). It keeps the rest of the editor in
// step with the strategies open:
//
// - closed by the user (the tab's cross, 关闭策略): a changed strategy is
//   asked about first ("是否保存更改?", captioned with its title; Yes saves,
//   No drops the changes, Cancel keeps the tab, and so does a save that
//   failed); then its name leaves the opened-file list; and when it was the
//   last strategy window, the strategy-information window hides, the output
//   pane empties and the record of the strategy under edit is reset;
// - closed by the editor's exit (CloseAsked): nothing asked, nothing removed,
//   so the list offers the strategies again at the next start;
// - activated: the imported-indicator registry's active strategy becomes its
//   title and "update_script_info" is raised. Deactivation does neither.
//
// A subclass holds the document and answers for it. Window thread.
#pragma once

#include <QMdiSubWindow>

#include <functional>
#include <string>

class COutputWnd;
class FormulaStore;
class ImportIndicatorRegistry;

// What the strategy windows share, set up by the main frame; it outlives them.
struct ChildFrameSite {
  FormulaStore* store = nullptr;               // the user's opened-file list; the record under edit
  COutputWnd* output = nullptr;                // emptied when the last strategy closes
  ImportIndicatorRegistry* imports = nullptr;  // its active strategy follows the tab in front
  // Hides the strategy-information window and clears its tab, when there is one.
  std::function<void()> hidePolicyInfo;
};

class CChildFrame : public QMdiSubWindow {
 public:
  explicit CChildFrame(const ChildFrameSite& site, QWidget* parent = nullptr);
  ~CChildFrame() override;

  // The strategy's name, which the tab shows.
  virtual std::string DocumentTitle() const = 0;
  // The window closed (it goes when the event loop comes back).
  bool IsClosed() const { return m_closed; }
  // Closes at the editor's exit: no question (the main frame asked), and the
  // strategy stays in the opened-file list.
  void CloseAsked();

 protected:
  virtual bool HasDocument() const { return true; }
  virtual bool IsDocumentModified() const = 0;
  // Saves; false when the strategy still has changes not saved.
  virtual bool SaveDocument() = 0;
  // The close question: true when the window may close.
  virtual bool OnCloseDocument();
  // The tab became the active one (true) or stopped being it (false).
  virtual void OnMDIActivate(bool active);

  void closeEvent(QCloseEvent* event) override;

 private:
  bool IsLastFrame() const;
  void ResetSharedPanes();

  const ChildFrameSite& m_site;
  bool m_exiting = false;
  bool m_closed = false;
  bool m_active = false;
};
