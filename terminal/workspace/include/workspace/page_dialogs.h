// The page dialogs beside the page window: the template picker "多屏模板" and
// the page management dialog "保存/修改页面". They show and forward; the
// decisions are PageManagerModel's and the page store's (page_manager.h).
// Window thread only; messages go through the prompt interface.
#pragma once

#include <QDialog>
#include <QImage>

#include "workspace/page_manager.h"

class QLineEdit;
class QListWidget;
class QPushButton;

// The picture of template `type` (0..19), `width` × `height`: its panes light
// grey, its split lines and border black, drawn from the template's own
// layout (WorkSpace_FillLayout) through the canvas. Window thread (QImage
// painting); a type outside 0..19 gives a grey picture without lines.
QImage TemplatePicture(int type, int width = kTemplatePictureWidth, int height = kTemplatePictureHeight);

class CTemplateDlg : public QDialog {
 public:
  // A click on a button sends "ADDTEMPLATE" to `owner` (the parent when null)
  // over the window bus; the dialog stays open.
  explicit CTemplateDlg(QWidget* parent = nullptr, QObject* owner = nullptr);
  // Template i's button (tests click it), null outside 0..19.
  QPushButton* Button(int index) const;

 private:
  QObject* m_owner;
};

class CSaveAlterPageDlg : public QDialog {
 public:
  // Edits `store` (which must outlive the dialog); the lists are filled at once.
  explicit CSaveAlterPageDlg(_CWorkSpaceManager& store, QWidget* parent = nullptr);
  // Writes the page list file, changed or not.
  ~CSaveAlterPageDlg() override;

  QListWidget* AllList() const { return m_all; }
  QListWidget* ShownList() const { return m_shown; }
  QLineEdit* NameEdit() const { return m_name; }
  QPushButton* Button(const char* text) const;
  const PageManagerModel& Model() const { return m_model; }

 private:
  void Refill();
  void Tell(const std::string& message);

  PageManagerModel m_model;
  QListWidget* m_all = nullptr;
  QListWidget* m_shown = nullptr;
  QLineEdit* m_name = nullptr;
  bool m_filling = false;
};
