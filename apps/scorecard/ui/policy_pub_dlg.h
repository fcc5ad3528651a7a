// CDlgPolicyPubEditor "编辑策略商品信息" (dialog 131): the offer of a compiled
// strategy for rent or sale on the suite's web site. 发布到官网 is enabled only
// while "同意策略协议" is ticked; a publication checks the offer
// (scorecard/logic's publish_request.h), packs the strategy into
// system/temp/<name>.cz, uploads it with the offer's fields and asks the
// server whether it arrived. The pickers, the catalogue, the package, the
// upload and the question are services. Modal, window thread.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "scorecard/logic/publish_request.h"
#include "ui/template_controls.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// A strategy of the catalogue as the publication needs it.
struct PublishStrategy {
  bool built = false;
  std::string modulePath;  // relative to the installation folder
  std::string moduleName;
  std::string description;  // its catalogue text
};

class CDlgPolicyPubEditor : public QDialog {
 public:
  struct Services {
    std::string userId;
    std::string installDir;  // with a trailing '/'
    std::string product = "KestravaVeltra评测系统", company = "Orlim", phone;
    PublishWords words;
    // The dialog library's pickers: the chosen name / contracts; none when cancelled.
    std::function<std::optional<std::string>(QWidget* parent)> pickStrategy;
    std::function<std::optional<std::string>(QWidget* parent)> pickContracts;
    // The new-strategy name rule's message ("" fine).
    std::function<std::string(const std::string& name)> nameProblem;
    // The strategy of that display name, the catalogue read again; none when not listed.
    std::function<std::optional<PublishStrategy>(const std::string& name)> findStrategy;
    // Http_UploadFile of the package with the query: true on a 2xx answer.
    std::function<bool(const std::string& query, const std::string& packagePath)> upload;
    // The confirmation question's answer ("" none).
    std::function<std::string(const std::string& query)> ask;
    std::function<void(const std::string& line)> log;
  };

  CDlgPolicyPubEditor(QWidget* parent, Services services);

  QWidget* Control(int id) const { return m_controls.Control(id); }
  void OnPickStrategy();
  void OnPickContracts();
  void OnAgreeClicked();
  void OnPublishToSite();
  PublishFields Fields() const;
  const std::string& LastPackage() const { return m_lastPackage; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Box(const std::string& text);

  Services m_services;
  TemplateControls m_controls{this};
  QLineEdit* m_name = nullptr;
  QLineEdit* m_contracts = nullptr;
  QComboBox* m_holding = nullptr;
  QComboBox* m_style = nullptr;
  QComboBox* m_rent = nullptr;
  QLineEdit* m_discount = nullptr;
  QLineEdit* m_market = nullptr;
  QLineEdit* m_description = nullptr;
  QPlainTextEdit* m_agreement = nullptr;
  QCheckBox* m_agree = nullptr;
  std::string m_lastPackage;
};
