// The drive player: a program's `--drive FILE` replays the steps of a drive
// file into the program's own widgets as a person would work them (typing,
// pressing buttons and keys, waiting for a window or a log line, taking a
// picture, closing a window as the window manager does).
//
// The file is UTF-8, one step a line; blank lines and lines starting with
// "#" are skipped. Widgets are named by their object name (a window also by
// its title). MS is a time limit in milliseconds (default 30000: a step goes
// on as soon as it is met, so the limit only bounds a step that fails, with
// room for a loaded machine); a step that needs a widget waits for it to be
// shown and enabled within it.
//   password TEXT          the text the "type-password" steps after it type (never logged);
//                          a later password line serves the steps after it
//   type NAME TEXT         focuses NAME (an edit, an editable box or a spin box, whose
//                          number TEXT replaces) and types TEXT; a slider goes to the
//                          number TEXT as if dragged there (another TEXT fails the step);
//                          a date or time edit goes to TEXT written in its display format
//                          ("2025-03-07", "09:30:00") as if picked there (another TEXT fails)
//   type-password NAME     types the password into NAME
//   clear NAME             empties edit NAME as a person would (all selected, then Delete)
//   press NAME             clicks NAME (a button, a check box, a link) with the mouse
//   key KEY                presses KEY (Return, Enter, Escape, Tab, Space, Up, Down,
//                          Left, Right, Home, End, PageUp, PageDown, Backspace, Delete,
//                          F1 to F12 or one character) on the widget that has the focus
//   wait-window NAME [MS]  waits until a top-level window NAME is shown
//   wait-log TEXT [MS]     waits until the log file holds TEXT
//   wait-file PATH [MS]    waits until file PATH exists: the go-ahead of the program
//                          that runs this one (it sees the step's line in the log)
//   wait-disabled NAME [MS] waits until widget NAME is shown and disabled (a switched-off input)
//   wait-enabled NAME [MS] waits until widget NAME is shown and enabled (an input switched on again)
//   wait-rows NAME N [MS]  waits until table, tree or list NAME has N rows (top-level entries)
//   wait-text NAME TEXT [MS] waits until widget NAME shows TEXT: an edit's, a label's,
//                          a button's, a box's or a spin box's text, or the text of
//                          any cell, entry or column header of a table, tree or list
//   wait-gone NAME TEXT [MS] waits until widget NAME is shown and no longer shows TEXT
//                          (the same texts as wait-text): a figure that was replaced
//   wait-quotes NAME N [MS] waits until chart NAME has received N quotes (a quote
//                          list NAME: its rows show N quotes they took)
//   pause MS               lets MS pass (the program works on meanwhile)
//   wait-fill MODEL [MS]   waits until a running model of strategy MODEL has a fill,
//                          or until MS has passed (the drive goes on, a step line says so)
//   tab NAME LABEL         clicks the tab LABEL of tab control NAME (a QTabWidget or QTabBar)
//   drag-column NAME COLUMN DX  drags the right edge of column COLUMN (from 0) of
//                          table NAME's header DX pixels (negative: narrower) with the mouse
//   header NAME COLUMN     clicks the header of column COLUMN (from 0) of table NAME (a sort)
//   wait-width NAME COLUMN WIDTH [MS]  waits until column COLUMN of table NAME is
//                          WIDTH pixels wide
//   right-click NAME [ROW] right-clicks the middle of NAME, or of row ROW (from 0) of
//                          table or list NAME (of a tree: its shown items from the top),
//                          with the mouse (press, release, context menu)
//   click NAME [ROW]       clicks the same places with the left button
//   click-at NAME WHERE    clicks NAME with the left button at the place the program's
//                          locator gives for WHERE (a chart's "last+3": three price moves
//                          above its last price, "last+3@30" there 30 % of the way
//                          across its bars); waits while the locator has none
//   right-click-at NAME WHERE right-clicks the same place (press, release, context menu)
//   double-click NAME [ROW] double-clicks the same places with the left button
//   cell NAME ROW COLUMN TEXT [MS]  double-clicks the cell (from 0) of table NAME,
//                          replaces what its editor holds by TEXT and presses Return
//                          (waits while the cell is not there or cannot be edited)
//   item NAME TEXT         clicks the item TEXT of tree NAME where it shows
//   double-item NAME TEXT  double-clicks the item TEXT of tree NAME where it shows
//   choose NAME TEXT       chooses the entry TEXT of box NAME (blanks around an
//                          entry's text do not count)
//   menu A>B>C             chooses, in the popup menu open now, item A, its sub-menu's
//                          item B and so on (captions without "&"), as the keys do; with
//                          none open, A is a menu of the active window's menu bar
//   answer BUTTON [TEXT]   answers the next message box (the next whose text holds TEXT,
//                          when given) with BUTTON (ok, cancel, yes or no) instead of
//                          showing it; the step goes on at once, and the answered
//                          question goes to the log as "prompt answered BUTTON: CAPTION: TEXT"
//   answer-file PATH       answers the next file or folder chooser with PATH instead of
//                          showing it; logged as "file chooser answered: TITLE: PATH"
//   screenshot FILE [NAME] writes a PNG of window NAME (default: the active one)
//   layout FILE [NAME]     writes where the shown widgets of window NAME (default: the
//                          active one) lie, as JSON (ui/widget_layout.h), with what the
//                          program's describer adds
//   close [NAME]           closes window NAME (default: the active one)
// The file must be the user's own, readable by nobody else (mode 0600): it
// may hold a password.
//
// Steps run on the window thread from a timer, so they go on inside the
// modal loops the steps open. A step that does not finish within its limit
// names itself (line and command) and ends the program with status 3.
#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/widget_layout.h"

class QWidget;

struct DriveStep {
  int line = 0;             // in the file, from 1
  std::string command;      // "type", "press", ...
  std::string name;         // the widget, window, file or log text
  std::string text;         // what "type" types
  int limitMs = 30000;
  std::int64_t count = 0;   // what "wait-quotes" and "wait-rows" wait for; the column of "drag-column",
                            // "wait-width"; the row of "cell"
  int pixels = 0;           // the DX of "drag-column", the WIDTH of "wait-width", the column of "cell"
};

class DrivePlayer : public QObject {
 public:
  DrivePlayer();
  // Reads and checks a drive file: false with `error` (naming the line) for
  // an unreadable file, a file others may read or write, an unknown command
  // or a step without its argument.
  bool Load(const std::string& path, std::string& error);
  // The same from text (no mode check), for tests.
  bool Parse(const std::string& text, std::string& error);

  // Where "wait-log" looks.
  void SetLogFile(std::string path) { m_logFile = std::move(path); }
  // What a timed-out step does (default: the message on standard error, then
  // the program ends with status 3); gets the step and the message.
  void SetOnFailure(std::function<void(const DriveStep&, const std::string&)> onFailure) {
    m_onFailure = std::move(onFailure);
  }
  // What "wait-quotes" and "wait-fill" count: `kind` "quotes" (the quotes
  // chart `name` received) or "fills" (the fills of the running models of
  // strategy `name`). The program installs it (window thread); without one
  // those steps wait until their limit.
  void SetCounter(std::function<std::int64_t(const std::string& kind, const std::string& name)> counter) {
    m_counter = std::move(counter);
  }
  // Where "click-at" clicks: the point of `where` in `widget`'s own
  // coordinates, nullopt while there is none (window thread). The program
  // installs it; without one those steps wait until their limit.
  void SetLocator(std::function<std::optional<QPoint>(QWidget* widget, const std::string& where)> locator) {
    m_locator = std::move(locator);
  }
  // What the "layout" step adds to a widget's entry (ui/widget_layout.h's
  // `more`; window thread). The program installs it; without one nothing.
  void SetDescriber(WidgetLayoutMore describer) { m_describer = std::move(describer); }
  // Each step as it starts ("drive: 3 type account u1"; a password as "***").
  void SetOnStep(std::function<void(const std::string&)> onStep) { m_onStep = std::move(onStep); }
  // Called once after the last step.
  void SetOnFinished(std::function<void()> onFinished) { m_onFinished = std::move(onFinished); }

  // Starts replaying on the window thread (a 20 ms timer).
  void Start();
  bool Finished() const { return m_index >= m_steps.size() && !m_running; }
  const std::vector<DriveStep>& Steps() const { return m_steps; }

  ~DrivePlayer() override;

 private:
  void Tick();
  // One try of the current step: true when it is done.
  bool TryStep(const DriveStep& step);
  QWidget* FindWidget(const std::string& name) const;
  QWidget* FindWindow(const std::string& name) const;
  void Fail(const DriveStep& step, const std::string& why);

  std::vector<DriveStep> m_steps;
  std::vector<std::string> m_passwords;  // the password lines in file order
  std::string m_logFile;
  std::size_t m_index = 0;
  bool m_running = false;
  bool m_failed = false;
  std::optional<std::chrono::steady_clock::time_point> m_deadline;
  QTimer m_timer;
  std::function<void(const DriveStep&, const std::string&)> m_onFailure;
  std::function<void(const std::string&)> m_onStep;
  std::function<void()> m_onFinished;
  std::function<std::int64_t(const std::string&, const std::string&)> m_counter;
  std::function<std::optional<QPoint>(QWidget*, const std::string&)> m_locator;
  WidgetLayoutMore m_describer;
};
