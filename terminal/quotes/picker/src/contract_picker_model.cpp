// The single-contract picker's logic: see contract_picker_model.h.
#include "picker/contract_picker_model.h"

#include <algorithm>
#include <cctype>

#include "foundation/text.h"
#include "trading/order_entry.h"
#include "trading/trade_env.h"
#include "trading/web_limits.h"
#include "ui/prompt.h"

namespace {

// Turns a snapshot of exchanges, varieties and contracts into a tree and an entry list, and the
// highlighted entry into a name and code. Start builds the tree and selects its last node;
// SelectNode sets m_root and m_child, which the kind boxes work from. A selection refills m_list,
// a box click adds to it or trims it, a search selects a node and then the highlight, and Confirm
// and AddToSelected read the entry at m_highlight. Calls to the trading side go through the hooks.
constexpr const char* kHint = "温馨提示";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The sizes are compared first because std::equal is given no end for b and would read past a
// shorter one.
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

const std::vector<std::string>* ListOf(const StrListMap& kinds, const char* kind) {
  const auto it = kinds.find(kind);
  return it == kinds.end() ? nullptr : &it->second;
}

// A null list counts as empty, so a variety without an invalid list has nothing filtered out.
bool InList(const std::vector<std::string>* list, const std::string& entry) {
  return list && std::find(list->begin(), list->end(), entry) != list->end();
}

}  // namespace

// The model tests a hook before calling it, so one left empty skips its step: without
// toOriginalCode, for instance, Confirm keeps the picked code as it is.
ContractPickerHooks ContractPickerHooks::Defaults() {
  ContractPickerHooks h;
  h.isCodeAllowed = [](const std::string& userId, const std::string& code) {
    return CWebNormalDataClass::IsCodeLimited(userId, code);
  };
  h.tradeEnv = [] { return Trade_GetTradeEnv(); };
  h.userId = [] { return CFuturesInstrumentInfo::GetUserId(); };
  h.toOriginalCode = [](const std::string& code) { return CFuturesInstrumentInfo::ToOriginalCode(code); };
  h.queryRates = [](const std::string& code) {
    TradeVar tv;
    tv.strCode = code;
    Trade_QryCommisionAndMargin(tv);
  };
  return h;
}

// m_recentFile keeps a reference to the contract map inside m_snapshot and needs m_hooks for the
// user id, so both members must be initialised before it. It reads the members because the
// parameters have been moved from. The prefixes are worked out once here for Search to compare.
ContractPickerModel::ContractPickerModel(int listMode, bool resolveAlias, bool closeOnOk, PickerBuild build,
                                         PickerSnapshot snapshot, ContractPickerHooks hooks)
    : m_listMode(listMode),
      m_resolveAlias(resolveAlias),
      m_closeOnOk(closeOnOk),
      m_build(build),
      m_snapshot(std::move(snapshot)),
      m_hooks(std::move(hooks)),
      m_recentFile(m_snapshot.contracts, m_hooks.userId ? m_hooks.userId() : std::string()) {
  m_prefixes.reserve(m_snapshot.contracts.size());
  for (const auto& entry : m_snapshot.contracts)
    m_prefixes.emplace_back(entry.first, CFuturesInstrumentInfo::GetCodePrefix(entry.first));
}

// Adding 32 makes an ASCII capital lower case: 'R' is 82, and 114 is 'r'.
std::string ContractPickerModel::InitialSearchText() const {
  if (m_initialKey < 'A' || m_initialKey > 'Z') return {};
  return std::string(1, static_cast<char>(m_initialKey + 32));
}

std::string ContractPickerModel::Caption() const {
  if (m_build == PickerBuild::DialogLibrary) return "合约选择";
  if (m_listMode == 1) return "行情合约选择";
  if (m_listMode == 2) return "交易合约选择";
  return "合约选择";
}

bool ContractPickerModel::IsKindShown(PickerKind kind) const {
  if (m_listMode != 2) return true;
  return kind != PickerKind::DeliveryMonth && kind != PickerKind::Continuous;
}

// The recent branch must stay last: AddToSelected and DeleteSelectedVariety reach it as
// m_tree.back(), Start and ClearSelected by the last index. Callers select a node afterwards, as
// m_root and m_child are not touched here.
void ContractPickerModel::BuildTree() {
  m_tree.clear();
  for (const ExchangeProducts& x : m_snapshot.exchanges) {
    PickerTreeNode node{x.name, {}};
    for (const auto& variety : x.products) node.children.push_back(variety.second);
    m_tree.push_back(std::move(node));
  }
  m_tree.push_back({kRecentBranch, m_recentFile.LoadSelectedBranch()});
}

void ContractPickerModel::Start() {
  BuildTree();
  SelectNode(static_cast<int>(m_tree.size()) - 1, -1);
}

const std::vector<std::pair<std::string, std::string>>* ContractPickerModel::ExchangeVarieties(
    const std::string& exchange) const {
  for (const ExchangeProducts& x : m_snapshot.exchanges) {
    if (x.name == exchange) return &x.products;
  }
  return nullptr;
}

const StrListMap* ContractPickerModel::KindsOf(const std::string& variety) const {
  const auto it = m_snapshot.varieties.find(variety);
  return it == m_snapshot.varieties.end() ? nullptr : &it->second;
}

// The state of a fresh tree selection: All is on and the other boxes are off, except that Index
// keeps its tick.
void ContractPickerModel::ResetBoxes() {
  const bool index = IsChecked(PickerKind::Index);
  std::fill(std::begin(m_checked), std::end(m_checked), false);
  m_checked[static_cast<int>(PickerKind::All)] = true;
  m_checked[static_cast<int>(PickerKind::Index)] = index;
}

// Lists a variety as the All box shows it, less its invalid entries. Continuous contracts get a
// pass of their own to come before the rest; the loop meets them again, but a text already listed
// is not added twice.
void ContractPickerModel::FillVarietyAll(const std::string& variety) {
  const StrListMap* kinds = KindsOf(variety);
  if (!kinds) return;
  const std::vector<std::string>* invalid = ListOf(*kinds, kKindInvalid);
  const auto add = [&](const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
      if (!InList(invalid, entry)) m_list.Append(entry);
    }
  };
  if (const auto* continuous = ListOf(*kinds, kKindContinuous)) add(*continuous);
  for (const auto& [kind, entries] : *kinds) {
    if (kind == kKindMain || kind == kKindDelivery || kind == kKindValid || kind == kKindContinuous) add(entries);
  }
}

// Turns the tree selection into varieties: a child gives itself, a root gives those of its
// exchange in snapshot order. A root whose text is no exchange name gives none.
void ContractPickerModel::ForEachSelectedVariety(const std::function<void(const std::string&)>& fn) const {
  if (m_root < 0 || m_root >= static_cast<int>(m_tree.size())) return;
  const std::string& exchange = m_tree[m_root].text;
  const bool varietyNode = m_child >= 0 && m_child < static_cast<int>(m_tree[m_root].children.size());
  const auto* varieties = ExchangeVarieties(exchange);
  if (!varieties) return;
  if (varietyNode) {
    // A variety node fills that variety once (when its exchange lists it).
    const std::string& item = m_tree[m_root].children[m_child];
    if (std::any_of(varieties->begin(), varieties->end(), [&](const auto& v) { return v.second == item; }))
      fn(item);
    return;
  }
  for (const auto& variety : *varieties) fn(variety.second);
}

// m_root and m_child must be set before the fill, because ForEachSelectedVariety reads them. An
// index outside the tree ends with an empty list and no selection.
void ContractPickerModel::SelectNode(int root, int child) {
  ResetBoxes();
  m_list.Clear();
  m_highlight = -1;
  m_root = root;
  m_child = root < 0 ? -1 : child;
  if (m_root < 0 || m_root >= static_cast<int>(m_tree.size())) {
    m_root = m_child = -1;
    return;
  }
  const std::string& exchange = m_tree[m_root].text;
  const std::string item = m_child >= 0 ? m_tree[m_root].children[m_child] : exchange;
  if (exchange == kRecentBranch) {
    m_recentFile.ListSelectedBranch(exchange, item, m_list);
    return;
  }
  ForEachSelectedVariety([&](const std::string& variety) { FillVarietyAll(variety); });
}

// Tells whether unticking a box may take the entry out. With Main still ticked, an entry in both
// the main and the valid list survives the unticking of NonMain. The clicked box must be toggled
// beforehand, or Main would protect its own entries.
bool ContractPickerModel::PassesRemoval(const StrListMap& kinds, const std::string& entry) const {
  if (IsChecked(PickerKind::Main)) return !InList(ListOf(kinds, kKindMain), entry);
  if (IsChecked(PickerKind::DeliveryMonth)) return !InList(ListOf(kinds, kKindDelivery), entry);
  return true;
}

void ContractPickerModel::ApplyKind(PickerKind kind, bool add, const std::string& variety) {
  const StrListMap* kinds = KindsOf(variety);
  if (!kinds) return;
  const std::vector<std::string>* invalid = ListOf(*kinds, kKindInvalid);
  std::unordered_set<std::string> remove;
  // NonMain has no list of its own: it adds the delivery and valid entries that are not invalid,
  // main or continuous. From valid entries A, B and C, with main A and continuous C, it adds B.
  if (kind == PickerKind::NonMain) {
    const std::vector<std::string>* main = ListOf(*kinds, kKindMain);
    const std::vector<std::string>* continuous = ListOf(*kinds, kKindContinuous);
    for (const auto& [name, entries] : *kinds) {
      if (name != kKindDelivery && name != kKindValid) continue;
      for (const std::string& entry : entries) {
        if (add) {
          if (!InList(invalid, entry) && !InList(main, entry) && !InList(continuous, entry)) m_list.Append(entry);
        } else if (m_list.Contains(entry) && PassesRemoval(*kinds, entry)) {
          remove.insert(entry);
        }
      }
    }
    m_list.RemoveAll(remove);
    return;
  }
  const char* listName = kind == PickerKind::Main          ? kKindMain
                         : kind == PickerKind::DeliveryMonth ? kKindDelivery
                         : kind == PickerKind::Continuous    ? kKindContinuous
                                                             : kKindValid;
  const std::vector<std::string>* entries = ListOf(*kinds, listName);
  if (!entries) return;
  for (const std::string& entry : *entries) {
    if (!add) {
      if (m_list.Contains(entry) && PassesRemoval(*kinds, entry)) remove.insert(entry);
      continue;
    }
    if (InList(invalid, entry) || m_list.Contains(entry)) continue;
    // The row is the first valid entry that is neither invalid nor listed yet; Index shares the
    // valid list through the fallback above.
    if (kind == PickerKind::Index) {
      m_list.InsertTop(entry);  // one index row per variety
      break;
    }
    // Inserting at the top reverses the order: continuous entries X, Y end up as Y, X.
    if (kind == PickerKind::Continuous)
      m_list.InsertTop(entry);
    else
      m_list.Append(entry);
  }
  m_list.RemoveAll(remove);
}

void ContractPickerModel::ClickKind(PickerKind kind) {
  bool& all = m_checked[static_cast<int>(PickerKind::All)];
  if (kind == PickerKind::All) {
    // A click on the box while it is on would turn it off: it stays on and
    // nothing changes. While it is off the click turns it on: the
    // tree-selection rule runs again.
    if (!all) SelectNode(m_root, m_child);
    return;
  }
  // A click toggles the box; "全部" was on before unless it is off now.
  bool& box = m_checked[static_cast<int>(kind)];
  box = !box;
  // Leaving All starts again from an empty list, so that it shows just the clicked kind; later
  // clicks add to or take from what is there.
  if (all) {
    all = false;
    m_list.Clear();
  }
  m_highlight = -1;
  const bool add = box;
  ForEachSelectedVariety([&](const std::string& variety) { ApplyKind(kind, add, variety); });
}

// Finds varieties by code prefix, ignoring case. The first matching contract selects its node in
// the tree; the varieties of further matches are added to the same list. An empty key leaves tree,
// list and highlight alone.
void ContractPickerModel::Search(const std::string& text) {
  std::string key = CFuturesInstrumentInfo::FindProductByName(text, m_snapshot.varieties);
  key = Upper(key);
  if (key.empty()) return;
  bool first = true;
  std::vector<std::string> filled;
  for (const auto& [code, prefix] : m_prefixes) {
    if (!EqualNoCase(prefix, key)) continue;
    const ContractRecord& record = m_snapshot.contracts.at(code);
    if (first) {
      first = false;
      // Select the exchange root and the variety under it (roots without
      // children are passed over); the selection lists the variety.
      for (int r = 0; r < static_cast<int>(m_tree.size()); ++r) {
        if (m_tree[r].text != record.exchangeName || m_tree[r].children.empty()) continue;
        const auto& children = m_tree[r].children;
        const auto c = std::find(children.begin(), children.end(), record.productName);
        if (c == children.end()) continue;
        // SelectNode clears the list, so it has to run before FillVarietyAll adds the matching
        // varieties.
        SelectNode(r, static_cast<int>(c - children.begin()));
        break;
      }
    }
    if (code.size() <= 2 || m_list.Contains(code)) continue;
    // Every matching contract's variety is listed too (once: a second fill
    // of the same variety adds nothing).
    if (std::find(filled.begin(), filled.end(), record.productName) == filled.end()) {
      filled.push_back(record.productName);
      FillVarietyAll(record.productName);
    }
  }
  if (first) return;  // no contract of that key: tree and list stay
  // Row 0 is the fallback; the loop prefers the first entry whose code begins with the key. For
  // key "RB", the code "rb2505" becomes "RB2505" and its first two characters match.
  m_highlight = m_list.Size() > 0 ? 0 : -1;
  const auto& texts = m_list.Texts();
  for (size_t i = 0; i < texts.size(); ++i) {
    if (Upper(Picker_EntryCode(texts[i])).substr(0, key.size()) == key) {
      m_highlight = static_cast<int>(i);
      break;
    }
  }
}

// The order matters: the checks that keep the picker open come first, then the alias is resolved,
// then the rates are queried, so the query gets the final code. m_result.code changes only once
// the checks have passed.
PickerOutcome ContractPickerModel::Confirm() {
  const bool selected = m_highlight >= 0 && m_highlight < static_cast<int>(m_list.Size());
  std::string code;
  if (!selected) {
    if (m_build == PickerBuild::DialogLibrary) {
      Prompt_MessageBox(nullptr, "请选择合约", kHint, MB_ICONEXCLAMATION);
      return PickerOutcome::Stay;
    }
    // Confirming with no row highlighted goes on with this code, and nothing is recorded in the
    // recent file.
    code = "rbZL";
  } else {
    const std::string text = m_list.Texts()[m_highlight];
    // A text ending in "0000", such as one with the code "rb0000", is refused as an index. The
    // size test guards the subtraction.
    if (m_build == PickerBuild::Replay && m_listMode != 1 && text.size() >= 4 &&
        text.compare(text.size() - 4, 4, "0000") == 0) {
      Prompt_MessageBox(nullptr, "指数不能交易！", kHint, MB_ICONEXCLAMATION);
      return PickerOutcome::Stay;
    }
    std::vector<std::string> pieces;
    // An entry is name, blanks, code, so the first piece is the name and the last one the code.
    Str_Split(" ", text, pieces);
    m_result.name = pieces.front();
    code = pieces.back();
    m_resultText = text;
    m_recentFile.RememberContract(text);
  }
  // The check sees the code as picked, before the alias is resolved, and is made in list mode 2
  // alone.
  if (m_listMode == 2 && m_build != PickerBuild::DialogLibrary && m_hooks.isCodeAllowed &&
      !m_hooks.isCodeAllowed(m_hooks.userId ? m_hooks.userId() : std::string(), code)) {
    Prompt_MessageBox(nullptr, "此合约不允许交易，请联系管理员！", "", MB_ICONEXCLAMATION);
    return PickerOutcome::Stay;
  }
  // Under ENV_HIS_SIM the alias is kept. The name follows the resolved code only if the snapshot
  // knows that code.
  if (m_resolveAlias && m_hooks.tradeEnv && m_hooks.tradeEnv() != ENV_HIS_SIM && m_hooks.toOriginalCode) {
    code = m_hooks.toOriginalCode(code);
    const auto it = m_snapshot.contracts.find(code);
    if (it != m_snapshot.contracts.end()) m_result.name = it->second.displayName;
  }
  m_result.code = code;
  if (m_hooks.queryRates) m_hooks.queryRates(code);
  if (m_build == PickerBuild::Replay || !m_closeOnOk) return PickerOutcome::NotifyParent;
  return PickerOutcome::Close;
}

// Updates the tree by hand instead of rebuilding it, so the current selection and list stay. A new
// variety goes to the end of the branch, though the file has it in front; the next BuildTree
// brings the file's order.
bool ContractPickerModel::AddToSelected() {
  if (m_highlight < 0 || m_highlight >= static_cast<int>(m_list.Size())) {
    Prompt_MessageBox(nullptr, "请先选择合约！", kHint, MB_ICONEXCLAMATION);
    return false;
  }
  const std::string text = m_list.Texts()[m_highlight];
  if (!m_recentFile.RememberContract(text)) return false;
  const auto it = m_snapshot.contracts.find(Picker_EntryCode(text));
  if (it != m_snapshot.contracts.end() && !m_tree.empty()) {
    auto& children = m_tree.back().children;
    if (std::find(children.begin(), children.end(), it->second.productName) == children.end())
      children.push_back(it->second.productName);
  }
  // Called to refresh the variety map that the branch is listed from; the returned names are not
  // needed.
  m_recentFile.LoadSelectedBranch();
  return true;
}

// Works through Search, so the tree selection, the list and the boxes may change on the way. The
// whole code must match, ignoring case, and the pair returned has the list's spelling.
std::optional<ContractNameCode> ContractPickerModel::FindTyped(const std::string& typed) {
  if (typed.empty()) return std::nullopt;
  if (m_tree.empty()) Start();
  // The variety is the code's leading letters ("rb" of "RB2505", of "rbZL");
  // a text without them is searched as it is (a variety's Chinese name).
  std::size_t letters = 0;
  while (letters < typed.size() && std::isalpha(static_cast<unsigned char>(typed[letters]))) ++letters;
  // Dropping "ZL" leaves the prefix: "rbZL" has 4 letters and is searched as "rb". A bare "ZL" has
  // only 2 and is kept, as nothing would remain to search for.
  if (letters > 2 && letters == typed.size() && EqualNoCase(typed.substr(letters - 2), "ZL")) letters -= 2;
  Search(letters > 0 ? typed.substr(0, letters) : typed);
  const auto find = [&]() -> std::optional<ContractNameCode> {
    for (const std::string& entry : m_list.Texts())
      if (EqualNoCase(Picker_EntryCode(entry), typed)) return ContractNameCode{Picker_EntryName(entry), Picker_EntryCode(entry)};
    return std::nullopt;
  };
  if (std::optional<ContractNameCode> found = find()) return found;
  // The continuous contracts ("rbZL") are listed by their own box.
  if (IsKindShown(PickerKind::Continuous) && !IsChecked(PickerKind::Continuous)) ClickKind(PickerKind::Continuous);
  return find();
}

// Finds the first variety whose valid or continuous list holds this contract's entry text and
// returns the codes of its valid list. A continuous code such as "rbZL" thus leads to its
// variety's valid contracts. An unknown code gives an empty result.
std::vector<std::string> ContractPickerModel::RelatedContracts(const std::string& code) const {
  const auto it = m_snapshot.contracts.find(code);
  if (it == m_snapshot.contracts.end()) return {};
  const std::string text = Picker_EntryText(it->second.displayName, code);
  for (const auto& [variety, kinds] : m_snapshot.varieties) {
    for (const auto& [kind, entries] : kinds) {
      if (kind != kKindValid && kind != kKindContinuous) continue;
      if (std::find(entries.begin(), entries.end(), text) == entries.end()) continue;
      std::vector<std::string> codes;
      if (const auto* valid = ListOf(kinds, kKindValid)) {
        for (const std::string& entry : *valid) {
          if (entry.find(' ') != std::string::npos) codes.push_back(Picker_EntryCode(entry));
        }
      }
      return codes;
    }
  }
  return {};
}

void ContractPickerModel::DeleteSelectedVariety(int child) {
  if (m_tree.empty()) return;
  auto& children = m_tree.back().children;
  if (child < 0 || child >= static_cast<int>(children.size())) return;
  if (!m_recentFile.DeleteSelectedVariety(children[child])) return;  // not written: tree as it was
  children.erase(children.begin() + child);
  // Erasing shifts the later children, so the old child index could name another variety; the
  // selection and its list are dropped instead.
  m_root = m_child = -1;
  m_list.Clear();
  m_highlight = -1;
}

// A failed deletion returns before the tree is touched. Otherwise BuildTree loads the file again,
// which creates it empty, and the branch comes back without children.
bool ContractPickerModel::ClearSelected() {
  if (!m_recentFile.ClearSelected()) return false;
  BuildTree();
  SelectNode(static_cast<int>(m_tree.size()) - 1, -1);
  return true;
}
