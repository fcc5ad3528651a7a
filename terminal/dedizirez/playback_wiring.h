// The history playback's wiring in the terminal: the playback commands over
// the page window (PlaybackPagesOverPageWindow) and the one market playback
// panel over the main window.
#pragma once

#include <QPointer>

#include <memory>

#include "shell/playback_commands.h"

class CQRXWnd;
class CWndNoteList;
class QWidget;

// The page side of the playback commands on the terminal's page window.
// Window thread; a page window that is gone makes each call do nothing.
class PlaybackPagesOverPageWindow : public PlaybackPages {
 public:
  PlaybackPagesOverPageWindow(std::shared_ptr<QPointer<CQRXWnd>> page, std::shared_ptr<QPointer<CWndNoteList>> notes);
  std::string CurrentPage() const override;
  std::vector<FocusedChart> FocusedCharts() override;
  void AddPlaybackPage() override;
  PolicyOwnerKey BuildPlaybackPage(const PlaybackRequest& request, const std::vector<Json::Value>& layout) override;
  int ChartPeriod(PolicyOwnerKey chart) override;
  void ResetPlayCursor(PolicyOwnerKey chart) override;
  void SetPaintAllowed(PolicyOwnerKey chart, bool allowed) override;
  void DeletePlaybackPage() override;
  void ClearPlaybackLists() override;
  void RefreshNoteLists(int code) override;

 private:
  class CQRXCustomGraph* Chart(PolicyOwnerKey key) const;
  std::shared_ptr<QPointer<CQRXWnd>> m_page;
  std::shared_ptr<QPointer<CWndNoteList>> m_notes;
};

// The playback commands of the terminal (the strategy host's engine, the
// message box over `main`, queued timers for the step back).
std::shared_ptr<PlaybackCommands> Dedizirez_ComposePlayback(std::shared_ptr<PlaybackPages> pages, QWidget* main);

// Opens the one market playback panel over `main` (made at the first call).
void Dedizirez_OpenMarketPlayback(QWidget* main);
// The playback ended: the panel's inputs on again (nothing before the panel exists).
void Dedizirez_PlaybackEnded();
