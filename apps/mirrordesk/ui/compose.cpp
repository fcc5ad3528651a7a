// The copy-trading program's wiring, in one list: the start-up steps in their
// order, the follow database and the accounts it holds, the window's
// services, the notices of the running instance.
#include "compose.h"

#include <QDateTime>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "bookkeeping/program_layer.h"
#include "foundation/log.h"
#include "foundation/program_instance.h"
#include "foundation/text.h"
#include "foundation/programs.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "mirrordesk/logic/follow_store.h"
#include "satellite/start_steps.h"
#include "settings/startup.h"
#include "trading/trade_db.h"
#include "ui/program_main.h"
#include "ui/prompt.h"

namespace {

constexpr auto kDataWorkerWait = std::chrono::seconds(5);

struct FollowedAccount {
  UserRow row;
  bool paused = true;
  bool loggedIn = false;
};

}  // namespace

struct MirrordeskComposition {
  std::unique_ptr<ProgramInstance> instance;
  MirrordeskFlags flags;
  std::string productTitle;
  std::string programUserId;
  // The contract-data thread: told to stop by the window's end, waited for at most 5 s.
  std::thread dataWorker;
  std::mutex dataLock;
  std::condition_variable dataDone;
  bool dataAbandoned = false;
  // The bookkeeping layer, started with the program (the follow engine gives it its environment).
  std::unique_ptr<bookkeeping::ProgramLayer> layer;
  // The follow database and the accounts it lists, in its order.
  std::unique_ptr<FollowStore> store;
  std::mutex accountLock;
  std::vector<FollowedAccount> accounts;
  std::vector<TradeDataRecord> received, sent;
  ~MirrordeskComposition() {
    if (dataWorker.joinable()) {
      if (dataAbandoned) dataWorker.detach();
      else dataWorker.join();
    }
  }
};

bool Mirrordesk_DataWorkerAbandoned(const MirrordeskComposition& state) { return state.dataAbandoned; }

namespace {

void Log(const char* function, const std::string& line) { Log_Default(function, "%s\n", line.c_str()); }

// Opens the database and reads the accounts and the two trade lists; false when it cannot be opened.
bool Init(MirrordeskComposition& s, const std::string& userId) {
  s.store = std::make_unique<FollowStore>(userId, [](const std::string& f, const std::string& t) { Log(f.c_str(), t); });
  const bool opened = s.store->Qry_OpenDb() == 1;
  std::vector<FollowedAccount> accounts;
  s.store->Qry_ReadDb([&](const UserRow& row, bool paused) { accounts.push_back({row, paused, false}); });
  {
    std::lock_guard<std::mutex> hold(s.accountLock);
    s.accounts = std::move(accounts);
  }
  s.store->Qry_ReadTradeData(s.received, "RevTradeData");
  s.store->Qry_ReadTradeData(s.sent, "SendTradeData");
  Log("Qry_Init", Str_Format("跟单账户 %zu 个", s.accounts.size()));
  return opened;
}

}  // namespace

CMirrordeskDlg::Services Mirrordesk_WindowServices(const std::shared_ptr<MirrordeskComposition>& state,
                                                   const std::string& userId) {
  CMirrordeskDlg::Services s;
  MirrordeskComposition* c = state.get();
  s.productTitle = c->productTitle;
  s.flags = &c->flags;
  s.now = [] { return static_cast<std::int64_t>(QDateTime::currentSecsSinceEpoch()); };
  s.log = [](const char* function, const std::string& line) { Log(function, line); };
  s.init = [c, userId] { return Init(*c, userId); };
  s.exit = [c] {
    if (c->store) c->store->Close();
    Log("Qry_Exit", "跟单退出");
  };
  s.userLists = [c] {
    std::array<std::vector<AccountListEntry>, 2> lists;
    std::lock_guard<std::mutex> hold(c->accountLock);
    for (const FollowedAccount& a : c->accounts)
      lists[UserRow_IsQuarrix(a.row) ? 0 : 1].push_back({a.row.strId, a.loggedIn, a.paused});
    return lists;
  };
  // The main account logs in through its login dialog; until then no run state changes.
  s.mainLoggedIn = [] { return false; };
  s.setPause = [c](const std::string& id, bool pause) {
    std::lock_guard<std::mutex> hold(c->accountLock);
    for (FollowedAccount& a : c->accounts)
      if (a.row.strId == id) a.paused = pause;
  };
  s.setPauseAll = [c](int list, bool pause) {
    std::lock_guard<std::mutex> hold(c->accountLock);
    for (FollowedAccount& a : c->accounts)
      if ((UserRow_IsQuarrix(a.row) ? 0 : 1) == list) a.paused = pause;
  };
  s.delUser = [c](const std::string& id) {
    if (c->store) c->store->Qry_DelOneRecord(id);
    std::lock_guard<std::mutex> hold(c->accountLock);
    std::erase_if(c->accounts, [&](const FollowedAccount& a) { return a.row.strId == id; });
  };
  s.relogin = [](const std::string& id) { Log("Qry_Relogin", id); };
  // The account, settings and login dialogs are not part of this program yet: say so.
  const auto notYet = [] {
    Prompt_MessageBox(nullptr, "该功能暂未开放", kMirrordeskBoxCaption, MB_OK | MB_ICONINFORMATION);
  };
  s.addAccount = [notYet] {
    notYet();
    return false;
  };
  s.changeAccount = [notYet](const std::string&) { notYet(); };
  s.followSettings = notYet;
  s.mainLogin = notYet;
  s.selected = [](const std::string& id) { Log("CMirrordeskDlg::OnSelect", id); };
  return s;
}

CMirrordeskApp::Steps Mirrordesk_ComposeStartup(const MirrordeskProgramOptions& options,
                                                std::shared_ptr<MirrordeskComposition>& state, bool& screenshotFailed) {
  state = std::make_shared<MirrordeskComposition>();
  // What is logged before the log's path is set goes to standard error.
  Log_SetUnsetDefaultToStderr(true);
  CMirrordeskApp::Steps s;
  s.readArgument = [argument = options.argument] { return argument; };
  Satellite_ComposeStartSteps(s, kMirrordeskCaption, Mirrordesk_InstanceName(Sys_IsSpProgram()), state,
                              &state->instance);
  state->productTitle = Mirrordesk_ProductTitle(s.displayName());
  s.fileSettingInitFor = [](const std::string& marketType) {
    Log_Default("CMirrordeskApp::InitInstance", "市场类型 %s\n", marketType.c_str());
    UI_FileSettingInit("");
  };
  s.setProgramUserId = [state](const std::string& userId) { state->programUserId = userId; };
  // The bookkeeping layer's start: its trade database, the broker auth codes and the user's order list.
  s.tradeInit = [state] { state->layer = std::make_unique<bookkeeping::ProgramLayer>(true); };
  s.startDataWorker = [state] {
    state->dataWorker = std::thread([c = state.get()] {
      CFuturesInstrumentInfo::Goods_Data_Init();
      std::lock_guard<std::mutex> hold(c->dataLock);
      c->flags.contractReady = true;
      c->dataDone.notify_all();
    });
  };
  s.runWindow = [state, screenshot = options.screenshot, &screenshotFailed](const std::string& userId) {
    CMirrordeskDlg dlg(userId, Mirrordesk_WindowServices(state, userId));
    std::string error;
    const bool listening = Ui_ListenForNotices(
        *state->instance, dlg, "CMirrordeskApp::InitInstance", userId, [](CMirrordeskDlg& w) { w.RaiseWindow(); },
        [](CMirrordeskDlg& w) {
          Log_Default("CMirrordeskApp::InitInstance", "close\n");
          w.accept();
        },
        error);
    if (!listening) Log_Default("CMirrordeskApp::InitInstance", "通知无法接收: %s\n", error.c_str());
    Ui_PictureOnceShown(dlg, screenshot, 300, screenshotFailed, [&dlg] { dlg.accept(); });
    QTimer::singleShot(0, &dlg, [&dlg] {
      Log_Default("CMirrordeskDlg::OnInitDialog", "%s\n", dlg.windowTitle().toStdString().c_str());
    });
    dlg.exec();
    return 0;
  };
  s.stopDataWorker = [state] {
    std::unique_lock<std::mutex> hold(state->dataLock);
    if (!state->dataDone.wait_for(hold, kDataWorkerWait, [&] { return state->flags.contractReady.load(); })) {
      state->dataAbandoned = true;
      Log_Default("CMirrordeskApp::ExitInstance", "合约数据未在5秒内载入完成, 不再等待\n");
    }
  };
  return s;
}
