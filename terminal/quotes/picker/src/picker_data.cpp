// The pickers' shared pieces and ContractPickerData: see picker_data.h.
#include "picker/picker_data.h"

#include <algorithm>

// Turns the instrument catalogue into the texts the pickers list, and reads names and codes back
// out of them. A text is read as a display name, blanks and a code; the Picker_Entry functions
// make and take apart that form. ContractPickerData::Rebuild first takes over the maps of a
// PickerSnapshot, then gathers texts from them through AddExchangeKinds, AddKindsForList and
// AddKinds, and last derives its name and code lookups from those texts. PickerList holds texts in
// order beside a set of the same texts, and the two have to change together.
PickerSnapshot PickerSnapshot::Copy() {
  PickerSnapshot s;
  CFuturesInstrumentInfo::CopyGoodsMaps(s.contracts, s.exchanges, s.varieties);
  return s;
}

std::string Picker_EntryText(const std::string& displayName, const std::string& code) {
  return displayName + "    " + code;
}

// The last blank counts, so a display name with blanks inside still gives the right code; a text
// without a blank, such as "rb2505", is returned whole.
std::string Picker_EntryCode(const std::string& text) {
  const size_t blank = text.rfind(' ');
  return blank == std::string::npos ? text : text.substr(blank + 1);
}

std::string Picker_EntryName(const std::string& text) {
  const size_t blank = text.find(' ');
  return blank == std::string::npos ? std::string() : text.substr(0, blank);
}

bool PickerList::Append(const std::string& text) {
  // insert tells whether the text is new; a repeat leaves both containers as they were.
  if (!m_listed.insert(text).second) return false;
  m_texts.push_back(text);
  return true;
}

// Of two texts put on top one after the other, the later one stands first.
bool PickerList::InsertTop(const std::string& text) {
  if (!m_listed.insert(text).second) return false;
  m_texts.insert(m_texts.begin(), text);
  return true;
}

void PickerList::RemoveAll(const std::unordered_set<std::string>& texts) {
  if (texts.empty()) return;
  std::erase_if(m_texts, [&](const std::string& t) { return texts.count(t) != 0; });
  // The set has to follow, or Append would refuse a removed text from then on.
  for (const std::string& t : texts) m_listed.erase(t);
}

void PickerList::Clear() {
  m_texts.clear();
  m_listed.clear();
}

// --- ContractPickerData ---

void ContractPickerData::Rebuild() { Rebuild(PickerSnapshot::Copy()); }

void ContractPickerData::Rebuild(const PickerSnapshot& snapshot) {
  m_contractTexts.clear();
  m_exchangeNames.clear();
  m_nameToCode.clear();
  m_codeToName.clear();
  m_aliases.clear();
  m_contractMap = snapshot.contracts;
  m_exchangeList = snapshot.exchanges;
  m_productMap = snapshot.varieties;
  m_contractMapCopy = m_contractMap;

  m_exchangeProducts.clear();
  for (const ExchangeProducts& x : m_exchangeList) {
    std::vector<std::string> row{x.code};
    for (const auto& product : x.products) row.push_back(product.second);
    m_exchangeProducts.push_back(std::move(row));
  }

  std::vector<std::string> texts;
  for (const ExchangeProducts& x : m_exchangeList) {
    m_exchangeNames.push_back(x.name);
    texts.clear();
    // 68 is 64 + 4: the valid contracts of each variety with its continuous ones in front. The
    // call reads m_exchangeList and m_productMap, so both are set before this loop.
    AddExchangeKinds(x.code, texts, 68);
    m_contractTexts.insert(m_contractTexts.end(), texts.begin(), texts.end());
  }
  for (const std::string& text : m_contractTexts) {
    const size_t first = text.find(' ');
    if (first == std::string::npos) continue;  // no blank: no name and no code
    const std::string name = text.substr(0, first);
    if (name.empty()) continue;
    const std::string code = text.substr(text.rfind(' ') + 1);
    // When two texts share a name, the later code wins.
    m_nameToCode[name] = code;
    m_codeToName[code] = name;
  }
  for (const auto& [code, record] : m_contractMap) {
    if (code.size() > 2 && code.ends_with("ZL"))
      m_aliases[code] = {record.exchangeCode, record.exchangeName, record.productName, record.displayName, ""};
  }
}

// Replaces what is in out, unlike AddKindsForList, which appends; that is why the latter collects
// each product in a vector of its own.
void ContractPickerData::AddKinds(const std::string& product, std::vector<std::string>& out, int mask) const {
  out.clear();
  const auto it = m_productMap.find(product);
  if (it == m_productMap.end()) return;
  const StrListMap& kinds = it->second;
  const auto list = [&](const char* kind) -> const std::vector<std::string>* {
    const auto k = kinds.find(kind);
    return k == kinds.end() ? nullptr : &k->second;
  };
  // The bits are taken from low to high, so 64 comes last and its insert at the front puts the
  // continuous contracts above all that was added before.
  for (int bit = 1; bit <= 64; bit <<= 1) {
    if (!(mask & bit)) continue;
    const std::vector<std::string>* from = nullptr;
    switch (bit) {
      case 1:
      case 4:
        from = list(kKindValid);
        if (from) out.insert(out.end(), from->begin(), from->end());
        break;
      case 2:
        from = list(kKindMain);
        if (from && !from->empty()) out.push_back(from->front());
        break;
      case 32:
        from = list(kKindDelivery);
        if (from) out.insert(out.end(), from->begin(), from->end());
        break;
      case 64:
        from = list(kKindContinuous);
        if (from) out.insert(out.begin(), from->begin(), from->end());
        break;
      default:
        break;
    }
  }
}

void ContractPickerData::AddKindsForList(const std::vector<std::string>& products, std::vector<std::string>& out,
                                         int mask) const {
  std::vector<std::string> one;
  for (const std::string& product : products) {
    AddKinds(product, one, mask);
    out.insert(out.end(), one.begin(), one.end());
  }
}

void ContractPickerData::AddExchangeKinds(const std::string& exchangeKey, std::vector<std::string>& out,
                                          int mask) const {
  std::vector<std::string> products;
  GetExchangeProducts(exchangeKey, products);
  AddKindsForList(products, out, mask);
}

void ContractPickerData::GetExchangeProducts(const std::string& exchangeKey, std::vector<std::string>& out) const {
  for (const ExchangeProducts& x : m_exchangeList) {
    if (x.code != exchangeKey) continue;
    for (const auto& product : x.products) out.push_back(product.second);
  }
}

// Passes on just the codes ending in "ZL" that Rebuild put in m_aliases, not the whole contract
// map.
bool ContractPickerData::LocateCode(const std::string& text, std::string& category, std::string& variety) const {
  return FindContractCategory(m_aliases, text, category, variety);
}
