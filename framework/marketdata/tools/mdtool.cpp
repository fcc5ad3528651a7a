// mdtool: the market-data services from the command line, against an
// installation folder (default: the folder of this program).
//
//   mdtool [--dir DIR] info CODE          contract record and alias resolution
//   mdtool [--dir DIR] periods NAME       trading periods of a product, contract or alias
//   mdtool [--dir DIR] holidays FROM TO   holidays between two dates (YYYYMMDD)
//   mdtool cycle SECONDS | cycle COUNT UNIT
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "platform/installdir.h"
#include "platform/timezone.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: mdtool [--dir DIR] info CODE\n"
               "       mdtool [--dir DIR] periods NAME\n"
               "       mdtool [--dir DIR] holidays FROM TO\n"
               "       mdtool cycle SECONDS | mdtool cycle COUNT UNIT\n");
  return 2;
}

void LoadContracts() {
  File_Init(&File_TerminalDataFiles());
  File_SetLogFilePath("system/error/formula.txt");
  CFuturesInstrumentInfo::WebApiPaths_Init();
  CFuturesInstrumentInfo::GetAndResolveGoods();
  CFuturesInstrumentInfo::CalGoodsAndExchangeData();
  CFuturesInstrumentInfo::HolidayInit(CFuturesInstrumentInfo::HolidayRange());
  CFuturesInstrumentInfo::OneYearGoodsInit();
  CFuturesInstrumentInfo::SetGoodsReady(true);
}

void PrintPeriod(const ContractPeriod& p) {
  std::printf("  %-10s %s - %s\n", p.hy.c_str(), p.startDate.c_str(), p.endDate.c_str());
}

int Info(const std::string& code) {
  using CFI = CFuturesInstrumentInfo;
  const std::string real = CFI::ToOriginalCode(code);
  const std::string listed = CFI::CalOriginalCode(code);
  ContractRecord r;
  if (!CFI::GetContractRecord(code, r)) {
    std::printf("%s: unknown contract\n", code.c_str());
    return 1;
  }
  std::printf("code          %s\n", code.c_str());
  std::printf("display       %s\n", r.displayName.c_str());
  std::printf("product       %s (%s)\n", r.productCode.c_str(), r.productName.c_str());
  std::printf("exchange      %s (%s)\n", r.exchangeCode.c_str(), r.exchangeName.c_str());
  std::printf("real contract %s\n", real.empty() ? listed.c_str() : real.c_str());
  ContractPeriod p;
  if (CFI::GetOneYearGoods(real.empty() ? code : real, p))
    std::printf("trades        %s - %s\n", p.startDate.c_str(), p.endDate.c_str());
  return 0;
}

int Periods(const std::string& name) {
  std::vector<ContractPeriod> periods;
  if (!CFuturesInstrumentInfo::GetInstrumentTradeFile(name, periods)) {
    std::printf("%s: no period file\n", name.c_str());
    return 1;
  }
  std::printf("%s: %zu periods\n", name.c_str(), periods.size());
  for (const auto& p : periods) PrintPeriod(p);
  return 0;
}

int Holidays(const std::string& from, const std::string& to) {
  const TimeValue a = Time_ParseCompactDate(from), b = Time_ParseCompactDate(to);
  if (a == 0 || b == 0) return Usage();
  for (const auto& [day, text] : CFuturesInstrumentInfo::GetHolidayMap())
    if (day >= a && day <= b) std::printf("%s %s\n", Time_TimeToString(day, 4).c_str(), text.c_str());
  return 0;
}

int Cycle(const std::vector<std::string>& args) {
  if (args.size() == 1) {
    int count = 0;
    char unit = 0;
    const int seconds = std::atoi(args[0].c_str());
    Cycle_SecondsToValueUnit(seconds, count, unit);
    if (!unit) {
      std::printf("%d: not a cycle length\n", seconds);
      return 1;
    }
    std::printf("%d seconds = %d %c (%s)\n", seconds, count, unit, Cycle_SecondsToText(seconds).c_str());
    return 0;
  }
  if (args.size() == 2 && args[1].size() == 1) {
    std::printf("%d\n", Cycle_ValueUnitToSeconds(std::atoi(args[0].c_str()), args[1][0]));
    return 0;
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "--dir") {
    plat::SetProgramDirOverride(args[1]);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return Usage();
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "cycle") return Cycle(args);
  if (command == "info" && args.size() == 1) return LoadContracts(), Info(args[0]);
  if (command == "periods" && args.size() == 1) return LoadContracts(), Periods(args[0]);
  if (command == "holidays" && args.size() == 2) return LoadContracts(), Holidays(args[0], args[1]);
  return Usage();
}
