// dialoghost: opens one export of the dialog library the way every host
// does (dialogkit.so from the program's own folder, by full path, released
// after the call) over fixture data, and prints the result and the outputs.
//
//   dialoghost EXPORT [--user ID] [--fixture DIR] [--path TEXT] [--screenshot FILE] [--drive FILE]
//
// The fixture: a small contract catalogue (SHFE rb2505, rb2510, rbZL,
// ag2506; DCE i2509), indicator groups of kinds 0, 4 and 5, and the user
// ID's folder "system/user/ID/" below the program folder, into which the
// files of DIR (an evaluationdb.db, a SelectedContract.json) are copied
// first; rb2505's quote for the order dialogs moves by a tick per call and
// every order request they submit is printed ("request=...") and accepted.
// --path is ShowDlg's settings path (default: the user's
// "SelectedContract.json"). --screenshot writes a PNG of the export's window
// once it shows and then closes it (unless a drive runs); --drive replays a
// drive file into it. The run-information panel shows three fixture rows.
//
// Prints "result=N" and one line per output ("name=", "code=", "strategy=");
// exit status 0, 2 for bad arguments, 3 when a drive step timed out.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "dialogkit/dialogkit.h"
#include "dialogkit/load_cfg_dlg.h"
#include "dialogkit/order_dialogs.h"
#include "foundation/install.h"
#include "platform/fileio.h"
#include "platform/library.h"
#include "ui/browser.h"
#include "ui/drive_player.h"

namespace {

struct Options {
  std::string exportName;
  std::string user = "fixture";
  std::string fixture;
  std::string path;
  bool pathGiven = false;
  std::string screenshot;
  std::string drive;
};

bool ParseArgs(int argc, char** argv, Options& o) {
  if (argc < 2) return false;
  o.exportName = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--user") o.user = value;
    else if (arg == "--fixture") o.fixture = value;
    else if (arg == "--path") o.path = value, o.pathGiven = true;
    else if (arg == "--screenshot") o.screenshot = value;
    else if (arg == "--drive") o.drive = value;
    else return false;
  }
  return plat::IsPlainName(o.user);
}

void FixtureCatalogue(std::map<std::string, ContractRecord>& contracts, std::vector<ExchangeProducts>& exchanges,
                      std::map<std::string, StrListMap>& products) {
  contracts["rb2505"] = {"上海商品", "SHFE", "螺纹钢", "螺纹钢2505", "rb"};
  contracts["rb2510"] = {"上海商品", "SHFE", "螺纹钢", "螺纹钢2510", "rb"};
  contracts["rbZL"] = {"上海商品", "SHFE", "螺纹钢", "螺纹钢主力", "rb"};
  contracts["rb2601"] = {"上海商品", "SHFE", "螺纹钢", "螺纹钢2601", "rb"};
  contracts["hc2505"] = {"上海商品", "SHFE", "热卷", "热卷2505", "hc"};
  contracts["ag2506"] = {"上海商品", "SHFE", "白银", "白银2506", "ag"};
  contracts["i2509"] = {"大连商品", "DCE", "铁矿石", "铁矿石2509", "i"};
  exchanges = {{"SHFE", "上海商品", {{"rb", "螺纹钢"}, {"hc", "热卷"}, {"ag", "白银"}}},
               {"DCE", "大连商品", {{"i", "铁矿石"}}}};
  const auto entry = [&](const std::string& code) { return contracts[code].displayName + "    " + code; };
  products["螺纹钢"] = {{"valid_instrument", {entry("rb2505"), entry("rb2510"), entry("rb2601")}},
                       {"ZL", {entry("rb2510")}}};
  products["热卷"] = {{"valid_instrument", {entry("hc2505")}}};
  products["白银"] = {{"valid_instrument", {entry("ag2506")}}};
  products["铁矿石"] = {{"valid_instrument", {entry("i2509")}}};
}

std::vector<IndicatorEntry> FixtureGroups() {
  std::vector<IndicatorEntry> groups(3);
  groups[0].kind = 0;
  groups[0].name = "K线指标（主图）";
  groups[0].list.resize(1);
  groups[0].list[0].name = groups[0].list[0].displayName = "MA";
  groups[1].kind = 4;
  groups[1].name = "下载的策略";
  groups[1].list.resize(1);
  groups[1].list[0].name = groups[1].list[0].displayName = "双均线突破";
  groups[2].kind = 5;
  groups[2].name = "自编的策略";
  groups[2].list.resize(2);
  groups[2].list[0].name = groups[2].list[0].displayName = "海龟交易";
  groups[2].list[1].name = groups[2].list[1].displayName = "日内回转";
  return groups;
}

// The order dialogs' host side: rb2505's quote moves by a tick on every
// call (3500, 3501, 3500, ...); every request is printed as it arrives and
// accepted; the host never asks the dialog to close.
int g_quoteCalls = 0;
QuoteRecord MovingQuote(const std::string&) {
  QuoteRecord q;
  std::memset(&q, 0, sizeof(q));
  q.close = 3500 + (g_quoteCalls++ % 2);
  q.bidPrice[0] = q.close - 1;
  q.askPrice[0] = q.close + 1;
  return q;
}
int RecordRequest(ConditionOrderRequest* r, int modify) {
  std::cout << "request=" << r->strCode << "," << r->nDirection << "," << r->nVolume << "," << r->nPriceType << ","
            << r->nOrderKind << "," << r->dMainPrice << "," << r->dSecondPrice << "," << r->dOrderPrice << ","
            << r->bLocal << "," << r->bDayOnly << "," << modify << "," << r->strConditionText << std::endl;
  return 1;
}
bool NeverClose(int) { return false; }

InstrumentDetailInfo Rebar() {
  InstrumentDetailInfo info;
  info.dMinChange = 1;
  info.nReserveNum = 0;
  info.dOnePriceMoney = 10;
  return info;
}

// Waits for the export's window, writes its picture and, without a drive,
// closes it.
void WatchForScreenshot(const std::string& file, bool closeAfter) {
  auto* timer = new QTimer(qApp);
  auto seen = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, seen, file, closeAfter] {
    QWidget* window = QApplication::activeModalWidget();
    if (!window) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isHidden() && w->windowType() != Qt::Popup) window = w;
    }
    if (!window || ++*seen < 25) return;  // past the panels' one-second timer
    timer->stop();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    if (!window->grab().save(QString::fromStdString(file), "PNG")) std::cerr << "cannot write " << file << "\n";
    if (closeAfter) window->close();
  });
  timer->start(50);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    std::cerr << "usage: dialoghost EXPORT [--user ID] [--fixture DIR] [--path TEXT] [--screenshot FILE] "
                 "[--drive FILE]\n";
    return 2;
  }
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  namespace fs = std::filesystem;
  const fs::path userDir = fs::path(File_GetInstallDir()) / "system/user" / o.user;
  fs::create_directories(userDir);
  if (!o.fixture.empty()) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(o.fixture, ec))
      fs::copy_file(entry.path(), userDir / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
  }
  DrivePlayer player;
  if (!o.drive.empty()) {
    std::string error;
    if (!player.Load(o.drive, error)) {
      std::cerr << error << "\n";
      return 2;
    }
    player.SetOnStep([](const std::string& step) { std::cerr << step << "\n"; });
    player.Start();
  }
  if (!o.screenshot.empty()) WatchForScreenshot(o.screenshot, o.drive.empty());

  plat::SharedLibrary library;
  void* symbol = DialogKit_FindExport(nullptr, library, o.exportName.c_str());
  if (!symbol) {
    std::cout << "result=-1\n";
    return 0;
  }
  std::map<std::string, ContractRecord> contracts;
  std::vector<ExchangeProducts> exchanges;
  std::map<std::string, StrListMap> products;
  FixtureCatalogue(contracts, exchanges, products);
  if (o.exportName == "ShowDlg") {
    ContractNameCode record{"(none)", "(none)"};
    const std::string path = o.pathGiven ? o.path : "system/user/" + o.user + "/SelectedContract.json";
    const int result = reinterpret_cast<ShowDlgFunction>(symbol)(record, contracts, exchanges, products, path);
    std::cout << "result=" << result << "\nname=" << record.name << "\ncode=" << record.code << "\n";
  } else if (o.exportName == "ShowSelectIndexDlg") {
    std::string name = "(none)";
    const int result = reinterpret_cast<ShowSelectIndexDlgFunction>(symbol)(name, FixtureGroups());
    std::cout << "result=" << result << "\nstrategy=" << name << "\n";
  } else if (o.exportName == "ShowEvaluationDlg") {
    reinterpret_cast<ShowEvaluationDlgFunction>(symbol)(o.user);
    std::cout << "result=0\n";
  } else if (o.exportName == "ShowArbitrageDlg") {
    std::vector<std::string> spreads;
    const int result = reinterpret_cast<ShowArbitrageDlgFunction>(symbol)(
        spreads, contracts, exchanges, products, "system/user/" + o.user + "/SpreadCode.json");
    std::cout << "result=" << result << "\n";
    for (const std::string& s : spreads) std::cout << "spread=" << s << "\n";
  } else if (o.exportName == "CreateConditionOrderDlg") {
    ConditionOrderParam param;
    param.strFontName = "微软雅黑";
    param.strCode = "rb2505";
    const int result = reinterpret_cast<CreateConditionOrderDlgFunction>(symbol)(param, Rebar(), MovingQuote,
                                                                                 RecordRequest, NeverClose);
    std::cout << "result=" << result << "\n";
  } else if (o.exportName == "CreateProfitLossOrderDlg") {
    ProfitLossOrderParam param;
    param.strFontName = "微软雅黑";
    param.strCode = "rb2505";
    param.strName = "螺纹钢2505";
    param.strPositionSide = "开多";
    param.nAvailable = 3;
    param.dRefPrice = 3500;
    const int result = reinterpret_cast<CreateProfitLossOrderDlgFunction>(symbol)(param, Rebar(), MovingQuote,
                                                                                  RecordRequest, NeverClose);
    std::cout << "result=" << result << "\n";
  } else if (o.exportName == "CreateLoadCfgDlg") {
    CLoadCfgDlg* panel = reinterpret_cast<CreateLoadCfgDlgFunction>(symbol)(nullptr);
    std::cout << "result=" << (panel ? 1 : 0) << "\n";
    if (panel) {
      panel->m_vecAllRows = {{"1", "2025-03-03 09:01:00", "多头开仓 3500"},
                             {"2", "2025-03-03 09:15:00", "止损线上移 3488"},
                             {"3", "2025-03-03 10:02:00", "平仓 3531，盈利 31 点"}};
      panel->m_vecDetailRows = {panel->m_vecAllRows[1]};
      panel->m_bDetailChanged = true;
      panel->m_strStrategyName = "双均线突破";
      QObject::connect(panel, &QDialog::finished, &app, &QApplication::quit);
      QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
      app.exec();
      std::cout << "clickedRow=" << panel->m_nClickedRow << "\nshowAll=" << panel->m_bShowAll << "\n";
      delete panel;
    }
  } else {
    using Plain = int (*)(const void*);
    std::cout << "result=" << reinterpret_cast<Plain>(symbol)(nullptr) << "\n";
  }
  return 0;
}
