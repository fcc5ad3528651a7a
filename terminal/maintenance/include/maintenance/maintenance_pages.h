// The maintenance pages of the settings centre, made by class name:
// "CDlgNetWorkStat" 网络状态, "CDlgAboutSystem" 关于, "CDlgClearHisData" 历史数据清理,
// "CDlgSendEmail" 邮件监控, "CDlgSendErrInfo" the error report and "CDlgrevertool2"
// 回滚版本. Their rules are plain code (network_status.h, maintenance_rules.h,
// error_upload.h); the pages only show and forward. Window thread only; the
// network page's refresh runs on a worker the page owns, stopped and joined
// when the page goes, and its results come back as a queued call.
#pragma once

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "maintenance/network_status.h"

class QLabel;
class QLineEdit;
class QPushButton;
class CCommonOperList;
struct SettingsCentreServices;

struct MaintenanceServices {
  std::string userId;
  // The about page's texts (the branding's soft name, telephone, company,
  // web site; the login window's server; version and build time; the start).
  std::string softName, linkTel, companyName, companyWeb, serverName, version, compileTime, startTime;
  std::string programPath;  // the running program (the about page's market kind)
  // True while the terminal plays history back (run mode 0).
  std::function<bool()> inPlayback;
  // Packs and sends the error information; true when it was confirmed.
  std::function<bool()> sendErrorReport;
  NetStatServices net;
  // Starts the roll-back tool with its arguments; false with the reason when
  // it did not start.
  std::function<bool(const std::vector<std::string>& args, std::string& error)> startRevertTool;
  // Ends the terminal by its normal close path.
  std::function<void()> closeMainWindow;
  std::string installDir;  // with its trailing '/'
};

// The services over the running terminal: the user's id, the market data's
// server list and versions, the error upload, revertool of the installation
// folder (started with an argument vector, never a shell). The branding's
// texts are the program's to fill.
MaintenanceServices Maintenance_DefaultServices(const std::string& userId);

// Registers the six pages in the centre's page table.
void Maintenance_RegisterPages(SettingsCentreServices& centre, MaintenanceServices services);

class CDlgNetWorkStat : public QWidget {
 public:
  CDlgNetWorkStat(NetStatServices services, QWidget* parent = nullptr);
  ~CDlgNetWorkStat() override;

  // 1132 "刷新服务器状态": the refresh on the page's worker (a click while one
  // runs asks for another once it ends).
  void RefreshServers();
  // 1133 "切换服务器".
  void SelectServer();
  bool Refreshing() const { return m_worker.joinable() && !m_workerDone.load(); }
  CCommonOperList* List() const { return m_list; }
  const NetworkStatusModel& Model() const { return m_model; }

 private:
  void FillRows();
  void WorkerEnded();

  NetworkStatusModel m_model;
  CCommonOperList* m_list = nullptr;
  std::thread m_worker;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_workerDone{true};
  bool m_again = false;
};

class CDlgAboutSystem : public QWidget {
 public:
  CDlgAboutSystem(const MaintenanceServices& services, QWidget* parent = nullptr);
  // The text shown beside a label ("当前账号：" ...), or of the two title lines
  // by their control ids ("1264", "1143", "1144").
  std::string Text(const std::string& key) const;

 private:
  std::vector<std::pair<std::string, QLabel*>> m_values;
};

class CDlgClearHisData : public QWidget {
 public:
  CDlgClearHisData(std::function<bool()> inPlayback, QWidget* parent = nullptr);
  void OnClearData();

 private:
  std::function<bool()> m_inPlayback;
};

class CDlgSendEmail : public QWidget {
 public:
  CDlgSendEmail(std::string installDir, std::string userId, QWidget* parent = nullptr);
  void OnSaveList();
  QLineEdit* Edit() const { return m_edit; }

 private:
  std::string m_installDir, m_userId;
  QLineEdit* m_edit = nullptr;
};

class CDlgSendErrInfo : public QWidget {
 public:
  CDlgSendErrInfo(std::function<bool()> send, QWidget* parent = nullptr);
  void OnSendReport();

 private:
  std::function<bool()> m_send;
};

class CDlgrevertool2 : public QWidget {
 public:
  CDlgrevertool2(const MaintenanceServices& services, QWidget* parent = nullptr);
  // 1084 "开始回滚".
  void OnStartRestore();
  std::string TipText() const;
  QPushButton* StartButton() const { return m_start; }
  const std::string& RestoreVersion() const { return m_strRestoreVersion; }

 protected:
  // Escape does not close the centre from this page.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  MaintenanceServices m_services;
  QLabel* m_stTip = nullptr;
  QPushButton* m_start = nullptr;
  std::string m_strRestoreVersion;
};
