// The minute chart dialog "分时图": a resizable window over one chart pane in
// minute-chart mode that shows the day of a K-line bar the user pressed Enter
// on (the chart's "MINUTE" request, handed over by the page window). One per
// process, created at the first Open as a child window of the page window,
// hidden when closed and refilled by later requests. Window thread only.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QPointer>

#include "chartdialogs/minute_request.h"
#include "workspace/indicator_chooser.h"

class CGraphMinuteDlg : public QDialog {
 public:
  // The embedded pane: its widget (a child of the dialog) and the calls the
  // minute steps make on it.
  struct Pane {
    QWidget* widget = nullptr;
    std::unique_ptr<MinuteGraphHost> host;
  };
  using PaneMaker = std::function<Pane(QWidget* dialog)>;
  // The terminal's pane: a CQRXCustomGraph without context menu over the
  // strategy host, with the indicator catalogue `catalogue` (default: the
  // logged-in user's).
  static Pane MakeChartPane(QWidget* dialog, IndicatorChooser::Source catalogue = {});

  // Creates the dialog at the first call (child window of `pageWindow`, its
  // pane from `maker`, set up once); the same dialog afterwards.
  static CGraphMinuteDlg* Open(QWidget* pageWindow, PaneMaker maker = {});
  static CGraphMinuteDlg* Instance();

  // Points the pane at the request, shows the dialog and counts it. True.
  bool ShowMinuteGraph(const ChartMinuteRequest& request);
  QWidget* PaneWidget() const { return m_pane.widget; }
  int ShowCount() const { return m_nShowCount; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;

 private:
  CGraphMinuteDlg(QWidget* pageWindow, const PaneMaker& maker);

  Pane m_pane;
  int m_nShowCount = 0;
};
