/*
 * Holds the window's decisions that need no window: how the client area is divided into panels,
 * how the title shows the current strategy, and which handler method a command reaches. The layout
 * works from left to right and then corrects itself, so later steps rely on edges set earlier.
 */
#include "stratforge/logic/generator_window_logic.h"

namespace {

constexpr int kGap = 5;

// a / n with the remainder added back.
int Q(int a, int n) { return a / n + a % n; }

}  // namespace

// For a client of 1920 by 1080 at the origin, the list is cut from 384 to 300 wide. The lists
// panel would be 660 high, so its top and the picking bottom move down by 160, to 580 and 575. The
// information panel is cut to 300, starting at 1620, and picking and lists widen to 1615.
GeneratorLayout Generator_Layout(const GeneratorRect& client) {
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  GeneratorLayout out;
  out.client = client;
  out.list = {L, T, Q(R, 5), Q(2 * B, 3)};
  if (out.list.Width() > 300) out.list.right = out.list.left + 300;
  out.parameter = {L, out.list.bottom + kGap, out.list.right, B};
  out.picking = {out.list.right + kGap, T, Q(4 * R, 5), Q(B, 2) - 125};
  out.lists = {out.picking.left, out.picking.bottom + kGap, out.picking.right, B};
  if (out.lists.Height() > 500) {
    const int d = out.lists.Height() - 500;
    out.picking.bottom += d;
    out.lists.top += d;
  }
  out.information = {out.picking.right + kGap, out.picking.top, R, B};
  if (out.information.Width() > 300) {
    out.information.left = R - 300;
    out.picking.right = out.information.left - kGap;
    out.lists.right = out.information.left - kGap;
  }
  return out;
}

std::string Generator_TitleWithStrategy(const std::string& title, std::string& current, const std::string& name) {
  if (current.empty()) {
    current = name;
    return title + " [" + name + "]";
  }
  if (title.find(" [" + current + "]") == std::string::npos) {
    if (!name.empty()) current = name;
    return title + " [" + name + "]";
  }
  const std::string from = "[" + current + "]";
  const std::string to = name.empty() ? std::string() : "[" + name + "]";
  std::string out = title;
  // The search goes on behind the inserted text, so a new name that contains the old bracketed one
  // is not replaced again.
  for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
    out.replace(at, from.size(), to);
  if (!name.empty()) current = name;
  return out;
}

int Generator_DispatchCommand(GeneratorCommandHandler& h, std::intptr_t wParam, const std::string& text) {
  GeneratorCommand command;
  command.code = wParam;
  command.text = text;
  return Generator_DispatchCommand(h, command);
}

int Generator_DispatchCommand(GeneratorCommandHandler& h, const GeneratorCommand& command) {
  const std::intptr_t wParam = command.code;
  const std::string& text = command.text;
  // These three codes are compared with the whole value; the switch below looks at the low 16 bits
  // only, so a button id still matches when the upper bits are set.
  switch (wParam) {
    case kGenClearList: h.OnClearList(text); return 0;
    case kGenRemoveEntry: h.OnRemoveEntry(text); return 0;
    case kGenDeleteStrategy: return h.OnDeleteStrategy(text);
    default: break;
  }
  switch (static_cast<int>(wParam & 0xFFFF)) {
    case kGenNewStrategy: return h.OnNewStrategy();
    case kGenPreview: return h.OnPreview();
    case kGenBacktest: h.OnBacktest(); return 0;
    case kGenSave: h.OnSave(); return 0;
    case kGenSaveCompile: h.OnSaveCompile(); return 0;
    case kGenEvaluationRecords: h.OnEvaluationRecords(); return 0;
    // The four ids must be consecutive in this order, because the difference is passed on as the
    // kind: 0 open long, 1 close long, 2 open short, 3 close short. The quick buttons below rely
    // on the same order.
    case kGenAddOpenLong:
    case kGenAddCloseLong:
    case kGenAddOpenShort:
    case kGenAddCloseShort: h.OnAddCondition(static_cast<int>(wParam & 0xFFFF) - kGenAddOpenLong, command.picked);
      return 0;
    case kGenQuickOpenLong:
    case kGenQuickCloseLong:
    case kGenQuickOpenShort:
    case kGenQuickCloseShort: h.OnAddQuickConditions(static_cast<int>(wParam & 0xFFFF) - kGenQuickOpenLong, command.quick);
      return 0;
    case kGenOpenStrategy: h.OnOpenStrategy(text); return 0;
    case kGenPassword: h.OnPassword(); return 0;
    case kGenChooseIndicator: return h.OnChooseIndicator(text);
    case kGenEditList: h.OnEditList(text); return 0;
    default: return 0;  // 1014, 2032, 2033 and anything unknown
  }
}
