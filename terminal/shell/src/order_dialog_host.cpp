// The host of the order dialogs (see order_dialog_host.h).
#include "shell/order_dialog_host.h"

#include <QGuiApplication>
#include <QScreen>

#include "foundation/log.h"

namespace {

struct KindRow {
  const char* className;
  int dialogTemplate;
};
// The position in this table is the kind number in a request, so the order must not change: kind 2
// is CPaoBreakoutOpenDlg with template 6300. New kinds go at the end.
constexpr KindRow kKinds[] = {
    {"CPlaceAnOrderDlg", 6000},        {"CPaoCusConBhDlg", 6950},         {"CPaoBreakoutOpenDlg", 6300},
    {"CPaoBreakReversePosition", 6400}, {"CPaoTwoLimitProfitDlg", 6200},   {"CPaoOpenByoProfitDlg", 6500},
    {"CPaoRundleAutoProfitDlg", 6600}, {"CPaoDestineTimeSendDlg", 6100},  {"CPaoTrackAutoProfitDlg", 6700},
    {"CPaoPolicyDlg", 6800},           {"CPaoModelDlg", 6900},
};
constexpr int kKindCount = static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0]));

// The available geometry leaves out room taken by the taskbar. Without a screen a fixed size
// stands in, so centring still has something to work with.
gdi::RECT PrimaryWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return gdi::RECT{0, 0, 1920, 1080};
  const QRect r = screen->availableGeometry();
  return gdi::RectXYWH(r.x(), r.y(), r.width(), r.height());
}

}  // namespace

// A kind outside the table gives an empty name, and OrderDialog_Template gives 0.
std::string OrderDialog_ClassName(int kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind].className : ""; }

int OrderDialog_Template(int kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind].dialogTemplate : 0; }

gdi::RECT OrderDialog_Placement(const gdi::RECT& requested, gdi::SIZE size, const gdi::RECT& screen) {
  // The top alone does not place the dialog.
  if (requested.left != 0 || requested.bottom != 0) return gdi::RectXYWH(requested.left, requested.top, size.cx, size.cy);
  // A dialog of 400 by 300 on a 1920 by 1080 area at the origin lands at 760, 390. Adding the
  // area's own left and top keeps this right when it does not start at 0, 0.
  const int x = screen.left + (screen.Width() - size.cx) / 2;
  const int y = screen.top + (screen.Height() - size.cy) / 2;
  return gdi::RectXYWH(x, y, size.cx, size.cy);
}

// Only the screen gets a fallback; factory, subscribe and release may stay empty and are tested at
// each use.
OrderDialogHost::OrderDialogHost(Services services) : m_services(std::move(services)) {
  if (!m_services.screen) m_services.screen = PrimaryWorkArea;
}

OrderDialogHost::~OrderDialogHost() { CloseAll(); }

// Opens or closes the dialog of a key. The host owns the dialogs, with one at most for each key.
void OrderDialogHost::OnOpenConditionDlgMsg(const OrderDlgRequest& request, const std::string& arg) {
  if (request.kind == -1) {
    m_mapConditionDlgs.erase(request.key);  // destroys the dialog; nothing without one
    return;
  }
  if (request.kind < 0 || request.kind >= kKindCount || !m_services.factory) return;
  // When no dialog is made, the method returns before touching the map, so the key's earlier
  // dialog stays open.
  std::unique_ptr<OrderDialog> dlg = m_services.factory->Create(request.kind, request, arg);
  if (!dlg) {
    Log_Default("CDedizirezDlg::OnOpenConditionDlgMsg", "dialog kind %d not made", request.kind);
    return;
  }
  QWidget& window = dlg->Window();
  // Makes the dialog a top-level window. Setting a parent hides a widget in Qt, so show has to
  // come later.
  window.setParent(nullptr, window.windowFlags() | Qt::Window);
  // The size must be settled first, because centring depends on it.
  window.adjustSize();
  const gdi::RECT place = OrderDialog_Placement(request.place, gdi::SIZE{window.width(), window.height()},
                                                m_services.screen());
  window.move(place.left, place.top);
  window.show();
  // The key's earlier dialog goes; the new one takes its place.
  m_mapConditionDlgs[request.key] = std::move(dlg);
}

void OrderDialogHost::OnPaoMarketDataMsg(const OrderQuoteRequest& request) {
  static constexpr const char* kCaller = "CDedizirezDlg::OnPaoMarketDataMsg";
  constexpr int kLatestTick = 16;
  // The release goes out before the subscription, so for a code in both lists the subscription is
  // the later call.
  if (!request.release.empty() && m_services.release) m_services.release(1, kLatestTick, request.release, kCaller);
  if (!request.subscribe.empty() && m_services.subscribe)
    m_services.subscribe(1, kLatestTick, request.subscribe, kCaller);
}

// The choice goes to each open dialog, whatever its key; without dialogs nothing happens.
void OrderDialogHost::OnContractChosen(const ContractChoice& choice) {
  for (auto& [key, dlg] : m_mapConditionDlgs) dlg->OnQuote(choice);
}

void OrderDialogHost::SaveAndSetContract(const ContractChoice& choice) {
  for (auto& [key, dlg] : m_mapConditionDlgs) dlg->SaveAndSetContract(choice);
}

void OrderDialogHost::RestoreContract() {
  for (auto& [key, dlg] : m_mapConditionDlgs) dlg->RestoreContract();
}

void OrderDialogHost::CloseAll() { m_mapConditionDlgs.clear(); }

// The pointer is borrowed: it dies when the key is closed or replaced, or when CloseAll runs. Null
// means the key has no dialog.
OrderDialog* OrderDialogHost::Find(int key) const {
  const auto it = m_mapConditionDlgs.find(key);
  return it == m_mapConditionDlgs.end() ? nullptr : it->second.get();
}
