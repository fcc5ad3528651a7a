// CMarketPlaybackDlg: the floating market playback panel "行情回放" (one per
// process, hidden rather than destroyed when closed), a thin window over
// PlaybackPanel: an orange title strip, the contract box with its picker
// button (a code may also be typed into the box: Enter, leaving the box or a
// playback button takes it), the two date pickers with the trading-period button, the six
// playback buttons, the speed bar with its label and the box 策略自动交易.
// Words go to the owner over the window bus (2025 and 15001).
//
// Threads: the window thread only. The engine's end of a playback reaches it
// as a queued call (EnableInputs), never from the playback thread.
#pragma once

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "controls/public_dlg.h"
#include "playback/playback_panel.h"

// The panel's date field: a whole date typed over the selected field
// ("2025-03-03" or "20250303") becomes its date once its eighth digit is in;
// an impossible date is dropped. Other keys, the focus leaving and a date
// set otherwise (a picker) end an unfinished entry. Window thread.
class PlaybackDateEdit : public QDateEdit {
 public:
  explicit PlaybackDateEdit(QWidget* parent = nullptr);
  // Ends an unfinished entry (the panel shows dates of its own).
  void EndEntry() { m_entry.clear(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QString m_entry;  // the digits of a whole date being typed
};

class CMarketPlaybackDlg : public CPublicDlg {
 public:
  static constexpr int kTemplate = 4300;
  static constexpr gdi::COLORREF kTitleColor = gdi::RGB(237, 85, 11);
  static constexpr int kTitleHeight = 25;

  struct Services {
    // The panel's rules; `send` left empty goes to the owner over the window bus.
    PlaybackPanel::Services panel;
    // The contract picker, modal: (name, code), or an empty code when cancelled.
    std::function<std::pair<std::string, std::string>(QWidget* parent)> pickContract;
    // The trading-period dialog, modal, from `code`: true with the chosen period.
    std::function<bool(QWidget* parent, const std::string& code, std::int64_t& start, std::int64_t& end)> pickTime;
  };

  // The words go to `owner` (the main window).
  CMarketPlaybackDlg(QObject* owner, Services services, QWidget* parent = nullptr);

  bool OnInitDialog() override;
  void OnCommand(int id) override;
  // The picker buttons, as a click does.
  void OnSelectContract();
  void OnSelectTime();
  // Shown again centred over `over` without taking the focus.
  void OpenOver(QWidget* over);
  // A playback ended: the inputs on again.
  void EnableInputs();

  PlaybackPanel& Panel() { return m_panel; }
  QSlider* SpeedBar() const { return m_pSpeed; }
  QCheckBox* AutoTradeBox() const { return m_pAutoTrade; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Enter, which the dialog base swallows, pauses as the main window's Enter
  // does; a click on the panel makes it the active window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SyncFromPanel();
  void HighlightButton(int id);
  // The contract box's typed code, when it was edited: to the panel.
  void CommitTypedCode();

  QObject* m_owner = nullptr;
  Services m_services;
  PlaybackPanel m_panel;
  QPointer<QLineEdit> m_pCode;
  QPointer<CPublicRectButton> m_pContractButton, m_pTimeButton;
  QPointer<PlaybackDateEdit> m_pStart, m_pEnd;
  std::array<QPointer<CPublicButton>, 6> m_buttons;
  QPointer<QSlider> m_pSpeed;
  QPointer<QLabel> m_pSpeedText;
  QPointer<QCheckBox> m_pAutoTrade;
  QPointer<CPublicColorButton> m_pClose;
  bool m_bInit = false;
};
