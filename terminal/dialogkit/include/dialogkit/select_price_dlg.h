// CSelectPriceDlg: the price-type picker, a small popup under the
// condition-order dialog's order-price field with the buttons "对手价" and
// "涨跌停价". A click keeps the button's word and posts message 15001 with
// code 34 and the word (std::string) to the owner on the window bus; the
// owner puts the word into its field. Window thread.
#pragma once

#include <string>

#include <QDialog>

class QPushButton;

class CSelectPriceDlg : public QDialog {
 public:
  explicit CSelectPriceDlg(QWidget* owner);
  const std::string& Word() const { return m_word; }
  QPushButton* OppositeButton() const { return m_opposite; }
  QPushButton* LimitButton() const { return m_limit; }

 private:
  void Choose(const char* word);

  std::string m_word;
  QPushButton* m_opposite = nullptr;
  QPushButton* m_limit = nullptr;
};

// The owner side: puts the picker's word into `field` when 15001/34 arrives
// (the field's change then hides the picker). Attach once per owner.
class QLineEdit;
void SelectPrice_AttachField(QWidget* owner, QLineEdit* field, CSelectPriceDlg* picker);
