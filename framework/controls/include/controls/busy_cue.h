// CEsCueDlg: the busy prompt over a window that waits for a long run (the
// editor's preview, the evaluation and combination windows): a caption-less
// window 291 x 21 dialog units, filled black, with one centred text in
// yellow (RGB 255, 255, 0) in "宋体" 25 pixels high, by default
// "正在评测，请稍后查询评测结果". Its owner places and shows it. Window thread.
#pragma once

#include <QWidget>

#include <string>

class QLabel;

inline constexpr const char* kEsCueDefaultText = "正在评测，请稍后查询评测结果";

class CEsCueDlg : public QWidget {
 public:
  explicit CEsCueDlg(QWidget* parent = nullptr);

  void SetCueText(const std::string& text);
  std::string CueText() const;
  QLabel* CueLabel() const { return m_text; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* m_text;
};
